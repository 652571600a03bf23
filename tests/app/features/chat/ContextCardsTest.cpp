/*
 * Builds the two chat context cards as real widgets and reads back their texts, sizes, object
 * names and remove buttons. Static helpers such as showsSubtitle, artworkFor and spokenSummary are
 * checked without a widget, and constructed cards then show that the same decisions reach the
 * screen. Removal is observed through a counter that the card's callback increments. Tests that
 * depend on geometry or clicks show the widget first.
 */
#include "Tessary/features/chat/ui/ConversationContextCard.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/features/chat/ui/MiniDesignContextCard.h"
#include "Tessary/ui/kit/MiniDesignPerson.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/MiniAppIcon.h"

#include "tests/app/ui/kit/KitTestSupport.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QLabel>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>

using namespace tessary;

namespace {

// Passing std::nullopt leaves the handoff's source unset instead of storing a default reference.
// The question is fixed, so cases differ only in source and title.
QuibbHandoff handoff(std::optional<QuibbSourceReference::Source> source,
                     QString title = QStringLiteral("Quarterly plan"))
{
    QuibbHandoff h;
    h.title = std::move(title);
    h.question = QStringLiteral("What is due?");
    if (source) {
        QuibbSourceReference ref;
        ref.source = *source;
        h.source = ref;
    }
    return h;
}

// The lines a label's plain text shows at its width, as the label draws them, without invisible joiners.
QStringList shownLines(const QLabel& label)
{
    // Lays the text out again from the label's own text, font and content width. WordWrap breaks
    // at word boundaries only, so a word wider than the label overflows its line and is not split.
    QTextLayout layout(label.text(), label.font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the next createLine, because it decides how many characters
        // this line takes and so where the following one starts.
        line.setLineWidth(label.contentsRect().width());
        // A wrapped line keeps the space it broke at, so it is trimmed. U+2060 is removed to let
        // the result compare equal to the plain title.
        lines.append(label.text().mid(line.textStart(), line.textLength()).remove(QChar(0x2060)).trimmed());
    }
    layout.endLayout();
    return lines;
}

} // namespace

TEST(ConversationContextCard, TitleReadsWholeInTheComposerRow)
{
    const QString title = QStringLiteral("Daily at 9:00 AM \u00B7 Asia/Tokyo");
    // rowWidth sizes the outer column; the column layout's margins come off it, so the chip has
    // somewhat less.
    struct Case {
        int rowWidth;
        bool oneLine;
    };
    // With room the chip takes its title's one line; narrower, it wraps between words only.
    for (const Case c : {Case{640, true}, Case{190, false}}) {
        // The composer's shape: the chip leads a row of its own in a column.
        QWidget column;
        auto* rows = new QVBoxLayout(&column);
        auto* row = new QWidget(&column);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* card = new ConversationContextCard(
            {QStringLiteral("scheduled"), title, std::nullopt}, [] {}, row);
        layout->addWidget(card);
        layout->addStretch();
        rows->addWidget(row);
        rows->addStretch();
        column.resize(c.rowWidth, 400);
        column.show();
        // Settles the geometry now, without waiting for the event loop, since the label's width
        // and height are read straight after.
        rows->activate();

        const QLabel* shown = nullptr;
        // Matches on one word because the label's text may carry joiners that the full title
        // lacks. The accessible name must equal the title exactly, with no joiners.
        for (const QLabel* label : card->findChildren<QLabel*>())
            if (label->text().contains(QStringLiteral("Tokyo")))
                shown = label;
        ASSERT_NE(shown, nullptr) << c.rowWidth;
        EXPECT_EQ(shown->accessibleName(), title);
        const QStringList lines = shownLines(*shown);
        if (c.oneLine)
            EXPECT_EQ(lines, QStringList{title}) << c.rowWidth;
        else
            EXPECT_GT(lines.size(), 1) << c.rowWidth;
        // The zone name has to stay in one piece. A break after the slash would give lines ending
        // in "Asia/" and "Tokyo", and neither would match.
        EXPECT_TRUE(std::any_of(lines.cbegin(), lines.cend(), [](const QString& line) {
            return line.endsWith(QStringLiteral("Asia/Tokyo"));
        })) << lines.join(u'|').toStdString();
        // Guards against clipped text: three lines at a spacing of 16 need a label at least 48
        // high.
        EXPECT_GE(shown->height(), int(lines.size()) * shown->fontMetrics().lineSpacing()) << c.rowWidth;
    }
}

TEST(ConversationContextCard, SubtitleAndRemoveButtonOnlyWhenGiven)
{
    // An empty subtitle counts the same as an absent one.
    EXPECT_FALSE(ConversationContextCard::showsSubtitle({QStringLiteral("gmail"), QStringLiteral("Hi"), QString()}));
    EXPECT_FALSE(ConversationContextCard::showsSubtitle({QStringLiteral("gmail"), QStringLiteral("Hi"), std::nullopt}));
    EXPECT_TRUE(ConversationContextCard::showsSubtitle(
        {QStringLiteral("gmail"), QStringLiteral("Hi"), QStringLiteral("Inbox")}));

    ConversationContextCard plain({QStringLiteral("no-such-connector"), QStringLiteral("Hi"), std::nullopt});
    // Without a callback there is no button at all, and the right margin stays 10. With one, that
    // margin drops to 0 and the button runs to the card's edge.
    EXPECT_EQ(plain.removeButton(), nullptr);
    EXPECT_EQ(plain.layout()->contentsMargins(), QMargins(10, 6, 10, 6));
    // Unknown connectors still get their artwork, without a provider.
    ASSERT_NE(plain.artwork(), nullptr);
    EXPECT_EQ(plain.artwork()->side(), 24);
    EXPECT_FALSE(plain.artwork()->provider().has_value());
    EXPECT_EQ(plain.accessibleName(), QStringLiteral("Attached context"));

    // Declared before the card because the callback holds a reference to it, so it must outlive
    // the card.
    int removed = 0;
    ConversationContextCard removable({QStringLiteral("files"), QStringLiteral("Hi"), std::nullopt},
                                      [&removed] { ++removed; });
    ASSERT_NE(removable.removeButton(), nullptr);
    EXPECT_EQ(removable.layout()->contentsMargins().right(), 0);
    EXPECT_EQ(removable.removeButton()->size(), QSize(44, 44));
    EXPECT_EQ(removable.removeButton()->accessibleName(), QStringLiteral("Remove attached context"));
    removable.show();
    test::click(removable.removeButton());
    EXPECT_EQ(removed, 1);
}

TEST(MiniDesignContextCard, TextsAndIdentifiersByState)
{
    // The flag selects the whole set at once: false gives the attached wording and identifiers,
    // true the suggested wording with the "held" identifiers.
    const auto attached = MiniDesignContextCardText::of(false);
    EXPECT_EQ(attached.stateName, QStringLiteral("Attached context"));
    EXPECT_EQ(attached.removeLabel, QStringLiteral("Remove attached context"));
    EXPECT_EQ(attached.summaryID, QStringLiteral("quibb-context-summary"));
    EXPECT_EQ(attached.removeID, QStringLiteral("quibb-context-remove"));
    const auto pending = MiniDesignContextCardText::of(true);
    EXPECT_EQ(pending.stateName, QStringLiteral("Suggested context"));
    EXPECT_EQ(pending.removeLabel, QStringLiteral("Dismiss suggested context"));
    EXPECT_EQ(pending.summaryID, QStringLiteral("quibb-held-summary"));
    EXPECT_EQ(pending.removeID, QStringLiteral("quibb-held-remove"));

    // The expected text takes its last part from scope(), so this pins the order and separators
    // but not the scope's wording.
    const QuibbHandoff h = handoff(QuibbSourceReference::Source::scheduled);
    EXPECT_EQ(MiniDesignContextCard::spokenSummary(h, true),
              QStringLiteral("Suggested context, Quarterly plan, ") + h.scope());
}

TEST(MiniDesignContextCard, ArtworkIsPersonThenKnownConnectorElseNothing)
{
    using A = MiniDesignContextCard::Artwork;
    // A contact names the "contacts" connector, yet shows the person glyph.
    EXPECT_EQ(MiniDesignContextCard::artworkFor(handoff(QuibbSourceReference::Source::savedContacts)), A::person);
    EXPECT_EQ(MiniDesignContextCard::artworkFor(handoff(QuibbSourceReference::Source::scheduled)), A::connector);
    EXPECT_EQ(MiniDesignContextCard::artworkFor(handoff(QuibbSourceReference::Source::money)), A::none);

    MiniDesignContextCard person(handoff(QuibbSourceReference::Source::savedContacts), false, false, [] {});
    // qobject_cast yields null for a missing artwork as well as for another widget type, so this
    // one assertion covers both and protects the dereference below.
    ASSERT_NE(qobject_cast<MiniDesignPerson*>(person.artwork()), nullptr);
    EXPECT_EQ(qobject_cast<MiniDesignPerson*>(person.artwork())->content(), MiniDesignPerson::Content::glyph);
    MiniDesignContextCard unknown(handoff(QuibbSourceReference::Source::money), false, false, [] {});
    // Artwork::none means that no widget is created, so callers of artwork() must expect null.
    EXPECT_EQ(unknown.artwork(), nullptr);
}

TEST(MiniDesignContextCard, DisabledRemovalDoesNothing)
{
    int removed = 0;
    // With both flags true the card uses the held identifiers and its remove button is disabled. A
    // working callback is still passed, so a count of 0 shows that the disabled button blocked the
    // click.
    MiniDesignContextCard card(handoff(QuibbSourceReference::Source::scheduled), true, true, [&removed] { ++removed; });
    card.resize(360, card.sizeHint().height());
    card.show();
    // 68 is a lower bound, checked at the card's own preferred height; a taller summary also
    // passes.
    EXPECT_GE(card.summary()->height(), 68);
    EXPECT_EQ(card.summary()->objectName(), QStringLiteral("quibb-held-summary"));
    EXPECT_EQ(card.removeButton()->objectName(), QStringLiteral("quibb-held-remove"));
    EXPECT_FALSE(card.removeButton()->isEnabled());
    test::click(card.removeButton());
    EXPECT_EQ(removed, 0);
}
