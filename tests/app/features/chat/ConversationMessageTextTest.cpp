/*
 * Checks the plain helpers behind a chat message: finding links in its text, turning some of them
 * into cards, formatting its time, shaping its bubble and caching its wrapped layout. No chat page
 * or network is involved; each test passes literal text or sizes in and compares the result. Link
 * positions are offsets into the original text, and the layout test turns such an offset into a
 * point to ask which link lies there.
 */
#include "Tessary/features/chat/ConversationMessageText.h"
#include "Tessary/features/chat/ui/ConversationBubbleShape.h"
#include "Tessary/features/chat/ui/ConversationTextLayoutCache.h"

#include <QFont>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace tessary;

namespace {

TEST(ConversationMessageText, OnlySafeLinksAreMarked)
{
    // Four addresses, of which two may become links: the ftp one and the one carrying a user name
    // and password are found by detect() but left out by linkedText().
    const QString text = QStringLiteral("See https://example.com/a, ftp://files.example/x and "
                                        "http://user:pw@host.example/ or (www.example.org/path).");
    const auto links = ConversationMessageText::linkedText(text);
    ASSERT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0].url, QUrl(QStringLiteral("https://example.com/a")));
    EXPECT_EQ(text.mid(links[0].start, links[0].length), QStringLiteral("https://example.com/a"));
    EXPECT_EQ(links[1].url, QUrl(QStringLiteral("http://www.example.org/path")));
    // The range covers the words as typed, so the scheme added to the URL isn't counted, and
    // neither are the closing bracket and full stop.
    EXPECT_EQ(text.mid(links[1].start, links[1].length), QStringLiteral("www.example.org/path"));
    EXPECT_EQ(ConversationMessageText::detect(text).size(), 4u) << "the detector finds them all";
    EXPECT_TRUE(ConversationMessageText::linkedText(QStringLiteral("no links here")).empty());
    const auto wiki = ConversationMessageText::linkedText(QStringLiteral("https://en.example.org/wiki/A_(b)"));
    ASSERT_EQ(wiki.size(), 1u);
    EXPECT_EQ(wiki[0].length, 33) << "a bracket the link opened stays in it";
}

TEST(ConversationMessageText, CardsForSetUpAndVaultLinksInRepliesOnlyOnceEach)
{
    const QString uuid = QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427");
    const QString token(40, u't');
    const QString vault = QStringLiteral("https://app.tessary.app/vault/fill/") + uuid + u'#' + token;
    // One arg() call fills both %1 places, so the same vault link stands in the text twice and
    // must still give one card.
    const QString text =
        QStringLiteral("Connect https://app.tessary.app/setup/github then https://app.tessary.app/setup/linear "
                       "and again https://app.tessary.app/setup/github. Fill %1 or %1")
            .arg(vault);
    const auto setups = ConversationMessageText::setupLinkURLs(text, QStringLiteral("assistant"));
    ASSERT_EQ(setups.size(), 2u);
    EXPECT_EQ(setups[0].path(), QStringLiteral("/setup/github"));
    EXPECT_EQ(setups[1].path(), QStringLiteral("/setup/linear"));
    const auto vaults = ConversationMessageText::vaultRequestLinks(text, QStringLiteral("assistant"));
    ASSERT_EQ(vaults.size(), 1u);
    EXPECT_EQ(ConversationMessageText::vaultRequestTarget(vaults[0]).toString(),
              QStringLiteral("https://app.tessary.app/vault/fill/") + uuid + u'#' + token);
    EXPECT_TRUE(ConversationMessageText::setupLinkURLs(text, QStringLiteral("user")).empty());
    // The role is compared exactly: a capital A is enough to get no cards.
    EXPECT_TRUE(ConversationMessageText::vaultRequestLinks(text, QStringLiteral("Assistant")).empty());
}

TEST(ConversationMessageText, TheTimeOfDayInTheLocalesForm)
{
    const QDateTime time(QDate(2026, 1, 5), QTime(15, 7), QTimeZone::utc());
    // Some locale data puts a narrow no-break space before PM, so it is turned into a plain space
    // before comparing. 15:07 UTC must read 3:07, with no shift to the computer's own zone.
    EXPECT_EQ(ConversationMessageText::timeOfDay(time).replace(QChar(0x202F), u' '), QStringLiteral("3:07 PM"));
    EXPECT_TRUE(ConversationMessageText::spokenTime(time).contains(QStringLiteral("2026")));
}

TEST(ConversationBubbleShape, TheTailNeedsRoomAndTheRadiusFitsTheHeight)
{
    // A tail is a second closed outline on the right.
    const QPainterPath tall = conversationOutgoingBubble(QRectF(0, 0, 100, 40), 18);
    EXPECT_GT(tall.boundingRect().right(), 99);
    const QPainterPath small = conversationOutgoingBubble(QRectF(0, 0, 16, 12), 18);
    EXPECT_LE(small.boundingRect().right(), 8.01) << "no tail without room for one";
    // With a radius of 15 the corner's centre is (15, 15), and (1, 1) lies about 19.8 from it,
    // outside the curve.
    EXPECT_FALSE(conversationOutgoingBubble(QRectF(0, 0, 100, 30), 18).contains(QPointF(1, 1)))
        << "the corner radius is 15 at 30 points tall, still a rounded corner";
    // 500 × 0.86 is 430, under the limit of 1000; with a limit of 120 the limit wins.
    EXPECT_EQ(conversationBubbleWidth(500, 0.86, 1000), 430);
    EXPECT_EQ(conversationBubbleWidth(500, 0.86, 120), 120);
}

TEST(ConversationTextLayoutCache, ATextIsLaidOutOncePerWidth)
{
    ConversationTextLayoutCache cache;
    const QFont font;
    const QString text =
        QStringLiteral("A reply long enough to wrap onto a few lines at a narrow width, with https://example.com.");
    const auto a = cache.block(text, 200, font);
    const auto b = cache.block(text, 200, font);
    // The same object must come back, not merely an equal layout, and the counter confirms that no
    // second one was made.
    EXPECT_EQ(a.get(), b.get());
    EXPECT_EQ(cache.layouts(), 1u);
    const auto wide = cache.block(text, 600, font);
    EXPECT_EQ(cache.layouts(), 2u);
    EXPECT_GT(a->layout.lineCount(), wide->layout.lineCount());
    ASSERT_EQ(a->links.size(), 1u);
    // The link is found where it is drawn.
    const QTextLine line = a->layout.lineForTextPosition(int(a->links[0].start) + 2);
    // Two characters into the link, one unit right of the cursor edge and halfway down the line,
    // so the point falls inside the drawn link and not on its border.
    const QPointF inside(line.cursorToX(int(a->links[0].start) + 2) + 1, line.y() + line.height() / 2);
    ASSERT_TRUE(a->linkAt(inside));
    EXPECT_EQ(a->linkAt(inside)->url, QUrl(QStringLiteral("https://example.com")));
    EXPECT_FALSE(a->linkAt(QPointF(1, 1)));
}

} // namespace
