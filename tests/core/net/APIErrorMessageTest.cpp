#include "TessaryCore/net/APIErrorMessage.h"

#include <gtest/gtest.h>

using tessary::APIErrorMessage;

TEST(APIErrorMessage, DetailOrTheFixedSentenceOrTheDescription)
{
    const QString fixed = QStringLiteral("Something went wrong. Please try again.");
    struct Case { QString in; QString out; };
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
