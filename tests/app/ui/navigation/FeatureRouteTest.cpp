/*
 * Tests how a feature id becomes a screen. FeatureRoute::decide() turns an id and the signed-in
 * flag into a route, FeatureDestinationState tracks the open sheet and the refresh counts, and
 * NativeFeatureDestinationView builds the widget through a factory registered in FeatureScreens.
 * The factories here record the context they are given, and the tests then call its callbacks as a
 * screen would. The registry outlives a single test, so a test that adds a factory has to remove
 * it or put the former one back.
 */
#include "Tessary/ui/navigation/FeatureRoute.h"
#include "Tessary/ui/navigation/NativeFeatureDestinationView.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QUrl>

#include <gtest/gtest.h>

using namespace tessary;
using S = FeatureScreen;

TEST(FeatureRoute, EveryIdOfTheTableReachesItsScreen)
{
    // Several ids can share a screen: three reach contacts and two reach wallet.
    const std::pair<const char*, S> rows[] = {
        {"files", S::files},
        {"passwords", S::vault},
        {"quickbooks", S::quickBooks},
        {"browser", S::personalBrowser},
        {"calls", S::calls},
        {"sms", S::sms},
        {"quibb-calendar", S::quibbCalendar},
        {"email", S::email},
        {"health", S::healthReader},
        {"contacts", S::contacts},
        {"google-contacts", S::contacts},
        {"iphone-contacts", S::contacts},
        {"drive", S::drive},
        {"docs", S::docs},
        {"sheets", S::sheets},
        {"slides", S::slides},
        {"gmail", S::gmail},
        {"calendar", S::calendar},
        {"scheduled", S::scheduled},
        {"tasks", S::googleTasks},
        {"outlook", S::outlook},
        {"wallet", S::wallet},
        {"money", S::wallet},
        {"natural", S::natural},
        {"trips", S::trips},
        {"github", S::github},
        {"linear", S::linear},
        {"monday", S::monday},
        {"notion", S::notion},
        {"todoist", S::todoist},
        {"granola", S::granola},
        {"settings", S::settings},
        {"invites", S::invites},
    };
    // Looked up as signed in, because ids such as "health" give the empty screen without a
    // session.
    for (const auto& [id, screen] : rows)
        EXPECT_EQ(FeatureRoute::decide(QString::fromLatin1(id), true).screen, screen) << id;
}

TEST(FeatureRoute, WhatEachScreenIsGiven)
{
    const auto calls = FeatureRoute::decide("calls", true);
    EXPECT_TRUE(calls.startLive && calls.ask);
    EXPECT_FALSE(FeatureRoute::decide("passwords", true).ask);
    EXPECT_FALSE(FeatureRoute::decide("settings", true).ask);
    EXPECT_TRUE(FeatureRoute::decide("quibb-calendar", true).keyedByToken);
    // Whole routes are compared, so these two ids are full aliases. The contact ids share a screen
    // but differ in initialSource.
    EXPECT_EQ(FeatureRoute::decide("wallet", true), FeatureRoute::decide("money", true));
    EXPECT_TRUE(FeatureRoute::decide("wallet", true).api);
    EXPECT_TRUE(FeatureRoute::decide("todoist", true).api);
    EXPECT_FALSE(FeatureRoute::decide("scheduled", true).allChats);

    EXPECT_EQ(FeatureRoute::decide("contacts", true).initialSource, std::nullopt);
    EXPECT_EQ(FeatureRoute::decide("google-contacts", true).initialSource, NativeContactSource::google);
    EXPECT_EQ(FeatureRoute::decide("iphone-contacts", true).initialSource, NativeContactSource::iphone);
    EXPECT_TRUE(FeatureRoute::decide("docs", true).googleManage);
    EXPECT_TRUE(FeatureRoute::decide("contacts", true).contactManage);
}

TEST(FeatureRoute, SessionRowsAreEmptyWhenSignedOutAndOtherIdsFallBackToTheCatalogue)
{
    for (const char* id : {"health", "contacts", "iphone-contacts", "drive", "slides"})
        EXPECT_EQ(FeatureRoute::decide(QString::fromLatin1(id), false).screen, S::empty) << id;
    EXPECT_EQ(FeatureRoute::decide("gmail", false).screen, S::gmail);

    // Ids are matched with their case: "Gmail" is not the table's "gmail", so it falls through to
    // the connection detail screen and keeps its spelling as connectorID.
    const auto capital = FeatureRoute::decide("Gmail", true);
    EXPECT_EQ(capital.screen, S::connectionDetail);
    EXPECT_EQ(capital.connectorID, QStringLiteral("Gmail"));
}

TEST(FeatureDestinationState, SheetsAndRefreshCounters)
{
    FeatureDestinationState docs("docs");
    // The service comes from the state's own id. Dismissing the sheet clears it and leaves the
    // refresh counter at 1.
    docs.manageGoogle();
    EXPECT_EQ(docs.googleService(), QStringLiteral("docs"));
    docs.dismissGoogleSheet();
    EXPECT_FALSE(docs.googleService());
    EXPECT_EQ(docs.googleRefresh(), 1);

    FeatureDestinationState gmail("gmail");
    gmail.manageGoogle();
    EXPECT_FALSE(gmail.googleService());

    FeatureDestinationState contacts("iphone-contacts");
    contacts.manageContacts(NativeContactSource::iphone);
    EXPECT_EQ(contacts.manageSource(), NativeContactSource::iphone);
    contacts.dismissContactSheet();
    EXPECT_EQ(contacts.contactRefresh(), 1);
    EXPECT_FALSE(contacts.manageSource());
}

TEST(NativeFeatureDestinationView, ShowsRegisteredScreensAndSaysWhenOneIsMissing)
{
    // Read through the lambda at each call, so resetting it further down signs out the views built
    // after that.
    std::optional<QString> token = QStringLiteral("tok");
    QList<QUrl> opened;
    const NativeFeatureDestinationView::Links links{.token = [&] { return token; },
                                                    .handleIncomingURL = [&](const QUrl& u) { opened << u; }};
    // Relies on no factory being registered for gmail at this point. The id is known, so the view
    // says in words that the screen is missing.
    NativeFeatureDestinationView missing("gmail", links);
    EXPECT_FALSE(missing.screenAvailable());
    auto* notice = missing.content()->findChild<QLabel*>();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), QStringLiteral("This screen isn't available yet."));

    FeatureScreenContext seen;
    FeatureScreens::add(S::calls, [&](const FeatureScreenContext& c, QWidget* parent) {
        seen = c;
        return new QWidget(parent);
    });
    NativeFeatureDestinationView calls("calls", links);
    EXPECT_TRUE(calls.screenAvailable());
    ASSERT_TRUE(seen.onStartLive);
    seen.onStartLive();
    EXPECT_EQ(opened, QList<QUrl>{QUrl("tessaryhq://chat/voice")});
    // The factory captures a local variable by reference, so it must not stay registered after
    // this test.
    FeatureScreens::remove(S::calls);

    // Ids with nothing to show get a blank page, which still lets the launch screen go.
    const auto blank = [](const NativeFeatureDestinationView& view) {
        // A blank page still holds a label, with empty text; the text is what tells it from the
        // notice for a missing screen.
        return !view.screenAvailable() && view.content()->findChild<QLabel*>()->text().isEmpty();
    };
    NativeFeatureDestinationView unknown("no-such-app", {.token = links.token});
    EXPECT_TRUE(blank(unknown));

    token.reset();
    NativeFeatureDestinationView health("health", {.token = links.token});
    EXPECT_TRUE(blank(health));
}

TEST(NativeFeatureDestinationView, AGoogleFileScreensManageOpensOneSheetAndItsClosingReloadsTheScreen)
{
    FeatureScreenContext seen;
    // A docs factory may already be registered. It is copied, not just pointed to, because add()
    // replaces the entry before the old one is put back.
    const FeatureScreens::Factory* installed = FeatureScreens::find(S::docs);
    const FeatureScreens::Factory kept = installed ? *installed : FeatureScreens::Factory{};
    FeatureScreens::add(S::docs, [&](const FeatureScreenContext& c, QWidget* parent) {
        seen = c;
        return new QWidget(parent);
    });
    QStringList sheets;
    std::function<void()> close;
    NativeFeatureDestinationView docs("docs", {.token = [] { return std::optional<QString>(QStringLiteral("tok")); },
                                               .manageService =
                                                   [&](const QString& id, QWidget*, std::function<void()> dismissed) {
                                                       sheets << id;
                                                       // Kept so that the test can close the sheet later,
                                                       // as a user would.
                                                       close = std::move(dismissed);
                                                   }});
    QList<qint64> refreshes;
    QObject::connect(&docs, &NativeFeatureDestinationView::externalRefreshChanged,
                     [&](qint64 value) { refreshes << value; });
    ASSERT_TRUE(seen.onGoogleManage);
    seen.onGoogleManage();
    // Dropped, because the docs sheet is still open. Closing it clears the service, so the request
    // after that opens a second sheet.
    seen.onGoogleManage();
    EXPECT_EQ(sheets, QStringList{QStringLiteral("docs")}) << "one sheet at a time";
    ASSERT_TRUE(close);
    close();
    EXPECT_EQ(refreshes, QList<qint64>{1});
    EXPECT_FALSE(docs.state().googleService());
    seen.onGoogleManage();
    EXPECT_EQ(sheets.size(), 2);
    // An empty std::function tests false: nothing was registered before, so the entry is removed
    // instead of being filled with a factory that cannot be called.
    if (kept)
        FeatureScreens::add(S::docs, kept);
    else
        FeatureScreens::remove(S::docs);
}

namespace {

// Every screen the router builds, recorded with what it was given.
struct RecordingScreens : ::testing::Test {
    std::optional<QString> token;
    QList<QuibbHandoff> asked;
    QList<FeatureScreenContext> built;
    // Both lambdas use the fixture's members at the time of the call. A test changes the session
    // by assigning token, and a view that already exists takes notice when tokenChanged() is
    // called.
    NativeFeatureDestinationView::Links links{.token = [this] { return token; },
                                              .returnToChat = [this](const QuibbHandoff& h) { asked << h; }};

    void SetUp() override
    {
        for (S screen : {S::contacts, S::quibbCalendar, S::gmail, S::settings})
            FeatureScreens::add(screen, [this](const FeatureScreenContext& c, QWidget* parent) {
                // Contexts are appended in build order across all views, so last() is the newest
                // screen and the size is the number of builds.
                built << c;
                return new QWidget(parent);
            });
    }
    void TearDown() override
    {
        // The factories capture the fixture, which is destroyed after each test; left in the
        // registry they would hold a dangling pointer.
        for (S screen : {S::contacts, S::quibbCalendar, S::gmail, S::settings})
            FeatureScreens::remove(screen);
    }
};

} // namespace

TEST_F(RecordingScreens, ScreensThatAskGetTheHandBackToTheChat)
{
    token = QStringLiteral("tok");
    NativeFeatureDestinationView gmail("gmail", links);
    ASSERT_EQ(built.size(), 1);
    ASSERT_TRUE(built.last().onAsk);
    const QuibbHandoff handoff{.question = QStringLiteral("Summarise this thread"), .title = QStringLiteral("Thread")};
    built.last().onAsk(handoff);
    EXPECT_EQ(asked, QList<QuibbHandoff>{handoff});

    NativeFeatureDestinationView settings("settings", links);
    // last() is now the context of the settings screen, whose route does not ask, so the callback
    // stays empty.
    EXPECT_FALSE(built.last().onAsk);
}

TEST_F(RecordingScreens, ATokenChangeRebuildsOnlyTheScreensThatDependOnTheSession)
{
    NativeFeatureDestinationView contacts("contacts", links);
    // Without a token the route is the empty screen and no factory runs, which is why one build is
    // expected after signing in.
    EXPECT_FALSE(contacts.screenAvailable());

    // Signing in shows the contacts screen without a new router, and hands it the token.
    token = QStringLiteral("tok");
    contacts.tokenChanged();
    EXPECT_TRUE(contacts.screenAvailable());
    ASSERT_EQ(built.size(), 1);
    EXPECT_EQ(built.last().token, QStringLiteral("tok"));

    // The calendar's identity is the session: another account gets a fresh screen.
    NativeFeatureDestinationView calendar("quibb-calendar", links);
    // A QPointer turns null once its widget is deleted, which shows that the old calendar is
    // really gone.
    QPointer<QWidget> firstCalendar = calendar.content();
    NativeFeatureDestinationView gmail("gmail", links);
    QWidget* mail = gmail.content();
    token = QStringLiteral("other");
    for (NativeFeatureDestinationView* view : {&contacts, &calendar, &gmail})
        view->tokenChanged();
    // No event loop runs here, so a widget dropped with deleteLater() would live on until these
    // events are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(firstCalendar.isNull());
    EXPECT_NE(calendar.content(), nullptr);
    // Gmail keeps its screen whatever the session is, so the same widget must still be in place.
    EXPECT_EQ(gmail.content(), mail);
    const auto builds = [&](const QString& id) {
        QStringList tokens;
        for (const FeatureScreenContext& c : built)
            if (c.id == id)
                tokens << c.token;
        return tokens;
    };
    // Contacts was first built on signing in, with "tok", and again with "other"; its signed-out
    // start left no entry.
    EXPECT_EQ(builds("contacts"), (QStringList{"tok", "other"}));
    EXPECT_EQ(builds("quibb-calendar").size(), 2);
    EXPECT_EQ(builds("gmail").size(), 1);

    // Signing out empties the rows that need a session at once.
    token.reset();
    // The existing view goes back to the empty page within this call, with no event processing in
    // between.
    contacts.tokenChanged();
    EXPECT_FALSE(contacts.screenAvailable());
}
