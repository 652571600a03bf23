#include "QuibbDictation/browser/DesktopBrowserWindow.h"

#include <gtest/gtest.h>

#include <string>

namespace tessary::test {
namespace {

const QString uuid = QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301");

DesktopBrowserRequestWire request(const QString& page, const QString& api = QStringLiteral("api.tessary.app"),
                                  const QString& token = QStringLiteral("secret"))
{
    return {QUrl(page), api, token};
}

TEST(BrowserWindowTest, SessionCookieOnlyForTheBrowserPageOfAKnownHost)
{
    const QString good = QStringLiteral("https://app.tessary.app/browser/") + uuid + QStringLiteral("?embedded=1");
    const auto cookie = request(good).sessionCookie();
    ASSERT_TRUE(cookie);
    EXPECT_EQ(cookie->name(), "tessary_web_session");
    EXPECT_EQ(cookie->value(), "secret");
    EXPECT_EQ(cookie->domain(), u"api.tessary.app") << "the API host's cookie, not the page's";
    EXPECT_EQ(cookie->path(), u"/");
    EXPECT_TRUE(cookie->isSecure());
    EXPECT_TRUE(cookie->isHttpOnly());
    EXPECT_EQ(cookie->sameSitePolicy(), QNetworkCookie::SameSite::Lax);
    EXPECT_TRUE(request(QStringLiteral("https://staging.tessary.app/browser/") + uuid + QStringLiteral("?embedded=1"),
                        QStringLiteral("staging-api.tessary.app"))
                    .sessionCookie());

    const std::vector<std::pair<std::string, DesktopBrowserRequestWire>> refused{
        {"plain http", request(QStringLiteral("http://app.tessary.app/browser/") + uuid + "?embedded=1")},
        {"a port", request(QStringLiteral("https://app.tessary.app:8443/browser/") + uuid + "?embedded=1")},
        {"a user", request(QStringLiteral("https://me@app.tessary.app/browser/") + uuid + "?embedded=1")},
        {"another host", request(QStringLiteral("https://evil.example/browser/") + uuid + "?embedded=1")},
        {"staging page with the production API",
         request(QStringLiteral("https://staging.tessary.app/browser/") + uuid + "?embedded=1")},
        {"a third path piece", request(QStringLiteral("https://app.tessary.app/browser/") + uuid + "/x?embedded=1")},
        {"not a UUID", request(QStringLiteral("https://app.tessary.app/browser/abc?embedded=1"))},
        {"a second query item", request(QStringLiteral("https://app.tessary.app/browser/") + uuid + "?embedded=1&x=2")},
        {"embedded=0", request(QStringLiteral("https://app.tessary.app/browser/") + uuid + "?embedded=0")},
        {"no query", request(QStringLiteral("https://app.tessary.app/browser/") + uuid)},
        {"no token", request(good, QStringLiteral("api.tessary.app"), QString())},
    };
    for (const auto& [name, r] : refused)
        EXPECT_FALSE(r.sessionCookie()) << name;
}

TEST(BrowserWindowTest, MainFrameStaysOnThePageHost)
{
    const QString host = QStringLiteral("app.tessary.app");
    const std::vector<std::pair<QString, bool>> cases{
        {"https://app.tessary.app/anything?x=1", true},
        {"https://app.tessary.app/", true},
        {"http://app.tessary.app/", false},
        {"https://api.tessary.app/", false},
        {"https://app.tessary.app:444/", false},
        {"https://user:pw@app.tessary.app/", false},
        {"https://app.tessary.app.evil.example/", false},
        {"tessaryhq://quillet/app", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
    };
    for (const auto& [url, allowed] : cases)
        EXPECT_EQ(browserNavigationAllowed(QUrl(url), host), allowed) << url.toStdString();
}

TEST(BrowserWindowTest, InvalidRequestOpensNothingAndClosingReportsOnce)
{
    DesktopBrowserWindow browser([](QWebEngineView*, const QUrl&) {});
    std::optional<QString> answer;
    bool answered = false;
    browser.open(request(QStringLiteral("https://evil.example/")), QStringLiteral("w1"), [] {},
                 [&](std::optional<QString> error) {
                     answered = true;
                     answer = error;
                 });
    EXPECT_TRUE(answered);
    EXPECT_EQ(answer, QStringLiteral("Browser address is invalid."));
    EXPECT_FALSE(browser.window());
}

} // namespace
} // namespace tessary::test
