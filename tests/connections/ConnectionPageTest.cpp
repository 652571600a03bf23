/*
 * Follows a connection page from the press of its button to the sign-in callback and on to
 * disconnecting. TestBrowser replaces the browser through URLOpener: it fetches the launch page,
 * follows one button and hands the resulting link to NativeConnectionAuth. The ConnectionPage
 * fixture holds the account and the visibility that pages read through callbacks, so a test can
 * change either in the middle of a request. Some tests work on the page's model alone, others
 * press the widgets built around it. Sign-ins run on the event loop, so a test starts one and then
 * waits for busy, pending or a visible text to change.
 */
#include "Tessary/features/connections/ConnectionScreens.h"
#include "Tessary/features/connections/NativeConnectionAuth.h"
#include "Tessary/features/connections/ConnectionDetailStore.h"
#include "Tessary/features/connections/NativeCustomMCPModel.h"
#include "Tessary/features/connections/ui/ConnectionDetailView.h"
#include "Tessary/features/connections/ui/NativeCustomMCPView.h"
#include "Tessary/features/connections/ui/ConnectionSheet.h"
#include "Tessary/platform/URLOpener.h"
#include "TessaryCore/connectors/ConnectionDiagnostics.h"
#include "TessaryCore/base/UuidText.h"
#include "tests/connections/ConnectionsFixture.h"
#include "tests/support/SheetLook.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QAbstractButton>
#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace tessary::test {
namespace {

// Throws for an unknown id, so a misspelt one ends the test instead of running it on some other
// service.
ConnectionService serviceNamed(const char* id)
{
    for (const ConnectionService& s : ConnectionService::all()) {
        if (s.id == QLatin1String(id))
            return s;
    }
    throw std::logic_error("no such service");
}

// Stands in for the desktop's browser: opens the sign-in page, presses a button and hands the
// application link it is sent to over as a second launch would.
class TestBrowser {
public:
    explicit TestBrowser(QString choice = QStringLiteral("allow")) : choice_(std::move(choice))
    {
        // Redirects are not followed: the last one leads to the application's own scheme, which a
        // network manager cannot fetch, and its Location header is the very link the test needs.
        manager_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
        // The handler is set for the whole process and captures this, so only one TestBrowser may
        // live at a time. A second would replace the first one's handler, and the destructor of
        // either clears it.
        URLOpener::setHandler([this](const QUrl& url) {
            opened << url;
            // The visit starts on a later turn of the event loop, so the call that opens the
            // address returns before a callback can arrive. The manager is the timer's context, so
            // a visit still waiting is dropped when this object is destroyed.
            if (follows)
                QTimer::singleShot(0, &manager_, [this, url] { visit(url); });
        });
    }
    // Cleared so that an address opened later does not call into a destroyed object.
    ~TestBrowser() { URLOpener::setHandler({}); }

    // Holds each address handed to the opener, whether or not it was then visited.
    QList<QUrl> opened;
    QStringList pages;
    // The last link delivered to the application; stays empty as long as no page has offered the
    // chosen button.
    std::optional<QUrl> callback;
    // When false, an address is only recorded and the sign-in stays pending, for tests that cancel
    // it or deliver the callback themselves.
    bool follows = true;

private:
    // Makes a plain call out of an asynchronous request by waiting on the event loop until the
    // reply has finished. The body is returned, and the redirect target goes to location if a
    // caller passes one.
    QByteArray get(const QUrl& url, QByteArray* location = nullptr)
    {
        QNetworkReply* reply = manager_.get(QNetworkRequest(url));
        waitUntil([reply] { return reply->isFinished(); });
        if (location)
            *location = reply->rawHeader("Location");
        const QByteArray body = reply->readAll();
        reply->deleteLater();
        return body;
    }

    // If the page lacks the chosen button, the visit ends without a callback and the sign-in goes
    // on waiting.
    void visit(const QUrl& launch)
    {
        const QString page = QString::fromUtf8(get(launch));
        pages << page;
        // The %1 becomes the chosen id, so the default looks for id="allow" followed by href, and
        // captures what stands between the quotes. The pattern needs the two attributes in this
        // order with a single space between them.
        const QRegularExpression button(QStringLiteral("id=\"%1\" href=\"([^\"]+)\"").arg(choice_));
        const auto match = button.match(page);
        if (!match.hasMatch())
            return;
        // In HTML the ampersand of a query is written as an entity, which has to be turned back
        // before the address is requested.
        const QString href = match.captured(1).replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        // The button's address may be relative, so it is resolved against the launch page; the
        // answer's Location header is the application link.
        QByteArray location;
        get(launch.resolved(QUrl(href)), &location);
        callback = QUrl(QString::fromUtf8(location));
        NativeConnectionAuth::deliverCallback(*callback);
    }

    // Id of the button to press on the sign-in page; the tests use "allow" and "deny".
    QString choice_;
    QNetworkAccessManager manager_;
};

// The shown button or check box of a page with this text or accessible name, as the user finds it.
QAbstractButton* shownButton(const QWidget& page, const QString& name)
{
    // The first match wins. isVisible() also requires the page itself to be on show, so call
    // show() before searching.
    for (QAbstractButton* b : page.findChildren<QAbstractButton*>())
        if (b->isVisible() && (b->text() == name || b->accessibleName() == name))
            return b;
    return nullptr;
}

// The whole text has to match: "Connected" on a service's page is not found by a search for
// "Connected." with its full stop.
bool showsText(const QWidget& page, const QString& text)
{
    for (const QLabel* l : page.findChildren<QLabel*>())
        if (l->isVisible() && l->text() == text)
            return true;
    return false;
}

// Gathers what the page shows, for the message of a failed wait. A label is followed by a bar and
// a button stands in brackets, as in: Monday | [Connect Monday (off)].
std::string shownTexts(const QWidget& page)
{
    std::string all;
    for (const QLabel* l : page.findChildren<QLabel*>())
        if (l->isVisible())
            all += l->text().toStdString() + " | ";
    for (const QAbstractButton* b : page.findChildren<QAbstractButton*>())
        if (b->isVisible())
            all += "[" + b->text().toStdString() + (b->isEnabled() ? "" : " (off)") + "] ";
    return all;
}

// Presses a control as the pointer would, once it is there and enabled.
bool press(const QWidget& page, const QString& name)
{
    // Found anew on each poll, because a rebuild may replace the button between two checks. An
    // empty rect means the control has no place yet, so a click on its centre would prove nothing.
    // After ten seconds the function gives up and returns false.
    QAbstractButton* button = nullptr;
    // A page that is laid out anew places its controls on the next turn.
    if (!waitUntil(
            [&] { return (button = shownButton(page, name)) && button->isEnabled() && !button->rect().isEmpty(); },
            10000))
        return false;
    // Clicked with no event processing in between, so the button is still the one that met the
    // conditions.
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    return true;
}

// Awaits a sign-in in a coroutine of its own and stores the result, so a test can keep several
// sign-ins open and see which has ended. A QCoro task starts at once and runs on when its handle
// is dropped, so callers ignore the returned task. The target has to outlive the sign-in, as the
// result is written through the pointer.
QCoro::Task<> statusInto(QCoro::Task<QString> signIn, std::optional<QString>* status)
{
    *status = co_await std::move(signIn);
}

// Holds what a page asks of its surroundings: who is signed in and whether the mini app is on
// show. Pages read both fields through lambdas each time they need them, so a change made during a
// request is seen when the answer arrives.
class ConnectionPage : public ConnectionsFixture {
protected:
    void SetUp() override
    {
        ConnectionsFixture::SetUp();
        // Copied once the base has been set up. Tests assign another value for a change of
        // account, or reset it for signing out.
        current = token;
        // The sink is static and captures this, so TearDown has to remove it before the fixture is
        // gone.
        ConnectionDiagnostics::setLineSink([this](const QString& line) { lines << line; });
    }
    void TearDown() override
    {
        ConnectionDiagnostics::setLineSink({});
        ConnectionsFixture::TearDown();
    }

    // Each call makes a new page on the shared store, so pages see the same connections but keep
    // their own selection, message and running sign-in.
    std::unique_ptr<ConnectionDetailStore> page(const char* id)
    {
        ConnectionPageServices services{store.get(), [this] { return current; }, [this] { return presented; }};
        return std::make_unique<ConnectionDetailStore>(serviceNamed(id), services, true);
    }

    std::optional<QString> current;
    bool presented = true;
    QStringList lines;
};

TEST_F(ConnectionPage, ConnectsGoogleCalendarThroughTheBrowserAndTheCallback)
{
    TestBrowser browser;
    auto calendar = page("calendar");
    EXPECT_FALSE(calendar->visitOutcome()) << "still loading";
    runTask(store->refresh(token));
    runTask(calendar->loadConnection());
    EXPECT_EQ(calendar->selected(), (std::set<QString>{QStringLiteral("calendar")}))
        << "the page's own service is chosen";
    EXPECT_EQ(calendar->visitOutcome(), MiniAppLoadVisit::Outcome::accessRequired);
    EXPECT_EQ(calendar->title(), QStringLiteral("Google"));
    EXPECT_EQ(calendar->accessOptions().size(), 8u);
    // Calendar is already selected, so this adds a second service to the same sign-in; the page
    // text checked below names both.
    calendar->toggle(QStringLiteral("gmail"));

    calendar->connectPlain();
    // Busy is set before connectPlain() returns, so the guard already holds for the second press
    // on the next line.
    EXPECT_TRUE(calendar->busy());
    calendar->connectPlain(); // ignored while busy
    ASSERT_TRUE(waitUntil([&] { return !calendar->busy(); }));
    EXPECT_EQ(calendar->message(), QStringLiteral("Connected."));
    EXPECT_FALSE(calendar->error());
    EXPECT_TRUE(calendar->selected().empty());
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_TRUE(browser.pages.value(0).contains(QStringLiteral("Access asked for: calendar, gmail")));
    // A single authorize request proves that the second press was dropped and not queued.
    EXPECT_EQ(requestsTo("POST", "/api/v1/connections/google/authorize").size(), 1);
    EXPECT_TRUE(calendar->granted(QStringLiteral("calendar")) && calendar->granted(QStringLiteral("gmail")));
    EXPECT_EQ(store->connectorStatuses().at(QStringLiteral("calendar")), QStringLiteral("connected"));
    // The result reaches beyond the page: the shared store lists the service for the launcher as
    // well.
    const auto& launcher = store->launcherConnectorIDs();
    EXPECT_NE(std::find(launcher.begin(), launcher.end(), QStringLiteral("calendar")), launcher.end());
    EXPECT_TRUE(lines.isEmpty()) << "only Link sign-ins leave a trail";

    // Disconnecting asks first, and never while the mini app is hidden.
    presented = false;
    calendar->requestDisconnect();
    EXPECT_FALSE(calendar->confirming());
    presented = true;
    // The same call again, now with the mini app on show, proves that nothing but the hidden state
    // stopped the first one.
    calendar->requestDisconnect();
    EXPECT_TRUE(calendar->confirming());
    calendar->confirmDisconnect();
    ASSERT_TRUE(waitUntil([&] { return !calendar->busy(); }));
    // The request names the provider and not the service, so it is the Google connection as a
    // whole that is deleted.
    EXPECT_EQ(requestsTo("DELETE", "/api/v1/connections/google").size(), 1);
    EXPECT_EQ(calendar->connection()->status, QStringLiteral("disconnected"));
    EXPECT_FALSE(calendar->showsDisconnect());
}

// A refresh that failed says so until one succeeds; the connection read before stays shown.
TEST_F(ConnectionPage, AFailedRefreshShowsItsErrorUntilARefreshSucceeds)
{
    auto calendar = page("calendar");
    runTask(store->refresh(token));
    runTask(calendar->loadConnection());
    ASSERT_TRUE(calendar->connection());
    EXPECT_FALSE(calendar->error());

    // The scripted failure is used up by one request: the load after it succeeds with no further
    // set-up.
    server->script("GET", QStringLiteral("/api/v1/connections/google"), standin::Scripted{.status = 500});
    runTask(calendar->loadConnection());
    EXPECT_EQ(calendar->error(), QString::fromUtf8(ConnectionDetailStore::loadFailedText));
    EXPECT_TRUE(calendar->connection()) << "the connection read before stays";

    runTask(calendar->loadConnection());
    EXPECT_FALSE(calendar->error()) << "a refresh that succeeds ends the failure it followed";
    EXPECT_TRUE(calendar->connection());
}

// Three sign-ins that must not be reported as a success: refused by the user, answered for another
// provider, and sent to a foreign address. Each block has its own browser, whose destructor
// removes the handler before the next block installs one.
TEST_F(ConnectionPage, DeniedAndForeignCallbacksAndAddressesNeverConnect)
{
    runTask(store->refresh(token));
    auto notion = page("notion");
    {
        TestBrowser denying(QStringLiteral("deny"));
        notion->connectPlain();
        ASSERT_TRUE(waitUntil([&] { return !notion->busy(); }));
        // A refusal by the user appears as a message, whereas the two cases below end in an error.
        EXPECT_EQ(notion->message(), QStringLiteral("Sign-in canceled. You can try again."));
    }
    {
        TestBrowser browser;
        // The page waits for an answer about notion and gets a link that names github.
        module().callbackProvider = QStringLiteral("github");
        notion->connectPlain();
        ASSERT_TRUE(waitUntil([&] { return !notion->busy(); }));
        EXPECT_EQ(notion->error(), QString::fromUtf8(ConnectionDetailStore::operationFailedText));
        EXPECT_FALSE(notion->message());
        EXPECT_EQ(store->summary(QStringLiteral("notion"))->status, QStringLiteral("connected"))
            << "the backend connected; the page reads the refreshed state, not the forged callback";
        // Taken back so that the outcome of the third block depends on the foreign address alone.
        module().callbackProvider.reset();
    }
    {
        TestBrowser browser;
        // Here the launch address itself has an origin other than the backend's, so the sign-in
        // ends before the browser is asked to open anything.
        module().launchOrigin = QStringLiteral("https://elsewhere.test");
        auto github = page("github");
        github->connectPlain();
        ASSERT_TRUE(waitUntil([&] { return !github->busy(); }));
        EXPECT_EQ(github->error(), QString::fromUtf8(ConnectionDetailStore::operationFailedText));
        EXPECT_TRUE(browser.opened.isEmpty()) << "an address off the backend is never opened";
    }
}

TEST_F(ConnectionPage, CancelEndsTheSignInAndALateCallbackIsIgnored)
{
    runTask(store->refresh(token));
    TestBrowser browser;
    browser.follows = false;
    auto link = page("link");
    link->connectPlain();
    // Waits until a callback is expected; cancelling sooner would leave the browser events out of
    // the trail checked below.
    ASSERT_TRUE(waitUntil([&] { return link->auth().pending(); }));
    const auto attempt = link->diagnosticAttemptID();
    ASSERT_TRUE(attempt);
    link->cancelOperation();
    EXPECT_FALSE(link->busy());
    EXPECT_FALSE(link->auth().pending());
    // Provider and status would both be accepted if the link had come in time. The page must not
    // change, but the trail still has to record the arrival.
    NativeConnectionAuth::deliverCallback(
        QUrl(QStringLiteral("tessaryhq://connections?provider=link&status=connected")));
    QCoreApplication::processEvents();
    EXPECT_FALSE(link->message());
    EXPECT_FALSE(link->error());

    QStringList events;
    for (const QString& line : lines) {
        // The backend's attempt id replaces the local one from its answer on.
        if (!events.isEmpty()) {
            EXPECT_TRUE(line.contains(uuidLower(*attempt))) << line.toStdString();
        }
        // The event is the second field of a line, as section() counts the fields between spaces
        // from 0.
        events << line.section(u' ', 1, 1);
    }
    EXPECT_EQ(events, (QStringList{"event=authorize_requested", "event=authorize_received",
                                   "event=browser_start_requested", "event=browser_started", "event=operation_canceled",
                                   "event=app_canceled", "event=late_callback_ignored"}));
    const auto body = QJsonDocument::fromJson(requestsTo("POST", "/link/connection/authorize").last().body).object();
    EXPECT_EQ(body.value("payment_access"), true) << "a first Link connection asks for payment access";
    EXPECT_EQ(body.value("financial_insights"), false);
}

TEST_F(ConnectionPage, SigningOutDuringASignInLeavesNothingBehind)
{
    runTask(store->refresh(token));
    TestBrowser browser;
    browser.follows = false;
    auto notion = page("notion");
    notion->connectPlain();
    ASSERT_TRUE(waitUntil([&] { return notion->auth().pending(); }));
    // The account goes first and the cancel follows, so the sign-in is wound up with nobody signed
    // in.
    current.reset();
    notion->cancelOperation(); // what the page does on a token change
    ASSERT_TRUE(waitUntil([&] { return !notion->auth().pending(); }));
    // Gives late continuations a turn, so that a message set after the cancel would still be
    // caught by the checks below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(notion->busy());
    EXPECT_FALSE(notion->message() || notion->error());

    // A second sign-in on the same object ends the first as canceled.
    NativeConnectionAuth auth;
    const QUrl launch = baseUrl.resolved(QUrl(QStringLiteral("/api/v1/connections/native/launch")));
    // The first task is held and not awaited, so the second call finds it pending. Awaiting it
    // here would not end, since it is the second call that resolves it.
    auto first = auth.signIn(launch, QStringLiteral("notion"));
    auto second = auth.signIn(launch, QStringLiteral("notion"));
    EXPECT_EQ(runTask(std::move(first)), QStringLiteral("canceled"));
    // Only the second sign-in is left to receive this, and the status in the link comes back as
    // its result unchanged.
    NativeConnectionAuth::deliverCallback(
        QUrl(QStringLiteral("tessaryhq://connections?provider=notion&status=failed")));
    EXPECT_EQ(runTask(std::move(second)), QStringLiteral("failed"));
}

TEST_F(ConnectionPage, ACallbackResolvesOnlyTheNewestSignInAndADestroyedOneEndsCanceled)
{
    TestBrowser browser;
    browser.follows = false;
    const QUrl launch = baseUrl.resolved(QUrl(QStringLiteral("/api/v1/connections/native/launch")));
    // Two separate objects wait here, unlike the single one used twice in the test above. Both ask
    // for the same provider, so only the order in which they started can decide who gets the
    // callback.
    NativeConnectionAuth older;
    auto newer = std::make_unique<NativeConnectionAuth>();
    std::optional<QString> olderStatus;
    std::optional<QString> newerStatus;
    statusInto(older.signIn(launch, QStringLiteral("notion")), &olderStatus);
    statusInto(newer->signIn(launch, QStringLiteral("notion")), &newerStatus);

    NativeConnectionAuth::deliverCallback(
        QUrl(QStringLiteral("tessaryhq://connections?provider=notion&status=connected")));
    ASSERT_TRUE(waitUntil([&] { return newerStatus.has_value(); }));
    EXPECT_EQ(newerStatus, QStringLiteral("connected"));
    // One more turn of the event loop, so a result wrongly given to the older sign-in would have
    // arrived before it is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(olderStatus) << "the older sign-in still waits";
    EXPECT_TRUE(older.pending());

    // The page that owns a waiting sign-in goes away: its caller is still told.
    auto doomed = std::make_unique<NativeConnectionAuth>();
    // Lives outside the object about to be destroyed, because the coroutine writes to it after
    // that object is gone.
    std::optional<QString> doomedStatus;
    statusInto(doomed->signIn(launch, QStringLiteral("notion")), &doomedStatus);
    // The destructor has to resolve the waiting task; otherwise its coroutine would never resume
    // and the wait below would run out.
    doomed.reset();
    ASSERT_TRUE(waitUntil([&] { return doomedStatus.has_value(); }));
    EXPECT_EQ(doomedStatus, QStringLiteral("canceled"));

    // Neither the newer callback nor the destroyed object has touched this sign-in, so it still
    // needs a cancel of its own.
    older.cancel();
    ASSERT_TRUE(waitUntil([&] { return olderStatus.has_value(); }));
    EXPECT_EQ(olderStatus, QStringLiteral("canceled"));
}

// The browser opens only for the account and the page that asked: an authorize answer that comes
// back after the account changed, or after the page was hidden or closed, opens nothing.
TEST_F(ConnectionPage, ALateAuthorizeAnswerOpensNoBrowser)
{
    runTask(store->refresh(token));
    const CustomMCPConnection docs =
        runTask(custom->create(QStringLiteral("https://docs.example/mcp"), QStringLiteral("Docs"), token));
    // Makes the server just created known to the store that the custom server page is given.
    runTask(store->customMCP().refresh(token));
    TestBrowser browser;
    browser.follows = false;
    // What happens between the authorize request and its answer.
    enum class Meanwhile { accountChanges, pageHidden, pageClosed };
    // The answer is held back this long, which leaves time to change the account or the page while
    // the request is under way.
    constexpr int delayMs = 250;
    for (const Meanwhile meanwhile : {Meanwhile::accountChanges, Meanwhile::pageHidden, Meanwhile::pageClosed}) {
        // Three events on two kinds of page make six runs. Account, visibility and opened
        // addresses are shared between them, so they are reset at the top of each.
        for (const bool customServer : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "meanwhile " << int(meanwhile) << (customServer ? ", custom server" : ", Notion"));
            current = token;
            presented = true;
            browser.opened.clear();
            // A run sets only one of these two, and closing the page clears that one too, so the
            // checks below test each pointer before using it.
            std::unique_ptr<ConnectionDetailStore> notion;
            std::unique_ptr<NativeCustomMCPModel> mcp;
            QString path;
            if (customServer) {
                CustomMCPScreenServices services{
                    &store->customMCP(), [this] { return current; }, [this] { return presented; }, {}};
                mcp = std::make_unique<NativeCustomMCPModel>(docs.id, false, services);
                // Awaited before the request count is taken, so nothing it sends can be mistaken
                // for the request that signIn() makes.
                runTask(mcp->autoSignIn());
                path = QStringLiteral("/api/v1/custom-mcp/") + customMCPPathID(docs.id) + QStringLiteral("/authorize");
            } else {
                notion = page("notion");
                path = QStringLiteral("/api/v1/connections/notion/authorize");
            }
            server->script("POST", path, standin::Scripted{.delayMs = delayMs});
            // Requests of earlier runs stay in the log, so the wait looks for growth and not for a
            // first request.
            const auto asked = requestsTo("POST", path.toLatin1()).size();
            if (mcp)
                mcp->signIn();
            else
                notion->connectPlain();
            // The change has to come after the request has left. Made earlier, it could keep the
            // request from being sent, and a late answer would never be tested.
            ASSERT_TRUE(waitUntil([&] { return requestsTo("POST", path.toLatin1()).size() > asked; }));
            QElapsedTimer sinceAsked;
            sinceAsked.start();
            switch (meanwhile) {
            case Meanwhile::accountChanges: current = QStringLiteral("another-account"); break;
            case Meanwhile::pageHidden: presented = false; break;
            case Meanwhile::pageClosed:
                notion.reset();
                mcp.reset();
                break;
            }
            // The answer has come and gone once the page is idle again (a page left to another account
            // stays busy until its screen resets it), or, for a closed page, after its delay.
            EXPECT_TRUE(waitUntil(
                [&] {
                    // After a change of account idle is taken as given, so there the elapsed time
                    // alone ends the wait.
                    const bool idle = meanwhile == Meanwhile::accountChanges
                                      || ((!notion || !notion->busy()) && (!mcp || !mcp->busy()));
                    // The clock starts once the request has been seen, so passing 250 + 150 = 400
                    // ms leaves some 150 ms after the answer was due for a browser to be opened by
                    // mistake.
                    return idle && sinceAsked.elapsed() > delayMs + 150;
                },
                10000));
            EXPECT_TRUE(browser.opened.isEmpty());
            EXPECT_FALSE(notion && notion->auth().pending());
        }
    }
}

// Each kind of connect page, drawn offscreen and pressed through its own widgets while it rebuilds
// around a running sign-in: several services with check boxes, one service, a custom server.
// A connection page in its sheet over a short window: inside the window over the dimmed window, "Done" at
// the bar's leading edge, and the page's own button under the bar.
TEST_F(ConnectionPage, ItsSheetOpensInsideAShortWindowWithDoneInTheBar)
{
    runTask(store->refresh(token));
    ShortWindow window;
    ConnectionSheet sheet(QStringLiteral("Monday"), window.over());
    // release() gives up ownership, so from here on the store belongs to the page that detail()
    // builds.
    sheet.setPage(ConnectionScreens::detail(page("monday").release(), &sheet));
    sheet.show();
    // Lets the layout run before positions are compared.
    QCoreApplication::processEvents();
    expectOnePresentation(sheet, window, QStringLiteral("Done"));
    const QAbstractButton* connect = shownButton(*sheet.page(), QStringLiteral("Connect Monday"));
    ASSERT_TRUE(connect);
    // The button's top is mapped into the sheet, and the height of "Done" serves as the measure of
    // the bar.
    EXPECT_GT(connect->mapTo(&sheet, QPoint()).y(), sheetButton(sheet, QStringLiteral("Done"))->height())
        << "below the bar";
}

// The way into a connected app stands under what it follows ("Connected", or the service's row), at the
// page's leading edge as they do, not alone at the far end of an empty row.
TEST_F(ConnectionPage, OpeningTheAppStandsUnderWhatItFollows)
{
    module().setConnection(user, QStringLiteral("monday"), {{"status", "connected"}});
    module().setConnection(user, QStringLiteral("google"),
                           {{"status", "connected"}, {"capabilities", QJsonArray{QStringLiteral("gmail")}}});
    runTask(store->refresh(token));
    // A row holds the page, its action and the label the action has to stand under. The page and
    // the app it opens can differ: the Calendar page offers Gmail, because gmail is the one
    // capability granted on the shared Google connection.
    const struct {
        const char* page;
        const char* action;
        const char* follows;
    } cases[] = {{"monday", "Open Monday", "Connected"}, {"calendar", "Open Gmail", "Gmail"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        const std::unique_ptr<ConnectionDetailView> view(ConnectionScreens::detail(page(c.page).release()));
        view->resize(960, 720);
        view->show();
        QAbstractButton* action = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (action = shownButton(*view, QString::fromLatin1(c.action))); }))
            << shownTexts(*view);
        QCoreApplication::processEvents();
        const QLabel* follows = nullptr;
        // There is no break, so if the text is shown more than once the last label found is the
        // one measured.
        for (const QLabel* label : view->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == QString::fromLatin1(c.follows))
                follows = label;
        ASSERT_TRUE(follows);
        const QRect at(action->mapTo(view.get(), QPoint()), action->size());
        const QRect label(follows->mapTo(view.get(), QPoint()), follows->size());
        // Allows a small indent but not a button at the far end: with a label from 40 to 120, an
        // action starting at 48 passes and one starting at 800 fails.
        EXPECT_LT(at.left(), label.right()) << "at the leading edge, " << at.left() << " against " << label.left();
        EXPECT_GE(at.top(), label.bottom()) << "under it";
    }
}

TEST_F(ConnectionPage, EveryKindOfConnectPageTakesItsPressesWhileASignInRuns)
{
    runTask(store->refresh(token));
    {
        // This browser follows the address, so the sign-in runs to its end; the one in the next
        // block does not, which holds the page in the middle of a sign-in.
        TestBrowser browser;
        const std::unique_ptr<ConnectionDetailView> googlePage(ConnectionScreens::detail(page("calendar").release()));
        ConnectionDetailView& google = *googlePage;
        google.resize(960, 720);
        google.show();
        ASSERT_TRUE(press(google, QStringLiteral("Add Gmail")));
        // The model has to have taken the tick before the next press, so that "Select all" acts on
        // the new selection.
        ASSERT_TRUE(waitUntil([&] { return google.model().selected().contains(QStringLiteral("gmail")); }));
        ASSERT_TRUE(press(google, QStringLiteral("Select all")));
        ASSERT_TRUE(press(google, QStringLiteral("Continue with Google")));
        ASSERT_TRUE(waitUntil([&] { return showsText(google, QStringLiteral("Connected.")); }, 10000))
            << shownTexts(google);
        // Searched for again after the sign-in: the control with this name has to be on show
        // still, and to be a check box.
        EXPECT_TRUE(qobject_cast<QCheckBox*>(shownButton(google, QStringLiteral("Add Gmail"))));
        EXPECT_EQ(browser.opened.size(), 1);
        // The grant gets a wait of its own and is not assumed to be there the moment the message
        // appears.
        EXPECT_TRUE(waitUntil([&] { return google.model().granted(QStringLiteral("gmail")); }, 10000));
    }
    {
        TestBrowser browser;
        browser.follows = false;
        const std::unique_ptr<ConnectionDetailView> mondayPage(ConnectionScreens::detail(page("monday").release()));
        ConnectionDetailView& monday = *mondayPage;
        monday.resize(960, 720);
        monday.show();
        ASSERT_TRUE(press(monday, QStringLiteral("Connect Monday")));
        ASSERT_TRUE(waitUntil([&] { return monday.model().auth().pending(); }, 10000)) << shownTexts(monday);
        // The button stays on show but disabled. press() would not click it in this state either,
        // as it waits for an enabled control.
        EXPECT_FALSE(shownButton(monday, QStringLiteral("Connect Monday"))->isEnabled()) << "waits while signing in";
        ASSERT_TRUE(press(monday, QStringLiteral("Cancel")));
        ASSERT_TRUE(
            waitUntil([&] { return showsText(monday, QStringLiteral("Sign-in canceled. You can try again.")); }));
        // Cancelling has to hand the page back ready for another attempt, not merely show the
        // message.
        EXPECT_TRUE(
            waitUntil([&] { return shownButton(monday, QStringLiteral("Connect Monday"))->isEnabled(); }, 10000));
    }
    {
        TestBrowser browser;
        // The store is not refreshed after this, so it is the page that has to bring it up to
        // date; the last check reads the status from the store.
        const CustomMCPConnection added =
            runTask(custom->create(QStringLiteral("https://docs.example/mcp"), QStringLiteral("Docs"), token));
        CustomMCPScreenServices services{
            &store->customMCP(), [this] { return current; }, [this] { return presented; }, {}};
        NativeCustomMCPView docs(new NativeCustomMCPModel(added.id, false, services));
        docs.resize(960, 720);
        docs.show();
        ASSERT_TRUE(press(docs, QStringLiteral("Sign in")));
        // This action is taken as the sign that the sign-in has finished and the page has been
        // rebuilt.
        ASSERT_TRUE(waitUntil([&] { return shownButton(docs, QStringLiteral("Use in chat")) != nullptr; }));
        EXPECT_EQ(browser.opened.size(), 1);
        // front() is the server created above, as this test adds no other.
        EXPECT_EQ(store->customMCP().connections().front().status, QStringLiteral("connected"));
    }
}

} // namespace
} // namespace tessary::test
