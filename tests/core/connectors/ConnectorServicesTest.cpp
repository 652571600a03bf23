/*
 * Pins three sets of rules: how ScheduledTiming is read from and written to JSON, which built-in
 * connectors exist, and which links count as safe. Inputs sit in tables walked by loops, so a new
 * case is mostly a new row. The link tests build on one another: verdicts first, then the same
 * verdict under both QUrl parsing modes with a trip through the written-out form, and last a
 * single link whose two readings differ.
 */
#include "TessaryCore/base/SafeLink.h"
#include "TessaryCore/connectors/ConversationActionPresentation.h"
#include "TessaryCore/connectors/NativeConnector.h"
#include "TessaryCore/connectors/ScheduledTiming.h"

#include "tests/support/Decodes.h"

#include <gtest/gtest.h>

using namespace tessary;

namespace {

bool decodes(const char* text)
{
    return test::decodes<ScheduledTiming>(text);
}

TEST(ScheduledTiming, Coding)
{
    // The unknown key x is ignored, and a negative run_at is taken as it stands.
    const auto once =
        json::decode<ScheduledTiming>(QByteArray(R"({"type":"once","timezone":"UTC","run_at":-5,"x":1})"));
    EXPECT_EQ(once, (ScheduledTiming{"once", "UTC", -5, std::nullopt}));
    // Keys come out in alphabetical order and an unset optional is left out, not written as null,
    // so the bytes can be compared directly.
    EXPECT_EQ(json::encodeBytes(once), R"({"run_at":-5,"timezone":"UTC","type":"once"})");

    const ScheduledTiming cron{"cron", "Europe/Paris", std::nullopt, "0 9 * * 1"};
    EXPECT_EQ(json::decode<ScheduledTiming>(json::encode(cron)), cron);
    EXPECT_EQ(json::encodeBytes(ScheduledTiming{"t", "z", {}, {}}), R"({"timezone":"z","type":"t"})");

    // Null is accepted for the two optional fields, while a null type is refused below.
    EXPECT_TRUE(decodes(R"({"type":"a","timezone":"b","run_at":null,"expression":null})"));
    // Nothing is converted to fit: the text "5" and the fraction 1.5 are both refused as run_at.
    for (const char* bad :
         {R"({"timezone":"b"})", R"({"type":null,"timezone":"b"})", R"({"type":"a","timezone":1})",
          R"({"type":"a","timezone":"b","run_at":"5"})", R"({"type":"a","timezone":"b","run_at":1.5})",
          R"({"type":"a","timezone":"b","expression":3})"})
        EXPECT_FALSE(decodes(bad)) << bad;
    // Equality has to look at run_at, or the comparison with -5 above would prove little.
    EXPECT_FALSE((ScheduledTiming{"a", "b", 1, {}} == ScheduledTiming{"a", "b", 2, {}}));
}

TEST(NativeConnector, FindsBuiltinsExactly)
{
    // Order matters here, as row i is compared with entry i of the built-ins.
    const struct {
        const char* id;
        const char* name;
    } known[] = {{"scheduled", "Scheduled"}, {"sms", "SMS"},
                 {"calls", "Calls"},         {"quibb-calendar", "Calendar"},
                 {"email", "Email"},         {"contacts", "Contacts"},
                 {"files", "Files"},         {"browser", "Browser"},
                 {"passwords", "Vault"},     {"trips", "Trips"},
                 {"settings", "Settings"},   {"connector-store", "Connect Store"},
                 {"invites", "Invites"}};
    // Stops the test on a size mismatch, since the loop would otherwise index past the end of a
    // shorter list.
    ASSERT_EQ(NativeConnector::builtins().size(), std::size(known));
    for (size_t i = 0; i < std::size(known); ++i) {
        EXPECT_EQ(NativeConnector::builtins()[i].id, known[i].id);
        const auto found = NativeConnector::find(QString::fromUtf8(known[i].id));
        ASSERT_TRUE(found);
        EXPECT_EQ(found->name, known[i].name);
    }
    // Only an id in its exact spelling matches: another case, a leading blank or a display name
    // finds nothing.
    for (const char16_t* missing : {u"", u"SMS", u" sms", u"Gmail", u"vault", u"link", u"money"})
        EXPECT_FALSE(NativeConnector::find(missing)) << QString::fromUtf16(missing).toStdString();
}

TEST(SafeLink, Rule)
{
    // A host is required, and user info is refused even when it is just an empty part before the @
    // sign.
    const struct {
        const char* url;
        bool safe;
    } cases[] = {
        {"https://example.com/a?b=c", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/x", true},
        {"https://example.com:8443/", true},
        {"ftp://example.com/file", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"mailto:someone@example.com", false},
        {"https:///path-only", false},
        {"https://user@example.com", false},
        {"https://user:pw@example.com", false},
        {"https://:pw@example.com", false},
        {"https://@example.com", false},
        {"/relative/path", false},
        {"", false},
        // What the opener reads back from the written-out link is another link, or none.
        {"HTTP://[::%1]:8TP:]:", false},
        {"https://[::1%25lo]:8443/x", true},
        {"http://[::1]:8080/x", true},
        {"https://example.com/a b?c=d e#f g", true},
    };
    for (const auto& c : cases) {
        const QUrl url(QString::fromUtf8(c.url));
        EXPECT_EQ(isSafeLink(url), c.safe) << c.url;
        // Both entry points have to give the same verdict.
        EXPECT_EQ(ConversationActionPresentation::isSafe(url), c.safe) << c.url;
        if (c.safe) {
            // Blanks in a path, query or fragment are written as %20, and the strict reading must
            // still equal the original link.
            EXPECT_EQ(QUrl(url.toString(QUrl::FullyEncoded), QUrl::StrictMode), url) << c.url;
        }
    }
    EXPECT_FALSE(isSafeLink(QUrl()));
}

// A link is judged as it was read, strictly or tolerantly; a safe one reads back, both ways, as itself,
// which is safe again. IPv6 zone ids that a tolerant reading takes otherwise than a strict one are refused.
TEST(SafeLink, ALinkIsSafeOnlyWhenEveryReadingOfItIsTheSameLink)
{
    const struct {
        const char* url;
        bool safe;
    } cases[] = {
        {"https://[::1%25lo]:8443/x", true},
        {"https://[fe80::1%25eth0]/", true},
        {"http://[::1]:8080/x", true},
        {"https://example.com/a%20b?c=d#f", true},
        // Zone ids with a blank, a bracket or a slash in them.
        {"https://[::1%25%20x]/", false},
        {"HTTP://[::%25%20]:", false},
        {"HTTP://[::%25e]+%20]:", false},
        {"HTTP://[::%25%2FeP:%20]:", false},
        {"HTTP://[::%1]:8TP:]:", false},
    };
    for (const auto& c : cases) {
        // The verdict in a row holds for both modes, even where they parse the text differently.
        for (const QUrl::ParsingMode mode : {QUrl::TolerantMode, QUrl::StrictMode}) {
            SCOPED_TRACE(std::string(c.url) + (mode == QUrl::StrictMode ? " read strictly" : " read tolerantly"));
            const QUrl url(QString::fromUtf8(c.url), mode);
            EXPECT_EQ(isSafeLink(url), c.safe);
            // A refused link promises nothing about how it reads back.
            if (!isSafeLink(url))
                continue;
            // The two ways back differ: the first parses strictly, while fromEncoded is tolerant
            // by default.
            for (const QUrl& back :
                 {QUrl(url.toString(QUrl::FullyEncoded), QUrl::StrictMode), QUrl::fromEncoded(url.toEncoded())}) {
                EXPECT_EQ(back, url) << back.toString().toStdString();
                EXPECT_TRUE(isSafeLink(back)) << back.toString().toStdString();
            }
        }
    }
}

// The written-out form of a tolerantly read link can parse strictly, as another link: that link is refused.
TEST(SafeLink, ALinkThatReadsBackAsAnotherIsRefused)
{
    const QUrl tolerant(QStringLiteral("https://[::1%25%20x]/"), QUrl::TolerantMode);
    ASSERT_TRUE(tolerant.isValid());
    const QUrl strict(tolerant.toString(QUrl::FullyEncoded), QUrl::StrictMode);
    ASSERT_TRUE(strict.isValid());
    // Guards the premise: if both readings were equal, the refusal below would not show what the
    // test is about.
    ASSERT_NE(strict, tolerant);
    EXPECT_FALSE(isSafeLink(tolerant));
    EXPECT_FALSE(isOpenableLink(tolerant));
}

} // namespace
