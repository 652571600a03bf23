#include "QuibbDictation/browser/DesktopBrowserWindow.h"
#include "StandInBackend/StandInServer.h"
#include "Tessary/platform/TrustedCertificates.h"
#include "tests/support/MappedLibraries.h"
#include "tests/support/TestCertificate.h"
#include "tests/support/Wait.h"

#include "Tessary/platform/WebEnginePart.h"

#include <QFile>
#include <QProcess>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace tessary::test {
namespace {

const QString uuid = QStringLiteral("3F2504E0-4F89-11D3-9A0C-0305E82C3301");

// The defaults describe a production request with a token, so a test spells out just the part it
// varies.
DesktopBrowserRequestWire request(const QString& page, const QString& api = QStringLiteral("api.tessary.app"),
                                  const QString& token = QStringLiteral("secret"))
{
    return {QUrl(page), api, token};
}

TEST(BrowserWindowTest, SessionCookieOnlyForTheBrowserPageOfAKnownHost)
{
    // The accepted shape has three parts: an https page host with no port or user, the path
    // /browser/ with one UUID, and embedded=1 as the sole query item. The refused rows below each
    // break one of these, or the pairing with the API host or token.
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
    // Page host and API host are accepted as a pair. The staging page passes here with the staging
    // API and is refused below with the production API, though each name is known on its own.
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
    // The row's name is printed on failure, since the loop would otherwise not tell which address
    // got a cookie.
    for (const auto& [name, r] : refused)
        EXPECT_FALSE(r.sessionCookie()) << name;
}

TEST(BrowserWindowTest, MainFrameStaysOnThePageHost)
{
    const QString host = QStringLiteral("app.tessary.app");
    // Path and query are free, while scheme, host, port and user must fit. The host has to match
    // as a whole: app.tessary.app.evil.example begins with the right name and is still refused.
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
    DesktopBrowserWindow browser([](WebPage&, const QUrl&) {});
    std::optional<QString> answer;
    bool answered = false;
    browser.open(
        request(QStringLiteral("https://evil.example/")), QStringLiteral("w1"), [] {},
        [&](std::optional<QString> error) {
            answered = true;
            answer = error;
        });
    // Checked straight after open() with no wait in between, so a refused address has to be
    // answered inside the call itself.
    EXPECT_TRUE(answered);
    EXPECT_EQ(answer, QStringLiteral("Browser address is invalid."));
    EXPECT_FALSE(browser.window());
    // A library stays mapped for the whole process, so this holds only while no earlier test here
    // has started the engine. That is one reason the page load below runs in a child process.
    EXPECT_FALSE(mappedLibrary("libQt6WebEngineCore")) << "the engine waits for a browser request it can open";
}

// The browser in a process of its own, started by the test below with Chromium's host rules on its
// command line (the only place a rule with spaces survives): the page of an unknown authority fails,
// then, trusting TESSARY_CA_CERTIFICATES, it loads.
TEST(BrowserWindowTest, TlsPageRole)
{
    // The role needs the parent's server, certificate file and host rules, so an ordinary run of
    // the suite skips it.
    if (qEnvironmentVariable("QUIBB_BROWSER_ROLE") != u"tls")
        GTEST_SKIP() << "a role of the TLS smoke test";
    const QString page = QStringLiteral("https://app.tessary.app/browser/") + uuid + QStringLiteral("?embedded=1");
    // An answer without an error means only that the request was accepted. The first use below
    // gets one too and still ends on the failure page, so callers wait for the load's outcome
    // themselves.
    const auto load = [&](DesktopBrowserWindow& browser) {
        bool opened = false;
        browser.open(
            request(page, QStringLiteral("api.tessary.app"), QStringLiteral("session-secret")), QStringLiteral("w1"),
            [] {},
            [&](std::optional<QString> error) {
                EXPECT_FALSE(error);
                opened = true;
            });
        // The page is asked for on the next turn; the load ends once its picture from the API host is in.
        EXPECT_TRUE(waitUntil([&] { return opened; }));
    };
    {
        // The failing window lives in its own block and is gone before the authority is installed,
        // so the second load starts with a new window.
        DesktopBrowserWindow browser;
        load(browser);
        ASSERT_TRUE(waitUntil([&] { return browser.showingError(); })) << "an unknown authority shows the failure";
        EXPECT_NE(browser.page()->title(), u"Quibb browser page");
    }
    // Must follow the failing load: installed earlier, the certificate would be trusted both times
    // and the refusal would go untested.
    ASSERT_TRUE(TrustedCertificates::installFromEnvironment());
    DesktopBrowserWindow browser;
    load(browser);
    ASSERT_TRUE(waitUntil([&] { return browser.loaded(); }));
    EXPECT_EQ(browser.page()->title(), u"Quibb browser page");
    EXPECT_FALSE(browser.showingError());
    // An exit code of 0 would also come from a skipped test or a filter that matches nothing, so
    // the parent looks for this line as proof that the body ran to its end. The flush pushes it
    // into the pipe at once.
    std::printf("trusted page loaded\n");
    std::fflush(stdout);
}

// The stand-in serves the web application's page and the API over TLS with a certificate made for
// this run; the browser reaches both host names at the stand-in's loopback port.
TEST(BrowserWindowTest, ThePageLoadsOverTLSOnlyFromATrustedAuthorityAndTheCookieGoesToTheAPIHost)
{
    if (!qEnvironmentVariableIsEmpty("QUIBB_BROWSER_ROLE"))
        GTEST_SKIP();
    // One certificate has to name both hosts, because the page comes from the first and its image
    // from the second.
    const auto certificate =
        TestCertificate::make({QStringLiteral("app.tessary.app"), QStringLiteral("api.tessary.app")});
    ASSERT_TRUE(certificate) << "openssl could not make a certificate";
    standin::StandInServer server;
    const quint16 port = server.listenLoopbackTls(certificate->server());
    ASSERT_NE(port, 0);
    // The image is what makes the browser call the API host. Without it there would be no request
    // on which to look for the cookie.
    server.route("GET", QStringLiteral("/browser/{id}"), [](const standin::Request&) {
        return standin::Response{200,
                                 {{"Content-Type", "text/html; charset=utf-8"}},
                                 "<!doctype html><html><head><title>Quibb browser page</title></head><body>"
                                 "<img src=\"https://api.tessary.app/api/v1/browser-ping\"></body></html>"};
    });
    server.route("GET", QStringLiteral("/api/v1/browser-ping"), [](const standin::Request&) {
        return standin::Response{200,
                                 {{"Content-Type", "image/svg+xml"}},
                                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1\" height=\"1\"/>"};
    });
    // Lives until the end of the test, so the certificate file is there for as long as the child
    // runs.
    QTemporaryDir dir;
    const QString pem = certificate->writePem(dir);
    ASSERT_FALSE(pem.isEmpty());

    QProcess browser;
    // The child starts from the full system environment, which keeps its display and library
    // settings, and gets the role and certificate path on top.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUIBB_BROWSER_ROLE"), QStringLiteral("tls"));
    env.insert(QString::fromLatin1(TrustedCertificates::variable), pem);
    // Chromium refuses to start as root with its sandbox on, as happens in containers.
    if (geteuid() == 0)
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
    browser.setProcessEnvironment(env);
    browser.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=BrowserWindowTest.TlsPageRole"), QStringLiteral("--webEngineArgs"),
                   QStringLiteral("--host-resolver-rules=MAP app.tessary.app:443 127.0.0.1:%1,"
                                  "MAP api.tessary.app:443 127.0.0.1:%1")
                       .arg(port)});
    ASSERT_TRUE(browser.waitForStarted(10000));
    // Waits by polling and not with waitForFinished(), which would block this thread while the
    // server in the same process still has to answer the child.
    ASSERT_TRUE(waitUntil([&] { return browser.state() == QProcess::NotRunning; }, 120000));
    const QByteArray output = browser.readAllStandardOutput();
    EXPECT_EQ(browser.exitCode(), 0) << output.toStdString() << browser.readAllStandardError().toStdString();
    EXPECT_TRUE(output.contains("trusted page loaded")) << output.toStdString();

    // Only the API's host received the session.
    int pings = 0;
    for (const auto& r : server.requests()) {
        if (r.target.startsWith("/browser/")) {
            EXPECT_EQ(r.header("Host"), "app.tessary.app");
            EXPECT_FALSE(r.header("Cookie").contains("session-secret")) << "the page's host gets no session";
        } else if (r.target == "/api/v1/browser-ping") {
            ++pings;
            EXPECT_EQ(r.header("Host"), "api.tessary.app");
            EXPECT_TRUE(r.header("Cookie").contains("tessary_web_session=session-secret"));
        }
    }
    // Exactly one: the load from the unknown authority must not get as far as the image, and the
    // trusted load fetches it once.
    EXPECT_EQ(pings, 1);
}

TEST(BrowserWindowTest, OnlyTheTrustedRootsVouchForAnUnknownAuthorityAndOnlyWithTheName)
{
    const auto certificate = TestCertificate::make({QStringLiteral("app.tessary.app")});
    ASSERT_TRUE(certificate);
    const QList<QSslCertificate> chain{certificate->certificate};
    EXPECT_FALSE(TrustedCertificates::vouchesFor(chain, QStringLiteral("app.tessary.app"))) << "nobody trusts it yet";
    // The default configuration is shared by the whole process, so it is saved here and put back
    // at the end. The checks in between are EXPECTs, which go on after a failure and so always
    // reach that last line.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    trusting.addCaCertificate(certificate->certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
    EXPECT_TRUE(TrustedCertificates::vouchesFor(chain, QStringLiteral("app.tessary.app")));
    // The authority is trusted from here on, so these three refusals come from the input alone: a
    // name the certificate lacks, an empty chain and a missing name.
    EXPECT_FALSE(TrustedCertificates::vouchesFor(chain, QStringLiteral("evil.example")));
    EXPECT_FALSE(TrustedCertificates::vouchesFor({}, QStringLiteral("app.tessary.app")));
    EXPECT_FALSE(TrustedCertificates::vouchesFor(chain, QString()));
    QSslConfiguration::setDefaultConfiguration(saved);
}

} // namespace
} // namespace tessary::test
