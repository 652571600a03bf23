/*
 * Takes the custom MCP page through its states, mostly by calling the model directly and once
 * through the real widgets. A page starts as loading, settles on the add form or on a connection
 * once autoSignIn has run, and from there the middle part follows the server's answers. Actions
 * return before their request is done, so the tests wait for busy to clear and then compare the
 * page with the bodies the server received. The account and the opened links come from the
 * fixture, which lets a test change them under a living page.
 */
#include "Tessary/features/connections/NativeCustomMCPModel.h"
#include "Tessary/features/connections/ui/NativeCustomMCPView.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/platform/URLOpener.h"
#include "tests/connections/ConnectionsFixture.h"

#include <QJsonDocument>
#include <QLineEdit>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTimer>

namespace tessary::test {
namespace {

class CustomMCPScreen : public ConnectionsFixture {
protected:
    void SetUp() override
    {
        // The base has to run first, because it prepares the token copied on the next line.
        ConnectionsFixture::SetUp();
        current = token;
    }
    // The services are lambdas that read the fixture's fields on each call, so a test can switch
    // the account after the page exists. They capture this, so a page must not outlive the
    // fixture. Without an id, the page is for adding a server.
    std::unique_ptr<NativeCustomMCPModel> screen(std::optional<QUuid> id = std::nullopt, bool startSignIn = false)
    {
        CustomMCPScreenServices services{&store->customMCP(), [this] { return current; }, [this] { return presented; },
                                         [this](const QUrl& url) { handed << url; }};
        return std::make_unique<NativeCustomMCPModel>(id, startSignIn, services);
    }
    QList<QByteArray> bodiesTo(const QByteArray& path)
    {
        QList<QByteArray> out;
        for (const auto& r : requestsTo("POST", path))
            out << r.body;
        return out;
    }

    // The account the page sees; it starts as the signed-in token, and an empty value would mean
    // signed out.
    std::optional<QString> current;
    bool presented = true;
    QList<QUrl> handed;
};

TEST_F(CustomMCPScreen, AddsATrimmedAddressOnceAndGivesItAHeaderCredential)
{
    auto page = screen();
    EXPECT_EQ(page->content(), NativeCustomMCPModel::Content::loading);
    // Needed even though there is no sign-in to start: this is what takes the page from loading to
    // the add form.
    runTask(page->autoSignIn());
    EXPECT_EQ(page->content(), NativeCustomMCPModel::Content::add);
    page->setURL(QStringLiteral("   "));
    EXPECT_FALSE(page->canConnectServer());
    page->submitAddress();
    EXPECT_FALSE(page->busy()) << "only spaces: the return key does nothing";

    page->setURL(QStringLiteral("  https://key-only.tools.example/mcp\n"));
    page->setName(QStringLiteral("   "));
    page->connect(std::nullopt);
    page->connect(std::nullopt); // a second press while the first runs
    ASSERT_TRUE(waitUntil([&] { return !page->busy(); }));
    // The question mark leaves out the posts to the credential path, which begin the same way. Two
    // presses have to give exactly one body.
    ASSERT_EQ(bodiesTo("/api/v1/custom-mcp?").size(), 1);
    EXPECT_EQ(QJsonDocument::fromJson(bodiesTo("/api/v1/custom-mcp?").first()).object(),
              (QJsonObject{{"url", "https://key-only.tools.example/mcp"}, {"name", ""}}));
    ASSERT_EQ(page->content(), NativeCustomMCPModel::Content::connection);
    EXPECT_EQ(page->middle(), NativeCustomMCPModel::Middle::credentialForm) << "no web sign-in offered";
    EXPECT_EQ(page->title(), QStringLiteral("The key to your tools."));

    // Switching the type forgets what was typed; the API key goes under its own header, untrimmed.
    page->setSecret(QStringLiteral("typed"));
    page->setAPIKey(true);
    EXPECT_TRUE(page->secret().isEmpty());
    page->setSecret(QStringLiteral("key-123 "));
    page->submitCredential();
    EXPECT_TRUE(page->secret().isEmpty()) << "the credential left the screen before it was sent";
    ASSERT_TRUE(waitUntil([&] { return !page->busy(); }));
    // The id is known only once the server has created the connection, so the path is built from
    // the page and not fixed in advance.
    const QByteArray path = "/api/v1/custom-mcp/" + customMCPPathID(*page->activeID()).toLatin1() + "/credential";
    EXPECT_EQ(QJsonDocument::fromJson(bodiesTo(path).last()).object(),
              (QJsonObject{{"header", "X-API-Key"}, {"token", "key-123 "}}));
    EXPECT_EQ(page->middle(), NativeCustomMCPModel::Middle::tools);
    // Six chips and the line "And 1 more" add up to seven tools.
    EXPECT_EQ(page->toolChips(), (QStringList{"Search Docs", "List Open Issues", "Create an issue", "Get Page",
                                              "Update Page", "List Projects"}));
    EXPECT_EQ(page->moreTools(), QStringLiteral("And 1 more"));
    page->openChat();
    // The address goes to the fixture's list instead of the system, so nothing is really opened.
    EXPECT_EQ(handed, (QList<QUrl>{QUrl(QStringLiteral("tessaryhq://chat"))}));

    page->disconnect();
    ASSERT_TRUE(waitUntil([&] { return !page->busy(); }));
    EXPECT_EQ(page->notice(), QString::fromUtf8(NativeCustomMCPModel::disconnectedNotice));
    EXPECT_EQ(page->title(), QStringLiteral("See you again?"));
    EXPECT_EQ(page->middle(), NativeCustomMCPModel::Middle::reconnect);
}

// A refused address shows the backend's sentence, not the answer it came in; a body without one
// shows the fixed sentence.
TEST_F(CustomMCPScreen, ARefusedAddressShowsTheBackendsSentence)
{
    auto page = screen();
    runTask(page->autoSignIn());
    page->setURL(QStringLiteral("http://plain.example/mcp"));
    page->connect(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return !page->busy(); }));
    EXPECT_EQ(page->error(), QStringLiteral("The server address must be an HTTPS address."));

    // This body is not JSON and has no sentence to show, which leads to the fixed text. The raw
    // markup must not reach the page.
    server->script("POST", QStringLiteral("/api/v1/custom-mcp"),
                   standin::Scripted{.status = 500, .body = "<html>down</html>"});
    page->setURL(QStringLiteral("https://docs.example/mcp"));
    page->connect(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return !page->busy(); }));
    EXPECT_EQ(page->error(), QStringLiteral("Something went wrong. Please try again."));
}

TEST_F(CustomMCPScreen, ATokenCredentialThatIsRefusedAndAnAccountSwitchMidRequest)
{
    const CustomMCPConnection added =
        runTask(custom->create(QStringLiteral("https://docs.example/mcp"), QStringLiteral("Docs"), token));
    auto page = screen(added.id);
    runTask(page->autoSignIn());
    // Unlike the key-only server above, this one offers a web sign-in, so the page shows a choice
    // first and useCredentials is needed to reach the form.
    EXPECT_EQ(page->middle(), NativeCustomMCPModel::Middle::signInChoices);
    EXPECT_EQ(page->subtitle(), QStringLiteral("Sign in to connect Docs with Quibb."));
    page->useCredentials();
    page->setSecret(QStringLiteral("bad-token"));
    page->submitCredential();
    ASSERT_TRUE(waitUntil([&] { return !page->busy(); }));
    EXPECT_EQ(page->error(), QString::fromUtf8(NativeCustomMCPModel::credentialRefusedText));
    const QByteArray path = "/api/v1/custom-mcp/" + customMCPPathID(added.id).toLatin1() + "/credential";
    EXPECT_EQ(QJsonDocument::fromJson(bodiesTo(path).last()).object().value("header"), "Authorization");
    EXPECT_EQ(QJsonDocument::fromJson(bodiesTo(path).last()).object().value("token"), "bad-token")
        << "no Bearer prefix";

    // Holds the reply for 300 ms, so the account changes while the credential is still on its way.
    server->script("POST", QString::fromLatin1(path), standin::Scripted{.delayMs = 300});
    page->setSecret(QStringLiteral("good"));
    page->submitCredential();
    // The order matters: tokenChanged tells the page to look again, so current must already hold
    // the new account.
    current = QStringLiteral("another-account");
    page->tokenChanged();
    EXPECT_FALSE(page->busy());
    EXPECT_FALSE(page->activeID());
    // The page let go at once, but the request had been started and still reaches the server. It
    // is the second one, after bad-token, and nothing of it may show on the page.
    ASSERT_TRUE(waitUntil([&] { return bodiesTo(path).size() == 2; }));
    EXPECT_FALSE(page->error());
    EXPECT_FALSE(page->notice());
    EXPECT_EQ(page->content(), NativeCustomMCPModel::Content::add);
}

TEST_F(CustomMCPScreen, TheAutomaticSignInRunsOnceThroughTheBrowser)
{
    const CustomMCPConnection added =
        runTask(custom->create(QStringLiteral("https://docs.example/mcp"), QStringLiteral("Docs"), token));
    QNetworkAccessManager browser;
    // The last step answers with a redirect whose Location header is the callback. Following
    // redirects automatically would hide it from the code below.
    browser.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    int opened = 0;
    URLOpener::setHandler([&](const QUrl& launch) {
        ++opened;
        // Deferred to the event loop, so the opener returns before the callback can arrive, as
        // with a real browser. launch is copied because the reference is gone by then.
        QTimer::singleShot(0, &browser, [&, launch] {
            QNetworkReply* page = browser.get(QNetworkRequest(launch));
            waitUntil([page] { return page->isFinished(); });
            // Finds the link marked allow in the page's HTML. The address stands there escaped, so
            // &amp; has to become & again, and it is resolved against the launch address in case
            // it is relative.
            const auto match = QRegularExpression(QStringLiteral("id=\"allow\" href=\"([^\"]+)\""))
                                   .match(QString::fromUtf8(page->readAll()));
            page->deleteLater();
            QNetworkReply* allow = browser.get(QNetworkRequest(
                launch.resolved(QUrl(match.captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&"))))));
            waitUntil([allow] { return allow->isFinished(); });
            NativeConnectionAuth::deliverCallback(QUrl(QString::fromUtf8(allow->rawHeader("Location"))));
            allow->deleteLater();
        });
    });
    auto page = screen(added.id, true);
    runTask(page->autoSignIn());
    ASSERT_TRUE(waitUntil([&] { return opened == 1 && !page->busy(); }));
    EXPECT_EQ(page->connection()->status, QStringLiteral("connected"));
    EXPECT_FALSE(page->error());
    // The page was created with startSignIn set, yet a second call must not open the browser
    // again.
    runTask(page->autoSignIn());
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, 1) << "later refreshes start no sign-in";
    // The handler refers to locals of this test and would otherwise stay installed after they are
    // gone.
    URLOpener::setHandler({});
}

TEST_F(CustomMCPScreen, TheAddPageKeepsItsFieldWhileTypingAndConnects)
{
    // release gives up the pointer, so the test no longer deletes the model and reaches it only
    // through the view.
    NativeCustomMCPView view(screen().release());
    view.resize(700, 900);
    view.show();
    QLineEdit* url = nullptr;
    // The page starts out loading, so the field does not exist at first and has to be waited for.
    ASSERT_TRUE(
        waitUntil([&] { return (url = view.findChild<QLineEdit*>(QStringLiteral("custom-mcp-url"))) != nullptr; }));
    auto* connect = view.findChild<MiniDesignAction*>(QStringLiteral("custom-mcp-connect"));
    ASSERT_TRUE(connect);
    EXPECT_FALSE(connect->isEnabled());
    url->setFocus();
    // setText does not emit textEdited, which Qt keeps for edits by the user, so the signal is
    // sent by hand on the next line.
    url->setText(QStringLiteral("https://open.docs.example/mcp"));
    emit url->textEdited(url->text());
    QCoreApplication::processEvents();
    // Compares the widget's address: a rebuilt page would have a new field, and the user would
    // lose focus and cursor in the middle of a word.
    EXPECT_EQ(view.findChild<QLineEdit*>(QStringLiteral("custom-mcp-url")), url) << "typing does not rebuild the page";
    EXPECT_TRUE(connect->isEnabled());
    connect->click();
    ASSERT_TRUE(waitUntil([&] { return view.model().content() == NativeCustomMCPModel::Content::connection; }));
    // This server needs no credential, so the page goes straight to the tools.
    EXPECT_EQ(view.model().middle(), NativeCustomMCPModel::Middle::tools);
}

} // namespace
} // namespace tessary::test
