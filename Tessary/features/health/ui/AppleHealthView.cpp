/*
 * Draws the Health connection page from what its HealthConnectionScreen holds and sends the user's
 * actions back to that screen. The page keeps no Health state of its own: rebuild() drops the old
 * body and makes a new one when the screen reports a change, so expanded rows, the record filter
 * and the summary choices are read back from the screen. Control runs from a widget to a screen
 * call, and from the changed signal into rebuild() again. Widgets therefore get their current
 * value before their signals are connected. Deleting the synced data takes one more step, a
 * confirmation dialog.
 */
#include "Tessary/features/health/ui/AppleHealthView.h"

#include "Tessary/features/health/HealthConnectionScreen.h"

#include "Tessary/features/health/ui/HealthParts.h"
#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/KitSegmentedControl.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/health/AppleHealthCatalog.h"
#include "TessaryCore/health/AppleHealthSync.h"
#include "TessaryCore/health/NativeHealthDisplay.h"
#include "Tessary/ui/kit/KitLayout.h"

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

DynamicColour secondary()
{
    return Palette::secondaryText();
}

// Puts the children into a new box as a column, in the given order. Reparenting hands each child
// to the box, so widgets made with a null parent are owned from here on and go away with the page
// body. No child may be null.
QWidget* stack(QWidget* parent, const std::vector<QWidget*>& children, int spacing)
{
    auto* box = new QWidget(parent);
    QVBoxLayout* layout = flatColumn(box, spacing);
    for (QWidget* child : children) {
        child->setParent(box);
        layout->addWidget(child);
    }
    return box;
}

} // namespace

AppleHealthConnectView::AppleHealthConnectView(std::function<void()> dismiss, QWidget* parent) : QWidget(parent)
{
    auto* layout = paddedColumn(this, {28, 28, 28, 28}, 24);
    // This stretch and the one after the button share the free height, which keeps the message and
    // Done in the middle of the page.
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
            // An empty function is accepted, and Done then does nothing; calling it without this
            // test would throw.
            if (dismiss)
                dismiss();
        },
        this);
    done->setAccessibleName(QStringLiteral("Done"));
    layout->addWidget(done, 0, Qt::AlignHCenter);
    layout->addStretch();
}

AppleHealthView::AppleHealthView(HealthConnectionScreen& screen, std::function<void()> dismiss, QWidget* parent)
    : MiniAppPage(&screen, parent), screen_(screen), dismiss_(std::move(dismiss))
{
    setAccessibleName(QStringLiteral("Desktop Health"));
    layout_ = flatColumn(this, 0);
    // One signal covers connection, records, summaries and errors alike, so a change to any of
    // them lays out the whole page. The direct call below gives the first body without waiting for
    // a change.
    connect(&screen_, &ChangeNotifier::changed, this, &AppleHealthView::rebuild);
    rebuild();
}

// Ends in one of three states: an empty page without an engine, the connect instructions without a
// connected status, or the full page. Widgets are not updated in place, so nothing that must
// survive a change may live in them.
void AppleHealthView::rebuild()
{
    // The change may have come from a button or combo box inside this body. deleteLater keeps that
    // widget alive until control is back in the event loop, so its signal handler can finish.
    if (body_)
        body_->deleteLater();
    // Cleared at once because the return for a missing engine leaves no new body; otherwise the
    // next rebuild would use a pointer to a deleted widget.
    body_ = nullptr;
    const AppleHealthSync* engine = screen_.engine();
    if (!engine)
        return;
    const auto& status = engine->status();
    // A status that has not arrived is treated like a disconnected one: both show the
    // instructions.
    if (!status || !status->connected) {
        // dismiss_ is copied, not moved, since a later rebuild may need it for another connect
        // view.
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
    // The sync time is shown as the status holds it, with no conversion to a local format. Without
    // one the line is left out.
    if (status->last_synced_at)
        connection.push_back(HealthParts::text(QStringLiteral("Last successful sync: ") + *status->last_synced_at,
                                               int(TextStyle::footnote), Palette::primaryText(), nullptr));
    if (engine->progress())
        connection.push_back(HealthParts::text(*engine->progress(), int(TextStyle::footnote), secondary(), nullptr));
    connection.push_back(HealthParts::text(
        QStringLiteral("New Health data syncs from Quibb on your iPhone or iPad. Manage Health access on that device."),
        int(TextStyle::footnote), secondary(), nullptr));
    // The button only opens the confirmation; nothing is deleted until that is accepted.
    auto* disconnect = new MiniDesignAction(QStringLiteral("Disconnect and delete synced Health data"), std::nullopt,
                                            MiniDesignActionKind::destructive, false, std::nullopt, std::nullopt,
                                            [this] { confirmDisconnect(); });
    disconnect->setAccessibleName(QStringLiteral("Disconnect and delete synced Health data"));
    connection.push_back(disconnect);
    column->addWidget(new MiniAppSection(QStringLiteral("Connection"), stack(nullptr, connection, 6)));

    // With settings only, the coverage, summaries and records are left out, while the connection
    // section above and the error, note and privacy button below still appear.
    if (!screen_.settingsOnly()) {
        std::vector<QWidget*> available;
        for (const AppleHealthCoverage& coverage : status->coverage) {
            // A null type means the catalogue does not know this identifier. The row is still
            // shown, with the raw identifier as its name, so coverage of an unknown type does not
            // vanish.
            const HealthTypeDescriptor* type = AppleHealthCatalog::type(coverage.type_identifier);
            std::vector<QWidget*> lines{
                HealthParts::text(type ? type->name : coverage.type_identifier, int(TextStyle::body),
                                  Palette::primaryText(), nullptr),
                HealthParts::text(coverage.status + QStringLiteral(" · ") + coverage.granularity,
                                  int(TextStyle::caption), secondary(), nullptr)};
            // The range needs both ends; with just one of them no range line is shown. left(10)
            // keeps the first ten characters, which is the day in a text of the form
            // YYYY-MM-DDThh:mm.
            if (coverage.earliest && coverage.through)
                lines.push_back(HealthParts::text(coverage.earliest->left(10) + QStringLiteral(" through ")
                                                      + coverage.through->left(10),
                                                  int(TextStyle::caption), Palette::primaryText(), nullptr));
            available.push_back(stack(nullptr, lines, 3));
        }
        column->addWidget(new MiniAppSection(QStringLiteral("Available data"), stack(nullptr, available, 10)));
        column->addWidget(summariesSection());

        std::vector<QWidget*> records;
        // The order has to match the segment labels below, because the chosen index is looked up
        // here: index 2, Sleep, gives "sleep". The empty first entry stands for all records.
        const QStringList families{QString(), QStringLiteral("workout"), QStringLiteral("sleep"),
                                   QStringLiteral("quantity")};
        // indexOf gives -1 for a family that has no segment, and max turns that into 0, so All
        // records is selected.
        auto* type = new KitSegmentedControl({QStringLiteral("All records"), QStringLiteral("Workout"),
                                              QStringLiteral("Sleep"), QStringLiteral("Measurements")},
                                             std::max(0, int(families.indexOf(screen_.family()))));
        type->setAccessibleName(QStringLiteral("Type"));
        // The list is captured by value because the handler outlives this call.
        connect(type, &KitSegmentedControl::chosen, this,
                [this, families](int index) { screen_.chooseFamily(families.value(index)); });
        records.push_back(type);
        for (const AppleHealthRecord& record : engine->records())
            records.push_back(recordRow(record));
        // The button exists only while the engine names a next offset, so it disappears after the
        // last page.
        if (engine->nextOffset()) {
            auto* more =
                new MiniDesignAction(QStringLiteral("Load more"), std::nullopt, MiniDesignActionKind::secondary, false,
                                     std::nullopt, std::nullopt, [this] { screen_.moreRecords(); });
            more->setAccessibleName(QStringLiteral("Load more"));
            records.push_back(more);
        }
        column->addWidget(new MiniAppSection(QStringLiteral("Records"), stack(nullptr, records, 8)));
    }

    // Placed outside the settings check so that an error of the engine is seen in both forms of
    // the page.
    if (engine->error())
        column->addWidget(HealthParts::text(*engine->error(), int(TextStyle::body), Palette::destructive(), nullptr));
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

// Builds the interval and metric pickers and the points of the chosen metric. Both pickers write
// to the screen through setSummaries(), which takes the pair, so each handler also passes on or
// clears the other's value.
QWidget* AppleHealthView::summariesSection()
{
    const QString& grouping = screen_.grouping();
    const DynamicColour primary = Palette::primaryText();
    std::vector<QWidget*> rows;
    auto* interval = new QComboBox;
    interval->addItem(QStringLiteral("Daily · past 30 days"), QStringLiteral("daily"));
    interval->addItem(QStringLiteral("Hourly · today and yesterday"), QStringLiteral("hourly"));
    // Set before the handler is connected: otherwise restoring the choice during a rebuild would
    // count as a new choice and clear the metric. The same order is kept for the metric picker.
    interval->setCurrentIndex(grouping == u"hourly" ? 1 : 0);
    interval->setAccessibleName(QStringLiteral("Interval"));
    connect(interval, &QComboBox::currentIndexChanged, this, [this, interval](int index) {
        // A new interval starts with no metric chosen.
        screen_.setSummaries(QString(), interval->itemData(index).toString());
    });
    rows.push_back(interval);
    auto* metric = new QComboBox;
    metric->addItem(QStringLiteral("Choose a metric"), QString());
    if (const AppleHealthSync* engine = screen_.engine(); engine && engine->status())
        for (const AppleHealthCoverage& coverage : engine->status()->coverage) {
            const HealthTypeDescriptor* type = AppleHealthCatalog::type(coverage.type_identifier);
            // Only types that the catalogue knows and that can be summarised at this interval are
            // offered. A type may thus be listed under Available data and be missing here, or be
            // offered daily but not hourly.
            if (type && type->summaryResolutions.contains(grouping))
                metric->addItem(type->name, type->identifier);
        }
    // findData gives -1 when the screen's metric is not among the items; max then selects item 0,
    // the prompt.
    metric->setCurrentIndex(std::max(0, metric->findData(screen_.metric())));
    metric->setAccessibleName(QStringLiteral("Metric"));
    // The identifier is taken from the item's data, not its name. Item 0 carries an empty one, so
    // going back to the prompt clears the metric.
    connect(metric, &QComboBox::currentIndexChanged, this, [this, metric](int index) {
        screen_.setSummaries(metric->itemData(index).toString(), screen_.grouping());
    });
    rows.push_back(metric);
    const QLocale locale;
    for (const AppleHealthPoint& point : screen_.points()) {
        std::vector<QWidget*> lines{HealthParts::text(grouping == u"hourly" ? point.periodLabel(locale) : point.date,
                                                      int(TextStyle::body), primary, nullptr),
                                    HealthParts::text(point.timezone, int(TextStyle::caption), secondary(), nullptr)};
        // A total comes first, then an average, and text only if neither is present. The test is
        // for presence, so a recorded 0 is shown as 0 and stays distinct from a gap.
        const QString value = point.value     ? locale.toString(*point.value)
                              : point.average ? locale.toString(*point.average)
                                              : QStringLiteral("Not recorded");
        lines.push_back(HealthParts::text(value + u' ' + point.unit, int(TextStyle::body), primary, nullptr));
        // The range line needs both ends, so a point with only a minimum shows none.
        if (point.minimum && point.maximum)
            lines.push_back(HealthParts::text(QStringLiteral("Min ") + locale.toString(*point.minimum)
                                                  + QStringLiteral(" · Max ") + locale.toString(*point.maximum),
                                              int(TextStyle::caption), primary, nullptr));
        if (point.partial)
            lines.push_back(
                HealthParts::text(QStringLiteral("Period in progress"), int(TextStyle::caption), secondary(), nullptr));
        rows.push_back(stack(nullptr, lines, 3));
    }
    const auto& metricError = screen_.metricError();
    // Without a chosen metric there is nothing to report, and an error gives its own reason below,
    // so this line appears in neither case.
    if (!screen_.metric().isEmpty() && screen_.points().empty() && !metricError)
        rows.push_back(HealthParts::text(QStringLiteral("No recorded summaries in this period."), int(TextStyle::body),
                                         secondary(), nullptr));
    if (metricError)
        rows.push_back(HealthParts::text(*metricError, int(TextStyle::body), Palette::destructive(), nullptr));
    rows.push_back(
        HealthParts::text(QStringLiteral("Missing is not zero. Hourly values summarize the period, not an exact-minute "
                                         "reading. Underlying reading counts are unavailable."),
                          int(TextStyle::footnote), primary, nullptr));
    return new MiniAppSection(QStringLiteral("Health summaries"), stack(nullptr, rows, 8));
}

// Builds one record as a header button with its fields below when expanded. Whether it is open,
// its detail and its error come from the screen by source_id, which is how an open row stays open
// across rebuilds.
QWidget* AppleHealthView::recordRow(const AppleHealthRecord& record)
{
    const HealthConnectionScreen::RowState state = screen_.row(record.source_id);
    // The detail replaces the list record once there is one. The reference may point into state,
    // so state has to live as long as shown is used. Only the payload comes from it; title and
    // subtitle stay with the list record.
    const AppleHealthRecord& shown = state.detail ? *state.detail : record;
    const HealthTypeDescriptor* known = AppleHealthCatalog::type(record.type_identifier);
    const QString title = known ? known->name : NativeHealthDisplay::capitalisedWords(record.family);
    // A record without a start is labelled Current in place of a day.
    const QString subtitle =
        (record.start ? record.start->left(10) : QStringLiteral("Current")) + QStringLiteral(" · ") + record.source;
    auto* row = new QWidget;
    QVBoxLayout* column = flatColumn(row, 4);
    auto* header = new QToolButton(row);
    header->setText(title + u'\n' + subtitle);
    header->setAccessibleName(title + QStringLiteral(", ") + subtitle);
    header->setCheckable(true);
    // Checked before toggled is connected, so drawing an open row does not ask the screen to
    // expand it again.
    header->setChecked(state.expanded);
    header->setArrowType(state.expanded ? Qt::DownArrow : Qt::RightArrow);
    header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header->setAutoRaise(true);
    // The handler keeps its own copy because the engine's records can be replaced while this
    // button still exists.
    const AppleHealthRecord copy = record;
    // The row is not opened here. The screen records the wish, and the fields appear when the page
    // is rebuilt from its state.
    connect(header, &QToolButton::toggled, this, [this, copy](bool open) { screen_.expand(copy, open); });
    column->addWidget(header);
    if (state.expanded) {
        for (const auto& [key, value] : shown.payload) {
            // replace() edits in place, so it works on a copy of the key: "heart_rate" becomes
            // "heart rate" before the words are capitalised.
            QString name = key;
            column->addWidget(HealthParts::text(NativeHealthDisplay::capitalisedWords(name.replace(u'_', u' ')),
                                                int(TextStyle::caption), secondary(), row));
            QLabel* text = HealthParts::text(value.text(), int(TextStyle::body), Palette::primaryText(), row);
            text->setTextInteractionFlags(Qt::TextSelectableByMouse);
            column->addWidget(text);
        }
        // Shown only inside an open row, below whatever fields there are, so an error does not
        // hide the payload.
        if (state.error)
            column->addWidget(HealthParts::text(*state.error, int(TextStyle::body), Palette::destructive(), row));
    }
    return row;
}

// Asks before deleting. open() returns at once and does not wait for an answer, so everything that
// depends on the choice belongs in the accepted handler.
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
    // The clicked button is compared as well, so that only the destructive one goes on. The dialog
    // deletes itself through the event loop after closing, which leaves both pointers valid here.
    connect(alert, &QDialog::accepted, this, [this, alert, confirm] {
        if (alert->clickedButton() == confirm)
            disconnectConfirmed();
    });
    alert->open();
}

void AppleHealthView::disconnectConfirmed()
{
    // No widget is touched here; the page follows when the screen reports its change.
    screen_.disconnectAndDelete();
}

} // namespace tessary
