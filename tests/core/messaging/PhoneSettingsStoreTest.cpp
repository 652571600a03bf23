/*
 * Runs the phone settings section and the SMS connection page against scripted answers and a clock
 * that moves only when told to. A test queues answers in a `FakeSMS`, calls the store, lets
 * pending work run with `smsSettle()`, then checks the state and the recorded requests. Token and
 * scene phase reach the stores through callbacks, so assigning the variable is enough to play a
 * sign-out or a move to the background. Settling after each clock step matters, since a poll has
 * to reach its next sleep before time moves on.
 */
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/messaging/PhoneSettingsStore.h"
#include "TessaryCore/messaging/SmsConnectionStore.h"
#include "TessaryCore/messaging/NativeSMSNumberStore.h"
#include "tests/core/messaging/SMSFakes.h"
#include "tests/support/RunTask.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::test;

namespace {

using namespace std::chrono_literals;

AssistantNumber numberSummary(const char* status, std::optional<const char*> readiness = std::nullopt,
                              bool withNumber = true)
{
    // The first member decides whether the section shows at all; the hidden case below builds the
    // same record with false.
    AssistantNumber n{true, QString::fromLatin1(status), std::nullopt, std::nullopt};
    // The same number each time, so two summaries with equal status and readiness compare equal.
    if (withNumber)
        n.number = QStringLiteral("+15550142000");
    if (readiness)
        n.smsReadiness = QString::fromLatin1(*readiness);
    return n;
}

struct PhoneSectionFixture {
    FakeSMS api;
    // Separate from `api`, so requests made by the shared store can be counted apart from those of
    // the section.
    FakeSMS sharedAPI;
    ManualClock clock;
    std::optional<QString> token = QStringLiteral("tok");
    ScenePhase phase = ScenePhase::active;
    NativeSMSNumberStore shared{sharedAPI};
    // Declared last because it takes pointers to the members above and callbacks that capture
    // `this`. It is therefore built after them and destroyed before them, and a copied fixture
    // would still point into the first one.
    PhoneSettingsStore model{{&api, &shared, &clock, [this] { return token; }, [this] { return phase; }}};
};

} // namespace

TEST(PhoneSettingsStore, ConfirmedChangesReloadTheSectionAndTheSharedStore)
{
    struct Case {
        const char* name;
        AssistantNumber before;
        bool release;
        // Serves twice: as the action the section asks to confirm and as the kind of request the
        // fake records.
        QString sent;
        bool postFails;
    };
    const Case cases[] = {
        {"activate", numberSummary("disabled"), false, QStringLiteral("enable"), false},
        {"disable a connected number", numberSummary("connected", "enabled"), false, QStringLiteral("disable"), false},
        {"disable again while pending", numberSummary("disable_pending"), false, QStringLiteral("disable"), false},
        {"release", numberSummary("connected", "enabled"), true, QStringLiteral("release"), false},
        {"a failed activation still reloads", numberSummary("disabled"), false, QStringLiteral("enable"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhoneSectionFixture s;
        // The first answer is for `start()`, the second for the reload after the change.
        s.api.numbers = {c.before, numberSummary("connected", "enabled")};
        // A queued false makes the change request throw.
        s.api.changes = {!c.postFails};
        s.sharedAPI.numbers = {numberSummary("connected", "enabled")};
        s.model.start();
        smsSettle();
        ASSERT_EQ(s.model.summary(), c.before);
        if (c.release) {
            s.model.askRelease();
        } else {
            s.model.askToggle();
        }
        // Asking only prepares an action. `askToggle()` picks the direction from the status:
        // "disabled" gives "enable", while "connected" and "disable_pending" give "disable".
        ASSERT_TRUE(s.model.action());
        EXPECT_EQ(*s.model.action(), c.sent);
        if (c.release) {
            // The confirmation shows the number formatted for reading, whereas the request further
            // down must carry it raw.
            EXPECT_TRUE(s.model.confirmation().message.contains(QStringLiteral("(555) 014-2000")));
        }
        s.model.confirm();
        EXPECT_FALSE(s.model.action());
        smsSettle();
        // The calls are the first load, the change and the reload, in that order. The size is
        // asserted first because the lines below index up to 2.
        ASSERT_GE(s.api.calls.size(), 3u);
        EXPECT_EQ(s.api.calls[1].what, c.sent);
        if (c.release) {
            EXPECT_EQ(s.api.calls[1].text, QStringLiteral("+15550142000")); // the raw number
        }
        EXPECT_EQ(s.api.calls[2].what, QStringLiteral("number"));
        EXPECT_EQ(s.sharedAPI.count(QStringLiteral("number")), 1);
        EXPECT_FALSE(s.model.busy());
        EXPECT_EQ(s.model.summary(), numberSummary("connected", "enabled"));
        // The failure stays after the reload until "Refresh status".
        EXPECT_EQ(s.model.error().has_value(), c.postFails);
    }
}

TEST(PhoneSettingsStore, GuardsAndTheSessionToken)
{
    // A release-pending number can't be enabled; a hidden section loads nothing more.
    PhoneSectionFixture pending;
    pending.api.numbers = {numberSummary("release_pending")};
    pending.model.start();
    smsSettle();
    pending.model.askToggle();
    EXPECT_FALSE(pending.model.action());
    EXPECT_EQ(pending.model.pendingLine(), QStringLiteral("Release is pending. Try Release again to finish."));

    PhoneSectionFixture hidden;
    hidden.api.numbers = {AssistantNumber{false, QStringLiteral("disabled"), std::nullopt, std::nullopt}};
    hidden.model.start();
    smsSettle();
    EXPECT_TRUE(hidden.model.hidden());

    // A token change during the POST leaves the error alone, skips both reloads and clears busy.
    PhoneSectionFixture s;
    s.api.numbers = {numberSummary("disabled")};
    s.model.start();
    smsSettle();
    // Set after the first load has finished, so it is the change request that waits at the gate.
    s.api.hold = true;
    // The request will fail once released. That gives the later check for no error its meaning:
    // the failure arrived, but under another token.
    s.api.changes = {false};
    s.model.askToggle();
    s.model.confirm();
    EXPECT_TRUE(s.model.busy());
    // A second confirm while the chain runs does nothing.
    auto again = s.model.perform(QStringLiteral("enable"));
    // Finishes while the first request is still held, because the busy store turns it away; the
    // count of one "enable" below confirms that nothing was sent.
    runTask(std::move(again));
    s.token = QStringLiteral("other");
    // Affects later requests only. The waiting one has already read the flag and needs `open()` to
    // go on.
    s.api.hold = false;
    s.api.gate.open();
    smsSettle();
    EXPECT_FALSE(s.model.busy());
    EXPECT_FALSE(s.model.error());
    EXPECT_EQ(s.api.count(QStringLiteral("enable")), 1);
    EXPECT_EQ(s.sharedAPI.count(QStringLiteral("number")), 0);

    // Without a token the section sends nothing and shows its placeholder.
    PhoneSectionFixture out;
    // Cleared before `start()`, so even the first load finds no token.
    out.token.reset();
    out.model.start();
    smsSettle();
    EXPECT_TRUE(out.api.calls.empty());
    EXPECT_FALSE(out.model.summary());
}

TEST(PhoneSettingsStore, PollsEveryTenSecondsOnlyWhileActivatingAndActive)
{
    PhoneSectionFixture s;
    // One answer for the load at 0 s and one for each poll that really asks, at 20 s and 30 s; the
    // wake-up at 10 s falls in the background.
    s.api.numbers = {numberSummary("connected", "activating"), numberSummary("connected", "activating"),
                     numberSummary("connected", "enabled")};
    s.model.start();
    smsSettle();
    EXPECT_EQ(s.api.count(QStringLiteral("number")), 1);
    // The one sleeper is the poll, started because readiness is "activating".
    EXPECT_EQ(s.clock.pendingSleepers(), 1);
    s.clock.advance(9999ms);
    smsSettle();
    EXPECT_EQ(s.api.count(QStringLiteral("number")), 1);
    // In the background the poll wakes but asks nothing.
    s.phase = ScenePhase::background;
    // Completes the 10 s exactly: 9999 ms were one too few.
    s.clock.advance(1ms);
    smsSettle();
    EXPECT_EQ(s.api.count(QStringLiteral("number")), 1);
    s.phase = ScenePhase::active;
    // Another full 10 s are needed, since the poll went back to sleep after waking in the
    // background.
    s.clock.advance(10s);
    smsSettle();
    EXPECT_EQ(s.api.count(QStringLiteral("number")), 2);
    s.clock.advance(10s);
    smsSettle();
    EXPECT_EQ(s.api.count(QStringLiteral("number")), 3);
    // Texting is ready: no timer is left.
    EXPECT_EQ(s.clock.pendingSleepers(), 0);
    EXPECT_TRUE(s.model.readinessEnabled());
}

TEST(SmsConnectionStore, PollsTheSharedStoreAndForgetsTheCopyOnANewNumber)
{
    FakeSMS api;
    ManualClock clock;
    std::optional<QString> token = QStringLiteral("tok");
    ScenePhase phase = ScenePhase::active;
    NativeSMSNumberStore store(api);
    // The callbacks capture local variables by reference, so those are declared before the page
    // and outlive it.
    SmsConnectionStore page(
        store, clock, [&] { return token; }, [&] { return phase; });
    // Used in order by `start()`, the reload after activating, and two polls. The first has no
    // number yet, which is why the page offers to activate.
    api.numbers = {numberSummary("disabled", std::nullopt, false), numberSummary("connected", "activating"),
                   numberSummary("connected", "activating"), numberSummary("connected", "enabled")};
    page.start();
    smsSettle();
    EXPECT_EQ(page.slot(), SmsConnectionStore::Slot::activate);
    EXPECT_EQ(clock.pendingSleepers(), 0); // nothing activates, nothing waits
    runTask(page.activate());
    EXPECT_EQ(api.count(QStringLiteral("enable")), 1);
    EXPECT_TRUE(page.showsRefreshTexting());
    smsSettle();
    EXPECT_EQ(clock.pendingSleepers(), 1);
    page.numberCopied();
    clock.advance(10s);
    smsSettle();
    EXPECT_TRUE(page.copied()); // the same number
    clock.advance(10s);
    smsSettle();
    EXPECT_EQ(store.summary()->smsReadiness, QStringLiteral("enabled"));
    EXPECT_EQ(clock.pendingSleepers(), 0);
    EXPECT_TRUE(page.showsManage());
    EXPECT_TRUE(page.openIsPrimary());

    // A sign-out while the poll sleeps ends it without a request.
    api.numbers = {numberSummary("connected", "activating")};
    // Loads through the shared store and not the page, which must then notice the "activating"
    // summary and start its poll again.
    runTask(store.load(QStringLiteral("other")));
    token = QStringLiteral("other");
    smsSettle();
    ASSERT_EQ(clock.pendingSleepers(), 1);
    // The mark is gone although the number's text is the same as before; the summary now belongs
    // to another token.
    EXPECT_FALSE(page.copied());
    // Taken while the poll sleeps, so any request after the sign-out would raise the count.
    const int reads = api.count(QStringLiteral("number"));
    token.reset();
    clock.advance(10s);
    smsSettle();
    EXPECT_EQ(api.count(QStringLiteral("number")), reads);
}
