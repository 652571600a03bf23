/*
 * Lays out one health record as a column of sections, taking the record from its screen and the
 * texts from HealthRecordFacts. The constructor builds the page at once from the copy the screen
 * already has, and each changed signal rebuilds it, so a newer copy or an error replaces what was
 * shown. The refresh key and the retry button both go through refresh().
 */
#include "Tessary/features/health/ui/NativeHealthRecordView.h"

#include "Tessary/features/health/HealthRecordDetailScreen.h"

#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignMetric.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "Tessary/ui/miniapp/MiniAppReloads.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/health/HealthReader.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessary {

NativeHealthRecordView::NativeHealthRecordView(HealthRecordDetailScreen& screen, QWidget* parent)
    : MiniAppScrollPage(MiniDesignPageLayout::reader, &screen, parent), screen_(screen)
{
    setAccessibleName(QStringLiteral("Health record"));
    onRefreshKey(this, [this] { refresh(); });
    connect(&screen_, &ChangeNotifier::changed, this, &NativeHealthRecordView::rebuild);
    rebuild();
}

// Clears the column and builds it again in full. Sections without data are left out, so the page's
// length depends on the record. The open state of the original record isn't stored, so each
// rebuild starts with it closed.
void NativeHealthRecordView::rebuild()
{
    clearContent();
    QVBoxLayout* column = this->column();
    const AppleHealthRecord& shown = screen_.displayed();
    const HealthRecordFacts facts = HealthRecordFacts::of(shown, screen_.timezone());
    const DynamicColour primary = Palette::primaryText();
    const DynamicColour secondary = Palette::secondaryText();

    auto* summary = new QWidget;
    QVBoxLayout* summaryColumn = flatColumn(summary, 8);
    QLabel* header = HealthParts::text(facts.header, int(TextStyle::body),
                                       HealthParts::tint(healthRecordTint(shown.type_identifier)), summary, true);
    header->setAccessibleName(facts.header);
    summaryColumn->addWidget(header);
    // The large figure appears only for records that have a metric label; others go straight from
    // the header to the facts.
    if (facts.metricLabel)
        summaryColumn->addWidget(
            new MiniDesignMetric(*facts.metricLabel, facts.metricValue, QString(), false, summary));
    for (const auto& fact : facts.summary) {
        auto* row = new MiniAppFact(fact.title, fact.value, summary);
        summaryColumn->addWidget(row);
    }
    summaryColumn->addWidget(HealthParts::text(facts.zoneCaption, int(TextStyle::caption), secondary, summary));
    column->addWidget(new MiniAppSection(std::nullopt, summary));

    if (!facts.measurements.empty()) {
        auto* block = new QWidget;
        QVBoxLayout* blockColumn = flatColumn(block, 14);
        for (const auto& m : facts.measurements) {
            auto* entry = new QWidget(block);
            QVBoxLayout* lines = flatColumn(entry, 5);
            lines->addWidget(HealthParts::text(m.name, int(TextStyle::body), primary, entry, true));
            // Amount, minimum and maximum are independent, so a measurement may have from one to
            // four lines: its name and whichever of the three exist.
            if (m.amount)
                lines->addWidget(HealthParts::text(*m.amount, int(TextStyle::body), primary, entry));
            if (m.minimum)
                lines->addWidget(HealthParts::text(*m.minimum, int(TextStyle::caption), primary, entry));
            if (m.maximum)
                lines->addWidget(HealthParts::text(*m.maximum, int(TextStyle::caption), primary, entry));
            entry->setAccessibleName(m.name + (m.amount ? QStringLiteral(", ") + *m.amount : QString()));
            blockColumn->addWidget(entry);
        }
        column->addWidget(new MiniAppSection(QStringLiteral("Workout measurements"), block));
    }

    auto* original = new QWidget;
    QVBoxLayout* originalColumn = flatColumn(original, 4);
    auto* disclosure = new QToolButton(original);
    disclosure->setText(QStringLiteral("Original record"));
    disclosure->setAccessibleName(QStringLiteral("Original record"));
    disclosure->setCheckable(true);
    disclosure->setArrowType(Qt::RightArrow);
    disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    disclosure->setAutoRaise(true);
    disclosure->setFont(MiniDesignText::font(TextStyle::subheadline));
    originalColumn->addWidget(disclosure);
    // A local widget despite the trailing underscore, not a member; `facts` without it is the
    // formatted data.
    auto* facts_ = new QWidget(original);
    QVBoxLayout* factColumn = flatColumn(facts_, 0);
    // The gap lies inside the hidden widget, so it vanishes along with the facts when they are
    // closed.
    factColumn->addSpacing(12);
    for (const auto& fact : facts.original)
        factColumn->addWidget(new MiniAppFact(fact.title, fact.value, facts_));
    facts_->hide();
    originalColumn->addWidget(facts_);
    // Button and facts share one parent and are destroyed together. With the facts widget as
    // context, the connection ends with it, so the captured pointers aren't used afterwards.
    connect(disclosure, &QToolButton::toggled, facts_, [disclosure, facts_](bool open) {
        facts_->setVisible(open);
        disclosure->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    });
    column->addWidget(new MiniAppSection(std::nullopt, original));

    // Warns against adding intervals up: two sources that each log the same 7 hours would give 14.
    if (screen_.record().family == u"sleep")
        column->addWidget(
            new MiniAppFootnote(QStringLiteral("One original sleep interval. Stages and sources can overlap; "
                                               "these intervals are not a total night’s sleep.")));
    // Asking is offered only for a record that has an id. The name callback is optional, and a
    // fixed name is used when it isn't set.
    if (shown.id) {
        const HealthServices& services = screen_.services();
        const QString name = services.assistantName ? services.assistantName() : QStringLiteral("Quibb");
        column->addWidget(
            new MiniAppSection(std::nullopt, new AskQuibbButton(name, std::nullopt, [this] { screen_.ask(); })));
    }
    // Comes after the record and not in its place, so a failed refresh leaves the copy already
    // held readable.
    if (const auto& error = screen_.error()) {
        auto* box = new QWidget;
        QVBoxLayout* boxColumn = flatColumn(box, 16);
        boxColumn->addWidget(new MiniDesignNotice(QStringLiteral("Record couldn’t refresh"), *error,
                                                  QStringLiteral("heart.text.square"), box));
        boxColumn->addWidget(new MiniDesignAction(
                                 QStringLiteral("Try again"), std::nullopt, MiniDesignActionKind::secondary, false,
                                 std::nullopt, std::nullopt, [this] { refresh(); }, box),
                             0, Qt::AlignHCenter);
        column->addWidget(new MiniAppSection(std::nullopt, box));
    }
    // Takes up the spare height, so the sections of a short record stay together at the top.
    column->addStretch();
}

} // namespace tessary
