#include "TessaryCore/connectors/NativeSetupLink.h"
#include "TessaryCore/vault/NativeVaultRequestLink.h"
#include "TessaryCore/vault/VaultDeepLink.h"

#include <gtest/gtest.h>

using namespace tessary;

TEST(NativeSetupLink, AcceptsSetupPagesOfBothWebHostsOnly)
{
    struct Case {
        const char* url;
        std::optional<NativeSetupLink> expected;
    };
    const Case cases[] = {
        {"https://app.tessary.app/setup/abc123", NativeSetupLink{"abc123", AppEnvironment::production}},
        {"https://staging-app.tessary.app/setup/x", NativeSetupLink{"x", AppEnvironment::staging}},
        {"HTTPS://APP.tessary.app/setup/abc", NativeSetupLink{"abc", AppEnvironment::production}},
        {"http://app.tessary.app/setup/abc", std::nullopt},
        {"https://user@app.tessary.app/setup/abc", std::nullopt},
        {"https://app.tessary.app/setup/", std::nullopt},
        {"https://app.tessary.app/setup/a/b", std::nullopt},
        {"https://app.tessary.app/settings/abc", std::nullopt},
        {"https://api.tessary.app/setup/abc", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NativeSetupLink::parse(QUrl(QString::fromLatin1(c.url))), c.expected) << c.url;
}

TEST(VaultDeepLink, RecognisesTheNewItemPageWithOrWithoutTheCardTemplate)
{
    struct Case {
        const char* url;
        AppEnvironment environment;
        bool link;
        bool card;
    };
    const Case cases[] = {
        {"https://app.tessary.app/settings/vault?view=new", AppEnvironment::production, true, false},
        {"https://app.tessary.app/settings/vault?view=new&template=card", AppEnvironment::production, true, true},
        {"https://app.tessary.app:443/settings/vault?template=card&view=new", AppEnvironment::production, true, true},
        {"https://staging-app.tessary.app/settings/vault?view=new", AppEnvironment::staging, true, false},
        {"https://staging-app.tessary.app/settings/vault?view=new", AppEnvironment::production, false, false},
        {"https://app.tessary.app/settings/vault?view=new", AppEnvironment::local, true, false},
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
        if (c.link) {
            EXPECT_EQ(vaultDeepLinkRequestsCard(url), c.card) << c.url;
        }
    }
}

TEST(NativeVaultRequestLink, SafeURLIsThePageWithoutTheToken)
{
    const QString token(40, u'a');
    const auto link = NativeVaultRequestLink::parse(
        QUrl(QStringLiteral("https://staging-app.tessary.app/vault/fill/1B4E28BA-2FA1-11D2-883F-0016D3CCA427#") + token));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->safeURL().toString(),
              QStringLiteral("https://staging-app.tessary.app/vault/fill/1b4e28ba-2fa1-11d2-883f-0016d3cca427"));
}
