/*
 * Covers the kit's placeholder and text widgets: loading skeleton, empty state, notice, footer,
 * badge, label and fact. Fixed sizes are checked as numbers, while heights that depend on the font
 * are checked by comparison, such as a narrow width needing more height than a wide one. Inherited
 * fonts and stretched widths are read after the host widget is shown, when its layout has run. One
 * test replaces Qt's process-wide message handler and has to put it back.
 */
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/MiniDesignBadge.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignFact.h"
#include "Tessary/ui/kit/MiniDesignFooter.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignText.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace tessary;

TEST(MiniDesignLoading, SkeletonBarsAlternateAndCountIsKept)
{
    // Even rows get a bar of 180 and odd rows one of 140, so neighbouring rows differ.
    EXPECT_EQ(MiniDesignSkeletonRow::at(0).mainBarWidth, 180);
    EXPECT_EQ(MiniDesignSkeletonRow::at(1).mainBarWidth, 140);
    EXPECT_EQ(MiniDesignSkeletonRow::at(2).mainBarWidth, 180);
    EXPECT_EQ(MiniDesignSkeletonRow::at(1).softBarWidth, 100);

    MiniDesignLoading none(QStringLiteral("Loading mail"), 0);
    EXPECT_EQ(none.rowCount(), 0);
    EXPECT_EQ(none.accessibleName(), QStringLiteral("Loading mail"));
    MiniDesignLoading negative(QStringLiteral("Loading"), -2);
    EXPECT_EQ(negative.rowCount(), 0);

    MiniDesignLoading three(QStringLiteral("Loading"), 3);
    three.resize(400, 300);
    // Measured against the widget without rows, three rows must add more than 3 * 44 = 132 pixels.
    EXPECT_GT(three.sizeHint().height(), none.sizeHint().height() + 3 * 44);
}

TEST(MiniDesignEmpty, SymbolTileOrIllustrationAndInheritedTitleFont)
{
    QWidget host;
    QFont surrounding = MiniDesignText::font(TextStyle::title2, QFont::Bold);
    host.setFont(surrounding);
    auto* layout = new QVBoxLayout(&host);
    // No title font is given, so the title takes the one set on the host once the layout has made
    // this widget its child.
    auto* plain = new MiniDesignEmpty(QStringLiteral("tray"), QStringLiteral("Nothing here"),
                                      QStringLiteral("New items appear here."));
    // Twice the size it is shown at: 520 x 260 comes out as 260 x 130, with the ratio kept.
    QImage art(520, 260, QImage::Format_ARGB32);
    art.fill(Qt::green);
    auto* illustrated = new MiniDesignEmpty(QStringLiteral("tray"), QStringLiteral("Nothing"), QStringLiteral("Yet"),
                                            art, MiniDesignText::titleFont());
    layout->addWidget(plain);
    layout->addWidget(illustrated);
    host.show();

    EXPECT_TRUE(plain->showsSymbolTile());
    EXPECT_EQ(plain->artwork()->size(), QSize(76, 76));
    EXPECT_EQ(plain->titleView()->font().pixelSize(), surrounding.pixelSize());
    EXPECT_FALSE(illustrated->showsSymbolTile());
    EXPECT_EQ(illustrated->artwork()->size(), QSize(260, 130));
    EXPECT_EQ(illustrated->titleView()->font().styleHint(), QFont::Serif);
}

TEST(MiniDesignTexts, LongTextsWrapAndFootersKeepTheirAlignment)
{
    const QString longText = QStringLiteral("This explanation is long enough that it cannot possibly fit on a single "
                                            "line of a narrow panel and so it has to wrap onto several lines.");
    MiniDesignNotice notice(QStringLiteral("Heads up"), longText, QStringLiteral("info.circle"));
    EXPECT_TRUE(notice.hasHeightForWidth());
    EXPECT_GT(notice.heightForWidth(240), notice.heightForWidth(900));

    MiniDesignFooter leading(QStringLiteral("Small print"), false);
    MiniDesignFooter centred(QStringLiteral("Small print"), true);
    // The alignment may hold a vertical flag too, so only the horizontal bit is tested.
    EXPECT_TRUE(leading.alignment() & Qt::AlignLeft);
    EXPECT_TRUE(centred.alignment() & Qt::AlignHCenter);

    MiniDesignBadge empty(QString(), Palette::accent());
    // Without text the badge still keeps at least 32 by 18 pixels and does not collapse.
    EXPECT_GE(empty.sizeHint().width(), 10 + 6 + 6 + 10);
    EXPECT_GE(empty.sizeHint().height(), 6 + 6 + 6);
    MiniDesignBadge badge(QStringLiteral("Waiting for the bank to confirm"), Palette::accent());
    EXPECT_GT(badge.heightForWidth(80), badge.heightForWidth(600));
    // The tolerance leaves room for rounding: an 8-bit alpha cannot hold 0.1 exactly, and the
    // nearest step, 26 / 255, is about 0.102.
    EXPECT_NEAR(MiniDesignBadge::capsuleColour(QColor(0, 0, 0)).alphaF(), 0.1, 0.002);

    // A line break in a spaced label starts a new line, and the label is as wide as its longest line.
    MiniDesignLabel oneLine(QStringLiteral("Enter the code we sent to (415) 555-0142"), QFont(), Palette::accent());
    MiniDesignLabel twoLines(QStringLiteral("Enter the code we sent to\n(415) 555-0142"), QFont(), Palette::accent());
    oneLine.setExtraLineSpacing(2);
    twoLines.setExtraLineSpacing(2);
    EXPECT_LT(twoLines.sizeHint().width(), oneLine.sizeHint().width());
    // At 2000 pixels neither text needs to wrap, so the height shows the line break alone: two
    // text lines or more here, less than two for the other label.
    EXPECT_GE(twoLines.heightForWidth(2000), 2 * QFontMetrics(QFont()).height());
    EXPECT_LT(oneLine.heightForWidth(2000), 2 * QFontMetrics(QFont()).height());
}

// Whatever a label holds it answers how high it is for a width: a caller that sizes it by that (an alert
// without a message) gets a height, never Qt's "no answer", and sizes it without a warning; one without
// text answers the height of its hint, as a layout would take it.
TEST(MiniDesignTexts, ALabelHasAHeightForAWidthWhateverItHolds)
{
    QStringList warnings;
    // Installing null selects Qt's default handler and returns the one in force, which is needed
    // for the restore at the end.
    const QtMessageHandler previous = qInstallMessageHandler(nullptr);
    // A message handler is a plain function pointer, so the lambda cannot capture; it reaches the
    // list through this static pointer.
    static QStringList* seen = nullptr;
    seen = &warnings;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) { *seen << message; });
    for (const double spacing : {0.0, 3.0}) {
        for (const QString& text : {QString(), QStringLiteral("Check your connection and try again.")}) {
            SCOPED_TRACE(text.toStdString() + " spaced " + std::to_string(spacing));
            MiniDesignLabel label(text, MiniDesignText::font(TextStyle::body), Palette::secondaryText());
            label.setExtraLineSpacing(spacing);
            const int height = label.heightForWidth(312);
            // For an empty text the bound of 0 still rules out -1, the value Qt uses for "no
            // height for width".
            EXPECT_GE(height, text.isEmpty() ? 0 : QFontMetrics(label.font()).height());
            if (text.isEmpty()) {
                EXPECT_EQ(height, label.sizeHint().height()) << "an empty label is as high as its hint";
            }
            label.setFixedWidth(312);
            // Qt warns when a minimum size is negative, so a height of -1 would show up in the
            // captured warnings here.
            label.setMinimumHeight(height);
        }
    }
    // Restored before the list goes out of scope, or a later message would be written through a
    // dangling pointer.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
}

TEST(MiniDesignFact, ValueIsSelectableAndTheFactSpansTheWidth)
{
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    auto* fact = new MiniDesignFact(QStringLiteral("Account"), QStringLiteral("1234"));
    layout->addWidget(fact);
    host.resize(500, 200);
    host.show();
    EXPECT_TRUE(fact->valueView()->textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_EQ(fact->valueView()->textFormat(), Qt::PlainText);
    // The fact must fill everything between the layout's margins, not just the width its two texts
    // need.
    EXPECT_EQ(fact->width(),
              host.contentsRect().width() - layout->contentsMargins().left() - layout->contentsMargins().right());
    EXPECT_TRUE(fact->valueView()->alignment() & Qt::AlignLeft);
}
