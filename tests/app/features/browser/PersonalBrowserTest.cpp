#include "Tessary/api/PersonalBrowserAPI.h"
#include "Tessary/features/browser/PersonalBrowserScreen.h"
#include "Tessary/features/browser/PersonalBrowserStore.h"
#include "Tessary/features/browser/ui/NativePersonalBrowserView.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "tests/app/api/APIClientFixture.h"
#include "tests/app/features/AppStateForTests.h"

#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/BrowserModule.h"

#include <QLineEdit>
#include <QPushButton>

namespace tessary::test {
namespace {

class PersonalBrowserTest : public APIClientFixture {
protected:
    void SetUp() override
    {
        APIClientFixture::SetUp();
        token = server->accounts().signIn(QStringLiteral("+15550198"));
        app = std::make_unique<AppStateForTests>(token);
        browsers = std::make_unique<PersonalBrowserAPI>(*client);
        // The token is fetched through the lambda when needed, not copied, so a later setToken on
        // the application state reaches the store.
        model = std::make_unique<PersonalBrowserStore>(*browsers, [this] { return app->get()->token(); });
    }
    void TearDown() override
    {
        // The store goes first because its token lambda reaches into app.
        model.reset();
        app.reset();
        APIClientFixture::TearDown();
    }
    QString token;
    std::unique_ptr<AppStateForTests> app;
    std::unique_ptr<PersonalBrowserAPI> browsers;
    std::unique_ptr<PersonalBrowserStore> model;
};

TEST_F(PersonalBrowserTest, OpeningAWebsitePresentsTheSharedBrowser)
{
    // The account has no browser yet: the lookup must ask for an existing one only, and leave
    // existing() empty.
    runTask(model->loadExisting());
    EXPECT_EQ(lastRequest().body, QByteArray(R"({"existing_only":true})"));
    EXPECT_FALSE(model->existing());

    model->setAddress(QStringLiteral("  example.com/page \n"));
    EXPECT_TRUE(model->canOpen());
    // The task already runs up to its first wait when called, so busy() and the title can be
    // checked before runTask finishes it.
    auto opening = model->open();
    EXPECT_TRUE(model->busy());
    EXPECT_EQ(model->openTitle(), QStringLiteral("Opening\u2026"));
    EXPECT_FALSE(model->canOpen());
    runTask(std::move(opening));
    EXPECT_EQ(lastRequest().body, QByteArray(R"({"existing_only":false,"url":"https://example.com/page"})"));
    ASSERT_TRUE(model->existing());
    // existing() is the browser the account has, destination() the one being presented; a
    // successful open sets both.
    EXPECT_EQ(model->destination(), model->existing());
    EXPECT_FALSE(model->busy());
    EXPECT_FALSE(model->navigationWarning());

    // Dismissing first clears destination(), so the check below can only pass through the new
    // open.
    model->dismissDestination();
    model->setAddress(QStringLiteral("unreachable.invalid"));
    runTask(model->open());
    // A website that fails to load is a warning, not a failed open: the browser itself was still
    // obtained.
    EXPECT_TRUE(model->navigationWarning());
    EXPECT_TRUE(model->destination()) << "the sheet shows even when the website did not load";

    model->dismissDestination();
    // With presented answering false, the open still completes and updates existing(), but leaves
    // destination() empty.
    model->presented = [] { return false; };
    model->setAddress(QStringLiteral("example.org"));
    runTask(model->open());
    EXPECT_FALSE(model->destination()) << "a hidden mini app presents no sheet";
    EXPECT_TRUE(model->existing());
}

TEST_F(PersonalBrowserTest, RepliesWithoutAValidBrowserAreFailures)
{
    const QString path = QStringLiteral("/api/v1/browsers/open");
    // Each reply has status 200 but no usable id: missing, null, or text that is not a UUID. All
    // three must end as the same open failure.
    for (const char* body : {R"({})", R"({"browser_id":null})", R"({"browser_id":"../../admin"})"}) {
        model->setAddress(QStringLiteral("example.com"));
        // A scripted reply serves one request, so it is set again for each body.
        server->script("POST", path, standin::Scripted{200, body, {}});
        runTask(model->open());
        EXPECT_EQ(model->error(), QString::fromUtf8(PersonalBrowserStore::openFailure)) << body;
        EXPECT_FALSE(model->destination()) << body;
        EXPECT_FALSE(model->busy()) << body;
    }
    // With the scripts used up, the server answers by itself: no browser at first, then one from
    // the open, which the next lookup can take away.
    runTask(model->loadExisting());
    ASSERT_FALSE(model->existing());
    model->setAddress(QStringLiteral("example.com"));
    runTask(model->open());
    ASSERT_TRUE(model->existing());
    // A lookup answering a browser id that is no UUID removes the button silently.
    server->script("POST", path, standin::Scripted{200, R"({"browser_id":"x"})", {}});
    runTask(model->loadExisting());
    EXPECT_FALSE(model->existing());
}

TEST_F(PersonalBrowserTest, ALookupDuringAnOpenNeverLeavesTheButtonBusy)
{
    const QString path = QStringLiteral("/api/v1/browsers/open");
    standin::Scripted slow;
    // Only the delay is set, so the server's normal answer comes 150 ms late, which leaves time to
    // start a second request.
    slow.delayMs = 150;
    server->script("POST", path, slow);
    model->setAddress(QStringLiteral("example.com"));
    auto opening = model->open();
    // Started while the open is still waiting. If both shared one request identifier, the open's
    // reply would look outdated and busy() would stay true.
    auto lookup = model->loadExisting();
    runTask(std::move(lookup));
    runTask(std::move(opening));
    EXPECT_FALSE(model->busy()) << "the open keeps its own identifier";
    EXPECT_TRUE(model->destination());

    // An open supersedes a lookup still in flight.
    server->script("POST", path, slow);
    auto staleLookup = model->loadExisting();
    model->dismissDestination();
    model->setAddress(QStringLiteral("example.net"));
    runTask(model->open());
    // Read after the open is done, so running the older lookup to its end shows whether its answer
    // overwrites the newer browser.
    const auto existing = model->existing();
    runTask(std::move(staleLookup));
    EXPECT_EQ(model->existing(), existing);
}

TEST_F(PersonalBrowserTest, AnotherAccountClearsTheScreenAndIgnoresTheOpenInFlight)
{
    standin::Scripted slow;
    slow.delayMs = 150;
    server->script("POST", QStringLiteral("/api/v1/browsers/open"), slow);
    model->setAddress(QStringLiteral("example.com"));
    auto opening = model->open();
    // The account changes while the open waits for its delayed reply, which then arrives after
    // resetForAccount() and must bring nothing back.
    app->get()->setToken(server->accounts().signIn(QStringLiteral("+15550199")));
    model->resetForAccount();
    runTask(std::move(opening));
    EXPECT_FALSE(model->busy());
    EXPECT_FALSE(model->destination());
    EXPECT_FALSE(model->existing());
    EXPECT_TRUE(model->address().isEmpty());
    EXPECT_FALSE(model->error());

    // A lookup answered for the previous account leaves the browser as it was.
    model->setAddress(QStringLiteral("example.com"));
    runTask(model->open());
    ASSERT_TRUE(model->existing());
    const auto existing = model->existing();
    // A null id would clear existing() if it were applied, so an unchanged value proves the answer
    // was dropped. The 150 ms delay lets the token change first.
    server->script("POST", QStringLiteral("/api/v1/browsers/open"),
                   standin::Scripted{200, R"({"browser_id":null})", {}, 150});
    auto lookup = model->loadExisting();
    // resetForAccount() is not called this time, so the changed token alone must make the store
    // ignore the answer.
    app->get()->setToken(server->accounts().signIn(QStringLiteral("+15550200")));
    runTask(std::move(lookup));
    EXPECT_EQ(model->existing(), existing);
}

TEST_F(PersonalBrowserTest, TheScreenFollowsItsModelAndPresentsTheSheet)
{
    app->get()->setAssistantPreferences(AssistantPreferences{QStringLiteral("Ada")});
    QStringList presented;
    // The last argument builds the sheet. This one records the browser id it is given and returns
    // a plain widget.
    std::unique_ptr<NativePersonalBrowserView> page(
        PersonalBrowserScreen::page(*browsers, app->get(), [&](QWidget* anchor, const QString& id) -> QWidget* {
            presented << id;
            return new QWidget(anchor);
        }));
    NativePersonalBrowserView& view = *page;
    view.show();
    EXPECT_EQ(
        view.footnoteLabel()->text(),
        QStringLiteral("Shared with Ada. Your website sign-ins stay across chats. Take control to browse or sign in."));
    EXPECT_FALSE(view.openButton()->isEnabled());
    view.addressField()->setText(QStringLiteral("example.com"));
    // setText does not emit textEdited, which Qt keeps for typing by the user, so the signal is
    // emitted by hand.
    view.addressField()->textEdited(QStringLiteral("example.com"));
    EXPECT_TRUE(view.openButton()->isEnabled());
    view.openButton()->click();
    ASSERT_TRUE(processEventsUntil([&] { return !presented.isEmpty(); }));
    EXPECT_TRUE(view.sharedButton()->isVisibleTo(&view));
    // Destroying the sheet widget directly must be noticed by the view, or the store would go on
    // presenting it.
    delete view.sheet();
    EXPECT_FALSE(view.store().destination()) << "closing the sheet clears what is presented";
}

// The page looks up the account's shared browser the first time it shows for an account, not
// each time it shows again; another account is looked up anew.
TEST_F(PersonalBrowserTest, ThePageLooksUpTheBrowserOncePerAccount)
{
    // Matches the whole body, so opens sent to the same endpoint are not counted.
    const auto lookups = [&] {
        int count = 0;
        for (const auto& request : server->requests())
            if (request.target.contains("/browsers/open") && request.body == R"({"existing_only":true})")
                ++count;
        return count;
    };
    std::unique_ptr<NativePersonalBrowserView> page(PersonalBrowserScreen::page(*browsers, app->get(), {}));
    EXPECT_EQ(lookups(), 0) << "nothing is asked before the page shows";
    page->show();
    ASSERT_TRUE(processEventsUntil([&] { return lookups() == 1; }));
    page->hide();
    page->show();
    // The wait is meant to run out: 300 ms pass without a second lookup.
    EXPECT_FALSE(processEventsUntil([&] { return lookups() > 1; }, 300)) << "showing again asks nothing";

    // The page is visible, so the new token alone starts the second lookup.
    app->get()->setToken(server->accounts().signIn(QStringLiteral("+15550199")));
    ASSERT_TRUE(processEventsUntil([&] { return lookups() == 2; }));
    page->hide();
    // The first phone number signs in again, but the page is hidden: the lookup is put off until
    // show() below, where it becomes the third.
    app->get()->setToken(server->accounts().signIn(QStringLiteral("+15550198")));
    EXPECT_FALSE(processEventsUntil([&] { return lookups() > 2; }, 300)) << "a hidden page asks nothing";
    int changes = 0;
    // Connected before the page shows, so the change made by the third answer cannot be missed.
    QObject::connect(&page->store(), &PersonalBrowserStore::changed, [&changes] { ++changes; });
    page->show();
    EXPECT_TRUE(processEventsUntil([&] { return lookups() == 3; }));
    // The answer comes in before the test's client goes.
    EXPECT_TRUE(processEventsUntil([&] { return changes > 0; }));
}

} // namespace
} // namespace tessary::test
