/*
 * Feeds tables of links to two static checks of ConversationCallDestination and compares each
 * answer with the one written beside the link. from() turns a full call link into a call id or
 * nothing, and isShortLink() answers yes or no for a short one. Both also take the app
 * environment, because a link counts only on the host that belongs to it. The rows share no state,
 * so their order doesn't matter.
 */
#include "TessaryCore/calls/ConversationCallDestination.h"

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

// The id is percent-decoded: %41bc gives Abc, while a%2Fb, which hides a slash, names no call.
// Doubled and trailing slashes are forgiven and a query or fragment is ignored, but the scheme,
// host, port and user info get no such leeway.
TEST(ConversationCallDestination, FullCallLinksNameTheirCall)
{
    // The longest id that is accepted. The row that appends one more "a" makes 121 characters and
    // gets nothing.
    const QString id120(120, u'a');
    struct Case {
        QString link;
        AppEnvironment environment;
        std::optional<QString> id;
    };
    const std::vector<Case> cases{
        {"https://app.tessary.app/calls/CA_1-x", AppEnvironment::production, "CA_1-x"},
        {"https://staging-app.tessary.app/calls/abc", AppEnvironment::staging, "abc"},
        {"https://app.tessary.app/calls/" + id120, AppEnvironment::production, id120},
        {"https://app.tessary.app/calls/" + id120 + "a", AppEnvironment::production, std::nullopt},
        {"https://app.tessary.app/calls/a.b", AppEnvironment::production, std::nullopt},
        {"https://app.tessary.app/calls/%41bc", AppEnvironment::production, "Abc"},
        {"https://app.tessary.app/calls/a%2Fb", AppEnvironment::production, std::nullopt},
        {"https://app.tessary.app/calls/a/", AppEnvironment::production, "a"},
        {"https://app.tessary.app//calls//a", AppEnvironment::production, "a"},
        {"https://app.tessary.app/calls", AppEnvironment::production, std::nullopt},
        {"https://app.tessary.app/calls/a/b", AppEnvironment::production, std::nullopt},
        {"https://app.tessary.app/call/a", AppEnvironment::production, std::nullopt},
        {"https://app.tessary.app/calls/a?x=1#frag", AppEnvironment::production, "a"},
        {"https://staging-app.tessary.app/calls/a", AppEnvironment::production, std::nullopt},
        {"https://app.tessary.app/calls/a", AppEnvironment::staging, std::nullopt},
        {"https://example.com/calls/a", AppEnvironment::production, std::nullopt},
        {"http://app.tessary.app/calls/a", AppEnvironment::production, std::nullopt},
        {"https://app.tessary.app:443/calls/a", AppEnvironment::production, std::nullopt},
        {"https://user@app.tessary.app/calls/a", AppEnvironment::production, std::nullopt},
        {"https://:pw@app.tessary.app/calls/a", AppEnvironment::production, std::nullopt},
        {"https://@app.tessary.app/calls/a", AppEnvironment::production, std::nullopt},
        {"https://app.tessary.app/calls/a", AppEnvironment::local, std::nullopt},
        {"https://go.tessary.app/AbCdEfGhIjKlMnOpQrStUv", AppEnvironment::production, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto destination = ConversationCallDestination::from(QUrl(c.link), c.environment);
        // A refused link becomes an empty optional, so one comparison covers both outcomes and a
        // wrong id can't pass as a refusal.
        EXPECT_EQ(destination ? std::optional<QString>(destination->id) : std::nullopt, c.id) << c.link.toStdString();
    }
}

// Stricter than a full link: here a trailing slash or a query is enough to refuse.
TEST(ConversationCallDestination, ShortLinksHaveExactlyTwentyTwoCharactersAndNothingElse)
{
    // Exactly 22 characters, with an underscore and a hyphen among them. Below, left(21) is one
    // short, and left(21) plus a dot has the right length but a character that isn't allowed.
    const QString code = QStringLiteral("AbCdEfGhIjKlMnOp_rSt-v");
    struct Case {
        QString link;
        AppEnvironment environment;
        bool shortLink;
    };
    // A bare "?" or "#" also refuses the link, since QUrl tells an empty query or fragment from an
    // absent one. The same goes for port 443, which is refused when written out even though it is
    // the https default.
    const std::vector<Case> cases{
        {"https://go.tessary.app/" + code, AppEnvironment::production, true},
        {"https://staging-go.tessary.app/" + code, AppEnvironment::staging, true},
        {"https://go.tessary.app/" + code.left(21), AppEnvironment::production, false},
        {"https://go.tessary.app/" + code + "x", AppEnvironment::production, false},
        {"https://go.tessary.app/" + code + "/", AppEnvironment::production, false},
        {"https://go.tessary.app/" + code + "?", AppEnvironment::production, false},
        {"https://go.tessary.app/" + code + "?a=1", AppEnvironment::production, false},
        {"https://go.tessary.app/" + code + "#", AppEnvironment::production, false},
        {"https://go.tessary.app/" + code.left(21) + ".", AppEnvironment::production, false},
        {"https://go.tessary.app:443/" + code, AppEnvironment::production, false},
        {"https://u@go.tessary.app/" + code, AppEnvironment::production, false},
        {"http://go.tessary.app/" + code, AppEnvironment::production, false},
        {"https://staging-go.tessary.app/" + code, AppEnvironment::production, false},
        {"https://go.tessary.app/" + code, AppEnvironment::local, false},
        {"https://app.tessary.app/calls/abc", AppEnvironment::production, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConversationCallDestination::isShortLink(QUrl(c.link), c.environment), c.shortLink)
            << c.link.toStdString();
}

} // namespace
} // namespace tessary::test
