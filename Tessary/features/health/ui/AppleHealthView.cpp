#include "Tessary/features/health/ui/AppleHealthView.h"

#include "Tessary/features/health/ui/HealthParts.h"
#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/KitSegmentedControl.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/health/AppleHealthCatalog.h"
#include "TessaryCore/health/AppleHealthSync.h"
#include "TessaryCore/health/NativeHealthDisplay.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QToolButton>
#include <QLabel>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

namespace tessary {

namespace {

const QString privacyURL = QStringLiteral("https://tessary.app/privacy");

QString summariesFailure()
{
    return QStringLiteral("Could not load summaries.");
}

QString recordFailure()
{
    return QStringLiteral("Could not load record details.");
}

DynamicColour secondary()
{
    return Palette::secondaryText();
}

QWidget* stack(QWidget* parent, const std::vector<QWidget*>& children, int spacing)
{
    auto* box = new QWidget(parent);
    QVBoxLayout* layout = HealthParts::column(box, spacing);
    for (QWidget* child : children) {
        child->setParent(box);
        layout->addWidget(child);
    }
    return box;
}

} // namespace

AppleHealthConnectView::AppleHealthConnectView(std::function<void()> dismiss, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 28, 28, 28);
    layout->setSpacing(24);
    layout->addStretch();
    auto* empty = new MiniDesignEmpty(
        QStringLiteral("heart.fill"), QStringLiteral("Connect Health on iPhone or iPad"),
        QStringLiteral(
            "On your iPhone or iPad, open Quibb → Settings → Connections → Desktop Health and choose what to "
            "share. Your synced Health data will then be available in Quibb on this computer."),
        std::nullopt, MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold), this);
    layout->addWidget(empty);
    auto* done = new MiniDesignAction(
        QStringLiteral("Done"), std::nullopt, MiniDesignActionKind::primary, false, std::nullopt, std::nullopt,
        [dismiss = std::move(dismiss)] {
            if (dismiss)
                dismiss();
        },
        this);
    done->setAccessibleName(QStringLiteral("Done"));
    layout->addWidget(done, 0, Qt::AlignHCenter);
    layout->addStretch();
}

AppleHealthView::AppleHealthView(AppleHealthSync& engine, bool settingsOnly, std::function<void()> dismiss,
                                 QWidget* parent)
    : QWidget(parent), engine_(&engine), settingsOnly_(settingsOnly), dismiss_(std::move(dismiss))
{
    setAccessibleName(QStringLiteral("Desktop Health"));
    layout_ = HealthParts::column(this, 0);
    connect(&engine, &AppleHealthSync::changed, this, &AppleHealthView::rebuild);
    rebuild();
}

void AppleHealthView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (engine_)
        syncAndRead();
}

QCoro::Task<> AppleHealthView::syncAndRead()
{
    // The page and the engine may each go while the pass runs.
    const GenerationGuard page(this, {});
    const GenerationGuard engine(engine_, {});
    co_await engine_->requestSync();
    if (!page.ownerAlive() || !engine.ownerAlive() || settingsOnly_)
        co_return;
    const auto& status = engine_->status();
    if (status && status->connected)
        co_await engine_->loadRecords(family_, false);
}

void AppleHealthView::rebuild()
{
    if (body_)
        body_->deleteLater();
    body_ = nullptr;
    if (!engine_)
        return;
    const auto& status = engine_->status();
    if (!status || !status->connected) {
        body_ = new AppleHealthConnectView(dismiss_, this);
        layout_->addWidget(body_);
        return;
    }
    auto* page = new MiniAppDetailPage(MiniDesignPageLayout::reader, this);
    body_ = page;
    QVBoxLayout* column = page->column();

    std::vector<QWidget*> connection;
    connection.push_back(HealthParts::text(QStringLiteral("Desktop Health connected"), int(TextStyle::body),
                                           Palette::primaryText(), nullptr, true));
    if (status->last_synced_at)
        connection.push_back(HealthParts::text(QStringLiteral("Last successful sync: ") + *status->last_synced_at,
                                               int(TextStyle::footnote), Palette::primaryText(), nullptr));
    if (engine_->progress())
        connection.push_back(HealthParts::text(*engine_->progress(), int(TextStyle::footnote), secondary(), nullptr));
    connection.push_back(HealthParts::text(
        QStringLiteral("New Health data syncs from Quibb on your iPhone or iPad. Manage Health access on that device."),
        int(TextStyle::footnote), secondary(), nullptr));
    auto* disconnect = new MiniDesignAction(QStringLiteral("Disconnect and delete synced Health data"), std::nullopt,
                                            MiniDesignActionKind::destructive, false, std::nullopt, std::nullopt,
                                            [this] { confirmDisconnect(); });
    disconnect->setAccessibleName(QStringLiteral("Disconnect and delete synced Health data"));
    connection.push_back(disconnect);
    column->addWidget(new MiniAppSection(QStringLiteral("Connection"), stack(nullptr, connection, 6)));

    if (!settingsOnly_) {
        std::vector<QWidget*> available;
        for (const AppleHealthCoverage& coverage : status->coverage) {
            const HealthTypeDescriptor* type = AppleHealthCatalog::type(coverage.type_identifier);
            std::vector<QWidget*> lines{
                HealthParts::text(type ? type->name : coverage.type_identifier, int(TextStyle::body),
                                  Palette::primaryText(), nullptr),
                HealthParts::text(coverage.status + QStringLiteral(" · ") + coverage.granularity,
                                  int(TextStyle::caption), secondary(), nullptr)};
            if (coverage.earliest && coverage.through)
                lines.push_back(HealthParts::text(coverage.earliest->left(10) + QStringLiteral(" through ")
                                                      + coverage.through->left(10),
                                                  int(TextStyle::caption), Palette::primaryText(), nullptr));
            available.push_back(stack(nullptr, lines, 3));
        }
        column->addWidget(new MiniAppSection(QStringLiteral("Available data"), stack(nullptr, available, 10)));
        column->addWidget(summariesSection());

        std::vector<QWidget*> records;
        const QStringList families{QString(), QStringLiteral("workout"), QStringLiteral("sleep"),
                                   QStringLiteral("quantity")};
        auto* type = new KitSegmentedControl({QStringLiteral("All records"), QStringLiteral("Workout"),
                                              QStringLiteral("Sleep"), QStringLiteral("Measurements")},
                                             std::max(0, int(families.indexOf(family_))));
        type->setAccessibleName(QStringLiteral("Type"));
        connect(type, &KitSegmentedControl::chosen, this, [this, families](int index) {
            family_ = families.value(index);
            if (engine_)
                engine_->loadRecords(family_, false);
        });
        records.push_back(type);
        for (const AppleHealthRecord& record : engine_->records())
            records.push_back(recordRow(record));
        if (engine_->nextOffset()) {
            auto* more =
                new MiniDesignAction(QStringLiteral("Load more"), std::nullopt, MiniDesignActionKind::secondary, false,
                                     std::nullopt, std::nullopt, [this] {
                                         if (engine_)
                                             engine_->loadRecords(family_, true);
                                     });
            more->setAccessibleName(QStringLiteral("Load more"));
            records.push_back(more);
        }
        column->addWidget(new MiniAppSection(QStringLiteral("Records"), stack(nullptr, records, 8)));
    }

    if (engine_->error())
        column->addWidget(HealthParts::text(*engine_->error(), int(TextStyle::body), Palette::destructive(), nullptr));
    column->addWidget(HealthParts::text(
        QStringLiteral("You choose access in the Health permission screens on your iPhone or iPad. Missing records may "
                       "mean no data or limited "
                       "access. Health data is read-only; Quibb does not change your Health records."),
        int(TextStyle::footnote), secondary(), nullptr));
    auto* privacy =
        new MiniDesignAction(QStringLiteral("Privacy policy"), std::nullopt, MiniDesignActionKind::secondary, false,
                             std::nullopt, std::nullopt, [] { QDesktopServices::openUrl(QUrl(privacyURL)); });
    column->addWidget(privacy);
    column->addStretch();
    layout_->addWidget(page);
}

QWidget* AppleHealthView::summariesSection()
{
    const DynamicColour primary = Palette::primaryText();
    std::vector<QWidget*> rows;
    auto* interval = new QComboBox;
    interval->addItem(QStringLiteral("Daily · past 30 days"), QStringLiteral("daily"));
    interval->addItem(QStringLiteral("Hourly · today and yesterday"), QStringLiteral("hourly"));
    interval->setCurrentIndex(grouping_ == u"hourly" ? 1 : 0);
    interval->setAccessibleName(QStringLiteral("Interval"));
    connect(interval, &QComboBox::currentIndexChanged, this, [this, interval](int index) {
        // A new interval starts with no metric chosen.
        setSummaries(QString(), interval->itemData(index).toString());
    });
    rows.push_back(interval);
    auto* metric = new QComboBox;
    metric->addItem(QStringLiteral("Choose a metric"), QString());
    if (engine_ && engine_->status())
        for (const AppleHealthCoverage& coverage : engine_->status()->coverage) {
            const HealthTypeDescriptor* type = AppleHealthCatalog::type(coverage.type_identifier);
            if (type && type->summaryResolutions.contains(grouping_))
                metric->addItem(type->name, type->identifier);
        }
    metric->setCurrentIndex(std::max(0, metric->findData(metric_)));
    metric->setAccessibleName(QStringLiteral("Metric"));
    connect(metric, &QComboBox::currentIndexChanged, this,
            [this, metric](int index) { setSummaries(metric->itemData(index).toString(), grouping_); });
    rows.push_back(metric);
    const QLocale locale;
    for (const AppleHealthPoint& point : points_) {
        std::vector<QWidget*> lines{HealthParts::text(grouping_ == u"hourly" ? point.periodLabel(locale) : point.date,
                                                      int(TextStyle::body), primary, nullptr),
                                    HealthParts::text(point.timezone, int(TextStyle::caption), secondary(), nullptr)};
        const QString value = point.value     ? locale.toString(*point.value)
                              : point.average ? locale.toString(*point.average)
                                              : QStringLiteral("Not recorded");
        lines.push_back(HealthParts::text(value + u' ' + point.unit, int(TextStyle::body), primary, nullptr));
        if (point.minimum && point.maximum)
            lines.push_back(HealthParts::text(QStringLiteral("Min ") + locale.toString(*point.minimum)
                                                  + QStringLiteral(" · Max ") + locale.toString(*point.maximum),
                                              int(TextStyle::caption), primary, nullptr));
        if (point.partial)
            lines.push_back(
                HealthParts::text(QStringLiteral("Period in progress"), int(TextStyle::caption), secondary(), nullptr));
        rows.push_back(stack(nullptr, lines, 3));
    }
    if (!metric_.isEmpty() && points_.empty() && !metricError_)
        rows.push_back(HealthParts::text(QStringLiteral("No recorded summaries in this period."), int(TextStyle::body),
                                         secondary(), nullptr));
    if (metricError_)
        rows.push_back(HealthParts::text(*metricError_, int(TextStyle::body), Palette::destructive(), nullptr));
    rows.push_back(
        HealthParts::text(QStringLiteral("Missing is not zero. Hourly values summarize the period, not an exact-minute "
                                         "reading. Underlying reading counts are unavailable."),
                          int(TextStyle::footnote), primary, nullptr));
    return new MiniAppSection(QStringLiteral("Health summaries"), stack(nullptr, rows, 8));
}

void AppleHealthView::setSummaries(const QString& metric, const QString& grouping)
{
    metric_ = metric;
    grouping_ = grouping;
    points_.clear();
    metricError_.reset();
    loadSummaries();
    QMetaObject::invokeMethod(this, &AppleHealthView::rebuild, Qt::QueuedConnection);
}

QCoro::Task<> AppleHealthView::loadSummaries()
{
    summariesRun_.advance();
    if (metric_.isEmpty() || !engine_)
        co_return;
    auto guard = GenerationGuard(this, {&summariesRun_});
    auto request = engine_->metricPoints(metric_, grouping_);
    auto answer = co_await guardedAwait(std::move(guard), std::move(request));
    if (!answer)
        co_return;
    if (answer.failed())
        metricError_ = summariesFailure();
    else
        points_ = std::move(*answer);
    rebuild();
}

QWidget* AppleHealthView::recordRow(const AppleHealthRecord& record)
{
    const RowState state = rows_.value(record.source_id);
    const AppleHealthRecord& shown = state.detail ? *state.detail : record;
    const HealthTypeDescriptor* known = AppleHealthCatalog::type(record.type_identifier);
    const QString title = known ? known->name : NativeHealthDisplay::capitalisedWords(record.family);
    const QString subtitle =
        (record.start ? record.start->left(10) : QStringLiteral("Current")) + QStringLiteral(" · ") + record.source;
    auto* row = new QWidget;
    QVBoxLayout* column = HealthParts::column(row, 4);
    auto* header = new QToolButton(row);
    header->setText(title + u'\n' + subtitle);
    header->setAccessibleName(title + QStringLiteral(", ") + subtitle);
    header->setCheckable(true);
    header->setChecked(state.expanded);
    header->setArrowType(state.expanded ? Qt::DownArrow : Qt::RightArrow);
    header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header->setAutoRaise(true);
    const AppleHealthRecord copy = record;
    connect(header, &QToolButton::toggled, this, [this, copy](bool open) { expand(copy, open); });
    column->addWidget(header);
    if (state.expanded) {
        for (const auto& [key, value] : shown.payload) {
            QString name = key;
            column->addWidget(HealthParts::text(NativeHealthDisplay::capitalisedWords(name.replace(u'_', u' ')),
                                                int(TextStyle::caption), secondary(), row));
            QLabel* text = HealthParts::text(value.text(), int(TextStyle::body), Palette::primaryText(), row);
            text->setTextInteractionFlags(Qt::TextSelectableByMouse);
            column->addWidget(text);
        }
        if (state.error)
            column->addWidget(HealthParts::text(*state.error, int(TextStyle::body), Palette::destructive(), row));
    }
    return row;
}

void AppleHealthView::expand(const AppleHealthRecord& record, bool open)
{
    RowState& state = rows_[record.source_id];
    state.expanded = open;
    QMetaObject::invokeMethod(this, &AppleHealthView::rebuild, Qt::QueuedConnection);
    if (!open || state.detail || !record.id || !engine_)
        return;
    loadDetail(record.source_id, *record.id);
}

QCoro::Task<> AppleHealthView::loadDetail(QString sourceID, QString id)
{
    auto guard = GenerationGuard(this, {});
    auto request = engine_->record(id);
    auto detail = co_await guardedAwait(std::move(guard), std::move(request));
    if (!detail || !rows_.contains(sourceID) || !rows_[sourceID].expanded)
        co_return;
    RowState& row = rows_[sourceID];
    if (detail.failed()) {
        row.error = recordFailure();
    } else {
        row.detail = std::move(*detail);
        row.error.reset();
    }
    rebuild();
}

void AppleHealthView::confirmDisconnect()
{
    auto* alert =
        new KitAlert(QStringLiteral("Disconnect Desktop Health?"),
                     QStringLiteral("This deletes Health data stored in Quibb and stops future uploads. It does "
                                    "not delete records from Desktop Health or existing conversation history."),
                     this);
    alert->addButton(QStringLiteral("Cancel"), KitAlert::Role::cancel);
    QAbstractButton* confirm =
        alert->addButton(QStringLiteral("Disconnect and delete synced data"), KitAlert::Role::destructive);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    connect(alert, &QDialog::accepted, this, [this, alert, confirm] {
        if (alert->clickedButton() == confirm)
            disconnectConfirmed();
    });
    alert->open();
}

void AppleHealthView::disconnectConfirmed()
{
    if (engine_)
        engine_->disconnect();
}

} // namespace tessary
