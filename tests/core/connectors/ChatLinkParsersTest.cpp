/*
 * Pins down which web addresses are taken as links into the app and which are left alone, for the
 * setup, vault and vault request pages. Tables of addresses run through the parsers, and many
 * refused rows differ from an accepted one in a single part, such as scheme, host, port, user,
 * path, query or fragment. A failing row prints its address. Being close is not enough, so a
 * relaxed check shows up as a row that suddenly parses.
 */
#include "TessaryCore/connectors/NativeSetupLink.h"
#include "TessaryCore/vault/NativeVaultRequestLink.h"
#include "TessaryCore/vault/VaultDeepLink.h"

#include <gtest/gtest.h>

using namespace tessary;

// parseText() judges the text as written, so %67ithub is refused although it decodes to github,
// and so are HTTPS and APP in capitals.
TEST(NativeSetupLink, AcceptsExactSetupPagesOfAcceptedConnectorsOnBothWebHosts)
{
    struct Case {
        const char* url;
        std::optional<NativeSetupLink> expected;
    };
    const auto production = [](const char* id) { return NativeSetupLink{id, AppEnvironment::production}; };
    // Port 443 is the https default and passes, 8443 does not. The last path part is a setup page
    // id and not a service id: google is accepted while gmail and link are refused.
    const Case cases[] = {
        {"https://app.tessary.app/setup/github", production("github")},
        {"https://staging-app.tessary.app/setup/github", NativeSetupLink{"github", AppEnvironment::staging}},
        {"https://app.tessary.app:443/setup/github", production("github")},
        {"https://app.tessary.app/setup/quibb-calendar", production("quibb-calendar")},
        {"https://app.tessary.app/setup/google", production("google")},
        {"https://app.tessary.app/setup/sms", production("sms")},
        {"https://app.tessary.app/setup/natural", production("natural")},
        {"HTTPS://app.tessary.app/setup/github", std::nullopt},
        {"https://APP.tessary.app/setup/github", std::nullopt},
        {"http://app.tessary.app/setup/github", std::nullopt},
        {"https://app.tessary.app:8443/setup/github", std::nullopt},
        {"https://user@app.tessary.app/setup/github", std::nullopt},
        {"https://user:pw@app.tessary.app/setup/github", std::nullopt},
        {"https://app.tessary.app/setup/github?x=1", std::nullopt},
        {"https://app.tessary.app/setup/github?", std::nullopt},
        {"https://app.tessary.app/setup/github#top", std::nullopt},
        {"https://api.tessary.app/setup/github", std::nullopt},
        {"https://example.com/setup/github", std::nullopt},
        {"https://app.tessary.app/setup/github/", std::nullopt},
        {"https://app.tessary.app//setup/github", std::nullopt},
        {"https://app.tessary.app/setup//github", std::nullopt},
        {"https://app.tessary.app/setup", std::nullopt},
        {"https://app.tessary.app/setup/", std::nullopt},
        {"https://app.tessary.app/setup/github/extra", std::nullopt},
        {"https://app.tessary.app/Setup/github", std::nullopt},
        {"https://app.tessary.app/setup/Github", std::nullopt},
        {"https://app.tessary.app/setup/link", std::nullopt},
        {"https://app.tessary.app/setup/gmail", std::nullopt},
        {"https://app.tessary.app/setup/%67ithub", std::nullopt},
        {"https://app.tessary.app/setup/git%68ub", std::nullopt},
        {"https://app.tessary.app/settings/github", std::nullopt},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.url);
        EXPECT_EQ(NativeSetupLink::parseText(text), c.expected) << c.url;
        // A parsed link has its scheme and host lower-cased and its escapes of plain letters
        // decoded already; the rest holds alike.
        if (!text.startsWith(u"HTTPS") && !text.contains(u"APP.") && !text.contains(u'%')) {
            // QUrl keeps an empty query apart from a missing one, so the row ending in a bare ? is
            // refused on this way in as well.
            EXPECT_EQ(NativeSetupLink::parse(QUrl(text)), c.expected) << c.url;
        }
    }
}

TEST(NativeSetupLink, ServicesAndIdentity)
{
    // Dereferences without a check, so it must be given ids that the parser accepts.
    const auto link = [](const char* path) {
        return *NativeSetupLink::parseText(QStringLiteral("https://app.tessary.app/setup/") + QLatin1StringView(path));
    };
    // A setup page need not have a connection service behind it, and the ids can differ: the page
    // google leads to the service gmail.
    EXPECT_FALSE(link("quibb-calendar").service());
    EXPECT_FALSE(link("sms").service());
    EXPECT_EQ(link("google").service()->id, QStringLiteral("gmail"));
    EXPECT_EQ(link("todoist").service()->id, QStringLiteral("todoist"));
    const auto staging = NativeSetupLink::parseText(u"https://staging-app.tessary.app/setup/github");
    // The environment belongs to the identity: the same page on the two hosts gives equal ids but
    // unequal links.
    EXPECT_NE(*staging, link("github"));
    EXPECT_EQ(staging->id, link("github").id);
}

// The link must belong to the environment in use: a staging address is refused under production.
// The local environment takes the production address.
TEST(VaultDeepLink, RecognisesTheNewItemPageWithOrWithoutTheCardTemplate)
{
    struct Case {
        const char* url;
        AppEnvironment environment;
        bool link;
        // Read only for rows with link true.
        bool card;
    };
    // One slash after vault is tolerated, two are not. Query items may come in either order, but a
    // second view=new or a template other than card refuses the whole link instead of being
    // skipped.
    const Case cases[] = {
        {"https://app.tessary.app/settings/vault?view=new", AppEnvironment::production, true, false},
        {"https://app.tessary.app/settings/vault?view=new&template=card", AppEnvironment::production, true, true},
        {"https://app.tessary.app:443/settings/vault?template=card&view=new", AppEnvironment::production, true, true},
        {"https://staging-app.tessary.app/settings/vault?view=new", AppEnvironment::staging, true, false},
        {"https://staging-app.tessary.app/settings/vault?view=new", AppEnvironment::production, false, false},
        {"https://app.tessary.app/settings/vault?view=new", AppEnvironment::local, true, false},
        {"https://app.tessary.app/settings/vault/?view=new", AppEnvironment::production, true, false},
        {"https://app.tessary.app/settings/%76ault/?view=new&template=card", AppEnvironment::production, true, true},
        // Slashes written encoded are slashes once decoded.
        {"https://app.tessary.app/settings%2Fvault?view=new", AppEnvironment::production, true, false},
        {"https://app.tessary.app/settings/vault%2F?view=new", AppEnvironment::production, true, false},
        {"https://app.tessary.app/settings/vault//?view=new", AppEnvironment::production, false, false},
        {"https://app.tessary.app/settings/vaults?view=new", AppEnvironment::production, false, false},
        {"https://app.tessary.app/settings/vault", AppEnvironment::production, false, false},
        {"https://app.tessary.app/settings/vault?view=new&template=login", AppEnvironment::production, false, false},
        {"https://app.tessary.app/settings/vault?view=new&view=new", AppEnvironment::production, false, false},
        {"https://app.tessary.app:8443/settings/vault?view=new", AppEnvironment::production, false, false},
        {"https://a:b@app.tessary.app/settings/vault?view=new", AppEnvironment::production, false, false},
        {"http://app.tessary.app/settings/vault?view=new", AppEnvironment::production, false, false},
    };
    for (const Case& c : cases) {
        const QUrl url(QString::fromLatin1(c.url));
        EXPECT_EQ(isVaultCardDeepLink(url, c.environment), c.link) << c.url;
        // vaultDeepLinkRequestsCard() gets no environment, so it is asked only about links that
        // the first check should accept.
        if (c.link) {
            EXPECT_EQ(vaultDeepLinkRequestsCard(url), c.card) << c.url;
        }
    }
}

// The token sits in the fragment, which safeURL() drops. The id goes in with capitals and comes
// back in lower case.
TEST(NativeVaultRequestLink, SafeURLIsThePageWithoutTheToken)
{
    // Forty letters pass as a token, while the five of #short in the next test do not.
    const QString token(40, u'a');
    const auto link = NativeVaultRequestLink::parse(QUrl(
        QStringLiteral("https://staging-app.tessary.app/vault/fill/1B4E28BA-2FA1-11D2-883F-0016D3CCA427#") + token));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->safeURL().toString(),
              QStringLiteral("https://staging-app.tessary.app/vault/fill/1b4e28ba-2fa1-11d2-883f-0016d3cca427"));
}

TEST(NativeVaultRequestLink, TakesOnlyTheFillPageOfBothWebHostsWithAToken)
{
    const QString id = QStringLiteral("1B4E28BA-2FA1-11D2-883F-0016D3CCA427");
    const QString token(40, u'a');
    const QString page = QStringLiteral("/vault/fill/") + id + u'#' + token;
    const struct {
        QString url;
        std::optional<AppEnvironment> environment;
    } cases[] = {
        {QStringLiteral("https://app.tessary.app") + page, AppEnvironment::production},
        {QStringLiteral("https://staging-app.tessary.app:443") + page, AppEnvironment::staging},
        {QStringLiteral("https://@app.tessary.app") + page, std::nullopt},
        {QStringLiteral("https://:@app.tessary.app") + page, std::nullopt},
        {QStringLiteral("https://u@app.tessary.app") + page, std::nullopt},
        {QStringLiteral("https://app.tessary.app:8443") + page, std::nullopt},
        {QStringLiteral("http://app.tessary.app") + page, std::nullopt},
        {QStringLiteral("https://app.tessary.app/vault/fill/") + id + QStringLiteral("?a=b#") + token, std::nullopt},
        {QStringLiteral("https://app.tessary.app/vault/fill/") + id + QStringLiteral("#short"), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto link = NativeVaultRequestLink::parse(QUrl(c.url));
        // Stops at the first row where presence differs, so past this point a parsed link has an
        // expected environment to compare with.
        ASSERT_EQ(link.has_value(), c.environment.has_value()) << c.url.toStdString();
        if (link) {
            EXPECT_EQ(link->environment, *c.environment) << c.url.toStdString();
        }
    }
}
