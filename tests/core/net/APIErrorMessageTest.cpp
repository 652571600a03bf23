/*
 * Checks the sentence a user sees for an error description. The first test runs a table through
 * APIErrorMessage::text: an HTTP description yields its JSON detail or a fixed sentence, and other
 * descriptions pass unchanged. The second holds a long detail to maxShownCharacters and tries
 * shortened at that limit.
 */
#include "TessaryCore/net/APIErrorMessage.h"

#include <gtest/gtest.h>

using tessary::APIErrorMessage;

TEST(APIErrorMessage, DetailOrTheFixedSentenceOrTheDescription)
{
    const QString fixed = QStringLiteral("Something went wrong. Please try again.");
    struct Case {
        QString in;
        QString out;
    };
    // The HTTP prefix is matched by case, so "http 400: ..." passes through whole. A detail of
    // blanks counts as none, while "  spaced  " keeps its spaces.
    const Case cases[] = {
        {"HTTP 400: {\"detail\":\"Code expired\"}", "Code expired"},
        {"HTTP 400: {\"detail\":\"  spaced  \"}", "  spaced  "},
        {"HTTP 500: <html>oops</html>", fixed},
        {"HTTP 500: {}", fixed},
        {"HTTP 500: {\"detail\":[\"a\"]}", fixed},
        {"HTTP 500: {\"detail\":3}", fixed},
        {"HTTP 500: {\"detail\":\" \\n \"}", fixed},
        {"HTTP 500: [1]", fixed},
        {"HTTP 500", fixed},
        {"Invalid URL", "Invalid URL"},
        {"Session expired. Please sign in again.", "Session expired. Please sign in again."},
        {"Decoding error: bad", "Decoding error: bad"},
        {"http 400: {\"detail\":\"x\"}", "http 400: {\"detail\":\"x\"}"},
        {"Couldn't check access. Please try again.", "Couldn't check access. Please try again."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(APIErrorMessage::text(c.in), c.out) << c.in.toStdString();
}

// A backend's sentence of any length shows as a few lines at most, cut between characters.
TEST(APIErrorMessage, ALongDetailIsCutBetweenCharacters)
{
    const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
    // The family is one visible character of eight UTF-16 units and only two fit after the a's, so
    // the cut must move back before it.
    const QString longDetail = QString(APIErrorMessage::maxShownCharacters - 2, u'a') + family + QString(5000, u'b');
    const QString shown = APIErrorMessage::text(QStringLiteral("HTTP 422: {\"detail\":\"%1\"}").arg(longDetail));
    EXPECT_LE(shown.size(), APIErrorMessage::maxShownCharacters + 1);
    EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
    EXPECT_EQ(shown, QString(APIErrorMessage::maxShownCharacters - 2, u'a') + QChar(0x2026))
        << "the family is kept whole or left out";
    // Exactly at the limit nothing is cut and no ellipsis is added.
    const QString exact(APIErrorMessage::maxShownCharacters, u'c');
    EXPECT_EQ(APIErrorMessage::shortened(exact), exact);
}
