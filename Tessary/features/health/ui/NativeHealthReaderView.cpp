/*
 * Draws the Health reader and its Summary tab from state kept in their screen objects. Each
 * screen's changed signal leads to a rebuild that replaces the widgets depending on that state.
 * The reader chooses a skeleton, an error, a connect prompt or the tabs from the screen's status
 * and error, and passes the status on to the tab in front only when connected. The Summary tab
 * hands it to its own screen and draws what that screen holds. Clicks on cards and rows return to
 * the reader as signals, and it pushes the matching page if it stands in a page stack.
 */
#include "Tessary/features/health/ui/NativeHealthReaderView.h"

#include "Tessary/features/health/HealthMetricScreen.h"
#include "Tessary/features/health/HealthConnectionScreen.h"
#include "Tessary/features/health/HealthOverviewScreen.h"
#include "Tessary/features/health/HealthReaderScreen.h"
#include "Tessary/features/health/HealthRecordDetailScreen.h"
#include "Tessary/features/health/HealthRecordsScreen.h"
#include "Tessary/features/health/ui/AppleHealthView.h"
#include "Tessary/features/health/ui/NativeHealthMetricView.h"
#include "Tessary/features/health/ui/NativeHealthRecordView.h"
#include "Tessary/features/health/ui/HealthRecordsView.h"
#include "Tessary/features/health/ui/NativeHealthSummaryCard.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/KitSegmentedControl.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/miniapp/MiniAppReloads.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/analytics/MiniAppLoadVisit.h"
#include "TessaryCore/health/HealthReader.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QGridLayout>
#include <QPainter>
#include <QPainterPath>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tessary {

namespace {

// Stacks a notice above a centred button that calls `run`. The box is returned without a parent,
// so the caller must add it to a layout, which then takes ownership.
QWidget* noticeWithAction(const QString& title, const QString& message, const QString& symbol, const QString& action,
                          MiniDesignActionKind kind, std::function<void()> run)
{
    auto* box = new QWidget;
    QVBoxLayout* column = flatColumn(box, 16);
    column->addWidget(new MiniDesignNotice(title, message, symbol, box));
    auto* button =
        new MiniDesignAction(action, std::nullopt, kind, false, std::nullopt, std::nullopt, std::move(run), box);
    button->setAccessibleName(action);
    column->addWidget(button, 0, Qt::AlignHCenter);
    return box;
}

// A row of the recent workouts: the record's label, opening its detail.
class WorkoutRow : public QAbstractButton {
public:
    // Everything painted is worked out here once. The row keeps no record, so whoever creates it
    // must connect the click to the record it stands for.
    WorkoutRow(const AppleHealthRecord& record, const std::optional<QString>& timezone, QWidget* parent)
        : QAbstractButton(parent), label_(NativeHealthRecordLabel::of(record, timezone)),
          tint_(HealthParts::tint(healthRecordTint(record.type_identifier))),
          symbol_(NativeHealthDisplay::symbol(record.type_identifier))
    {
        // The whole row is painted by hand, so this name is what assistive tools have to go on. A
        // record without a value yields just "title, time", with no trailing comma.
        setAccessibleName(label_.title + QStringLiteral(", ") + label_.time
                          + (label_.value ? QStringLiteral(", ") + *label_.value : QString()));
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override { return {300, 60}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath tile;
        // At the hinted height of 60 the tile starts at (60 - 42) / 2 = 9 and ends at 51, so it
        // stays vertically centred if the row grows.
        const QRectF icon(0, (height() - 42) / 2.0, 38, 42);
        tile.addRoundedRect(icon, 12, 12);
        const QColor tint = tint_.current();
        QColor soft = tint;
        soft.setAlphaF(0.09f);
        p.fillPath(tile, soft);
        HealthParts::paintSymbol(p, icon, symbol_, tint, 15);
        p.setPen(Palette::primaryText().current());
        p.setFont(MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold));
        // Text starts at 50, 12 past the 38 wide tile, and stops 100 short of the right edge. In a
        // row 300 wide it spans 50 to 200 and the value 200 to 300, so they can't overlap. The
        // space is kept even when there is no value.
        p.drawText(QRect(50, 8, width() - 150, 22), Qt::AlignLeft | Qt::AlignVCenter, label_.title);
        p.setPen(Palette::secondaryText().current());
        p.setFont(MiniDesignText::font(TextStyle::caption));
        p.drawText(QRect(50, 30, width() - 150, 20), Qt::AlignLeft | Qt::AlignVCenter, label_.time);
        if (label_.value) {
            p.setPen(Palette::primaryText().current());
            p.setFont(MiniDesignText::font(TextStyle::body, QFont::DemiBold));
            p.drawText(QRect(width() - 100, 0, 100, height()), Qt::AlignRight | Qt::AlignVCenter, *label_.value);
        }
    }

private:
    NativeHealthRecordLabel label_;
    // Kept as a dynamic colour and resolved on each paint, so a repaint picks up the colour that
    // is current then.
    DynamicColour tint_;
    QString symbol_;
};

} // namespace

// ---- the Summary tab ----

NativeHealthOverview::NativeHealthOverview(HealthOverviewScreen& screen, QWidget* parent)
    : MiniAppPage(&screen, parent), screen_(screen)
{
    layout_ = flatColumn(this, 0);
    connect(&screen_, &ChangeNotifier::changed, this, &NativeHealthOverview::rebuild);
}

// The screen must have the new status before the keyed work runs, as that work would otherwise go
// by the previous one. Nothing is redrawn directly here; that follows from the screen's changed
// signal.
void NativeHealthOverview::setStatus(const NativeHealthStatus& status, qint64 refresh)
{
    screen_.setStatus(status, refresh);
    runKeyed();
}

void NativeHealthOverview::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Counts how many 150 wide cards fit with gaps of 12. The extra 12 on the width makes up for
    // the last card having no gap after it: 311 gives 323 / 162 = 1 column, 312 gives 2 and 474
    // gives 3. The result is held between 1 and 3, so it can be used as a divisor.
    const int columns = std::max(1, std::min(3, (width() + 12) / (150 + 12)));
    // Rebuilding only when the count changes keeps a window drag from recreating the cards at each
    // step. The count starts at 0, so the first resize builds the content if nothing has done so
    // yet.
    if (columns != columns_)
        rebuild();
}

// Builds the whole tab anew from the screen's current state. Pointers obtained earlier through
// cards() must not be kept across this call.
void NativeHealthOverview::rebuild()
{
    // Deletion is deferred because a click on a retry button inside the old content can lead here
    // while that button is still handling it.
    if (content_)
        content_->deleteLater();
    // These pointers belong to the old content, so they have to go along with it.
    cards_.clear();
    content_ = new QWidget(this);
    QVBoxLayout* column = flatColumn(content_, 12);
    const DynamicColour secondary = Palette::secondaryText();
    const auto& status = screen_.status();
    const auto zone = status ? status->timezone : std::nullopt;
    const auto& points = screen_.points();
    const auto& workouts = screen_.recentWorkouts();
    const bool loading = screen_.loading();
    const bool summariesError = screen_.summariesFailed();
    const bool workoutsError = screen_.workoutsFailed();

    auto* cardsBox = new QWidget;
    QVBoxLayout* cardsColumn = flatColumn(cardsBox, 12);
    // The placeholder is for a load with nothing to show yet. A reload that already has points
    // leaves the cards to show them.
    if (loading && points.empty())
        cardsColumn->addWidget(new MiniDesignLoading(QStringLiteral("Loading summaries"), 2, cardsBox));
    auto* grid = new QGridLayout;
    grid->setSpacing(12);
    // Must stay the same formula as in resizeEvent, which compares its result with the count
    // stored here to decide on a rebuild.
    columns_ = std::max(1, std::min(3, (width() + 12) / (150 + 12)));
    const auto metrics = screen_.summaryMetrics();
    for (std::size_t i = 0; i < metrics.size(); ++i) {
        auto* card = new NativeHealthSummaryCard(metrics[i], cardsBox);
        card->setState(points, zone, loading, summariesError);
        // Copied for the click handler, since the list of metrics is local and gone by the time a
        // card is clicked.
        const QString id = metrics[i].identifier;
        connect(card, &QAbstractButton::clicked, this, [this, id] { emit selectMetric(id); });
        // Fills the grid row by row: with 3 columns, card 4 lands in row 1, column 1.
        grid->addWidget(card, int(i) / columns_, int(i) % columns_);
        cards_.push_back(card);
    }
    cardsColumn->addLayout(grid);
    if (metrics.empty())
        cardsColumn->addWidget(new MiniDesignNotice(QStringLiteral("No summaries shared yet"),
                                                    QStringLiteral("Your shared records remain available in Records."),
                                                    QStringLiteral("chart.xyaxis.line"), cardsBox));
    // Stands below the cards and doesn't replace them, so values from an earlier load stay in
    // view. Workouts have their own error and retry, so one half can fail without the other.
    if (summariesError)
        cardsColumn->addWidget(noticeWithAction(QStringLiteral("Summaries couldn’t refresh"),
                                                QStringLiteral("Previously loaded values remain available."),
                                                QStringLiteral("chart.xyaxis.line"), QStringLiteral("Retry summaries"),
                                                MiniDesignActionKind::secondary, [this] { screen_.retrySummaries(); }));
    column->addWidget(new MiniAppSection(QStringLiteral("Past 7 days"), cardsBox));

    auto* workoutsBox = new QWidget;
    QVBoxLayout* workoutsColumn = flatColumn(workoutsBox, 4);
    // Shows the first three in the order the screen gives them, or fewer when there are fewer.
    for (std::size_t i = 0; i < std::min<std::size_t>(3, workouts.size()); ++i) {
        auto* row = new WorkoutRow(workouts[i], zone, workoutsBox);
        // The handler holds its own copy, so a click still opens the record this row was drawn
        // from, even if the screen's list has changed since.
        const AppleHealthRecord record = workouts[i];
        connect(row, &QAbstractButton::clicked, this, [this, record] { emit openRecord(record); });
        workoutsColumn->addWidget(row);
    }
    // An empty list proves there are no workouts only once loading has ended without an error, so
    // the notice waits for both.
    if (workouts.empty() && !loading && !workoutsError)
        workoutsColumn->addWidget(new MiniDesignNotice(QStringLiteral("No shared workouts"),
                                                       QStringLiteral("No workouts were returned for this account."),
                                                       QStringLiteral("figure.run"), workoutsBox));
    if (workoutsError)
        workoutsColumn->addWidget(noticeWithAction(
            QStringLiteral("Workouts couldn’t refresh"), QStringLiteral("Previously loaded workouts remain available."),
            QStringLiteral("figure.run"), QStringLiteral("Retry workouts"), MiniDesignActionKind::secondary,
            [this] { screen_.retryWorkouts(); }));
    column->addWidget(new MiniAppSection(QStringLiteral("Recent workouts"), workoutsBox));
    (void)secondary;
    layout_->addWidget(content_);
    using Outcome = MiniAppLoadVisit::Outcome;
    // Stays unset while loading. After that, two failures count as an error and one as partial,
    // whatever data is held. With no failure, having either points or workouts is enough for
    // ready: no points and two workouts is ready, neither is empty.
    std::optional<int> outcome;
    if (!loading) {
        if (summariesError && workoutsError)
            outcome = int(Outcome::error);
        else if (summariesError || workoutsError)
            outcome = int(Outcome::partial);
        else
            outcome = int(points.empty() && workouts.empty() ? Outcome::empty : Outcome::ready);
    }
    HealthParts::reportOutcome(this, outcome);
}

// ---- the reader ----

NativeHealthReaderView::NativeHealthReaderView(HealthReaderScreen& screen, QWidget* parent)
    : MiniAppPage(&screen, parent), screen_(screen)
{
    setAccessibleName(QStringLiteral("Health"));
    // Every state of the reader stands in the list page's column.
    auto* content = new QWidget(this);
    layout_ = flatColumn(content, 0);
    flatColumn(this, 0)->addWidget(readableWidth(content, MiniDesignPageLayout::list));

    // Built once and afterwards only shown or hidden, so the tabs and their pages survive a spell
    // in another state.
    connected_ = new QWidget(this);
    QVBoxLayout* column = flatColumn(connected_, 8);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(20, 8, 20, 0);
    tabs_ = new KitSegmentedControl({QStringLiteral("Summary"), QStringLiteral("Records")}, 0, connected_);
    tabs_->setAccessibleName(QStringLiteral("Health view"));
    top->addWidget(tabs_, 1);
    auto* settings =
        new KitSymbolButton(QStringLiteral("slider.horizontal.3"), TextStyle::body, Palette::accent(), 36, connected_);
    settings->setAccessibleName(QStringLiteral("Health settings"));
    settings->setToolTip(QStringLiteral("Health settings"));
    top->addWidget(settings);
    column->addLayout(top);
    // An empty slot above the pages, where rebuild puts the notice of a failed refresh without
    // disturbing the tabs.
    noticeSlot_ = new QVBoxLayout;
    noticeSlot_->setContentsMargins(20, 0, 20, 0);
    column->addLayout(noticeSlot_);

    // Page order matters: Summary is added first and Records second, matching the segments and the
    // indexes used in setTab.
    pages_ = new QStackedWidget(connected_);
    auto* summaryScroll = new QScrollArea(pages_);
    summaryScroll->setWidgetResizable(true);
    summaryScroll->setFrameShape(QFrame::NoFrame);
    auto* summaryPage = new QWidget;
    summaryPage->setAutoFillBackground(false);
    auto* summaryColumn = new QVBoxLayout(summaryPage);
    summaryColumn->setContentsMargins(20, 8, 20, 20);
    overview_ = HealthOverviewScreen::page(screen_.services(), summaryPage);
    summaryColumn->addWidget(overview_);
    summaryColumn->addStretch();
    summaryScroll->setWidget(summaryPage);
    makeSeeThrough(summaryScroll);
    pages_->addWidget(summaryScroll);
    records_ = HealthRecordsScreen::page(screen_.services(), pages_);
    pages_->addWidget(records_);
    column->addWidget(pages_, 1);

    auto* about = new QWidget(connected_);
    auto* aboutColumn = paddedColumn(about, {20, 4, 20, 8}, 2);
    aboutColumn->addWidget(HealthParts::text(
        QStringLiteral("Missing records may mean no data or limited access. Health records are read-only."),
        int(TextStyle::footnote), Palette::secondaryText(), about));
    // Starts empty; rebuild fills it in or hides it according to the status.
    lastSynced_ = HealthParts::text(QString(), int(TextStyle::caption), Palette::secondaryText(), about);
    aboutColumn->addWidget(lastSynced_);
    about->setAccessibleName(QStringLiteral("About shared Health data"));
    column->addWidget(about);
    layout_->addWidget(connected_);
    connected_->hide();

    connect(tabs_, &KitSegmentedControl::chosen, this,
            [this](int index) { setTab(index == 0 ? QStringLiteral("summary") : QStringLiteral("records")); });
    connect(settings, &QAbstractButton::clicked, this, &NativeHealthReaderView::openSettings);
    connect(overview_, &NativeHealthOverview::selectMetric, this, &NativeHealthReaderView::openMetric);
    connect(overview_, &NativeHealthOverview::openRecord, this, &NativeHealthReaderView::openRecord);
    connect(records_, &HealthRecordsView::openRecord, this, &NativeHealthReaderView::openRecord);
    connect(&screen_, &ChangeNotifier::changed, this, &NativeHealthReaderView::rebuild);
    // The Refresh key stands in for pulling the list down.
    onRefreshKey(this, [this] { refresh(); });
    // Has to come last, because rebuild uses the connected area, the synced label and both tabs,
    // and those pointers have no value until they are set above.
    rebuild();
}

// Looked up at each use and may be null, so callers check it before pushing a page.
MiniAppPageStack* NativeHealthReaderView::stack() const
{
    return MiniAppPageStack::of(this);
}

// Any value other than "summary" selects Records. The rebuild at the end is what gives the newly
// chosen tab the current status, since a tab behind the other isn't kept up to date.
void NativeHealthReaderView::setTab(const QString& tab)
{
    tab_ = tab;
    tabs_->setSelected(tab == u"summary" ? 0 : 1);
    pages_->setCurrentIndex(tab == u"summary" ? 0 : 1);
    rebuild();
}

// Does nothing without a status, because the metric page is built from it. openRecord can do
// without one and then passes no timezone.
void NativeHealthReaderView::openMetric(const QString& identifier)
{
    MiniAppPageStack* pages = stack();
    const auto& status = screen_.status();
    if (!pages || !status)
        return;
    auto* view = HealthMetricScreen::page(*status, identifier, screen_.services());
    pages->push(view);
}

void NativeHealthReaderView::openRecord(const AppleHealthRecord& record)
{
    MiniAppPageStack* pages = stack();
    if (!pages)
        return;
    const auto& status = screen_.status();
    pages->push(HealthRecordDetailScreen::page(record, status ? status->timezone : std::nullopt, screen_.services()));
}

// Needs both a page stack and a sync engine, and otherwise does nothing. The page can be closed by
// its own callback or by the Done button, and both pop the stack.
void NativeHealthReaderView::openSettings()
{
    MiniAppPageStack* pages = stack();
    AppleHealthSync* engine = screen_.services().engine;
    if (!pages || !engine)
        return;
    // The callbacks may outlive the stack, so they hold a guarded pointer that turns null when it
    // is destroyed.
    QPointer<MiniAppPageStack> guard(pages);
    auto* page = HealthConnectionScreen::page(*engine, true, [guard] {
        if (guard)
            guard->pop();
    });
    auto* done = new KitTextButton(QStringLiteral("Done"), MiniDesignText::font(TextStyle::body, QFont::DemiBold), 32);
    done->setAccessibleName(QStringLiteral("Done"));
    connect(done, &QAbstractButton::clicked, pages, [guard] {
        if (guard)
            guard->pop();
    });
    QPointer<NativeHealthReaderView> self(this);
    // Tied to the page's destruction and not to a button, so the reader refreshes however the
    // settings were closed and shows any change to the connection.
    connect(page, &QObject::destroyed, this, [self] {
        if (self)
            self->refresh();
    });
    pages->push(page, QStringLiteral("Desktop Health"), done);
}

// Status and error together decide the state. No status means skeleton or, with an error, the full
// error page; a status that isn't connected means the connect prompt. A connected status with an
// error, as after a failed refresh, keeps the tabs and adds a notice.
void NativeHealthReaderView::rebuild()
{
    if (state_)
        state_->deleteLater();
    // Cleared at once, because the test further down takes a non-null value to mean that this pass
    // built a state of its own.
    state_ = nullptr;
    const auto& status = screen_.status();
    const auto& error = screen_.error();
    if (notice_)
        notice_->deleteLater();
    notice_ = nullptr;
    const bool connected = status && status->connected;
    connected_->setVisible(connected);
    if (!status && !error) {
        auto* holder = new QWidget(this);
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(24, 24, 24, 24);
        column->addWidget(new MiniDesignLoading(QStringLiteral("Loading Health"), 4, holder));
        column->addStretch();
        state_ = holder;
    } else if (!status) {
        auto* holder = new QWidget(this);
        auto* column = new QVBoxLayout(holder);
        column->setContentsMargins(24, 24, 24, 24);
        column->addStretch();
        // The error is known to be set here, as the branch before took the case where both are
        // missing.
        column->addWidget(noticeWithAction(QStringLiteral("Health couldn’t load"), *error, QStringLiteral("heart"),
                                           QStringLiteral("Try again"), MiniDesignActionKind::primary,
                                           [this] { screen_.retry(); }));
        column->addStretch();
        state_ = holder;
    } else if (!connected) {
        state_ = new AppleHealthConnectView({}, this);
    }
    using Outcome = MiniAppLoadVisit::Outcome;
    // Reports just the states that end without the tabs. Once connected, the Summary tab reports
    // the outcome of its own load.
    if (!status && error)
        HealthParts::reportOutcome(this, int(Outcome::error));
    else if (status && !connected)
        HealthParts::reportOutcome(this, int(Outcome::accessRequired));
    // Past this point the status is present and connected, which the dereferences below rely on.
    if (state_) {
        layout_->addWidget(state_);
        return;
    }
    if (error) {
        notice_ =
            noticeWithAction(QStringLiteral("Health couldn’t refresh"), *error, QStringLiteral("heart"),
                             QStringLiteral("Try again"), MiniDesignActionKind::secondary, [this] { screen_.retry(); });
        noticeSlot_->addWidget(notice_);
    }
    // An account that has never synced gets no line at all, not an empty one.
    lastSynced_->setVisible(bool(status->last_synced_at));
    if (status->last_synced_at)
        lastSynced_->setText(QStringLiteral("Last synced ")
                             + NativeHealthDisplay::timestamp(*status->last_synced_at, status->timezone));
    // Only the tab in front receives the status, so the other one does no work until setTab brings
    // it forward.
    if (tab_ == u"summary")
        overview_->setStatus(*status, screen_.refresh());
    else
        records_->setStatus(*status, screen_.refresh());
}

} // namespace tessary
