/*
 * Runs reads and changes of a small store against a client that holds each request until the test
 * answers it, and checks when an answer is applied, shown as an error or dropped as stale. A test
 * starts a load, which runs at once up to its held request, then changes something, answers or
 * fails the request by its index and takes the outcome from the task. Answered requests leave the
 * list, so later ones move down. StoreRead keeps busy and the error, while the store keeps the
 * value and the counters.
 */
#include "TessaryCore/base/StoreRead.h"
#include "tests/support/HeldClient.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessary {
namespace {

// A store whose load is only its call and its apply, as every reading store's is.
class ItemStore : public ChangeNotifier {
public:
    // The common rules are set first and a test's own after them, before any read starts, so a
    // case can switch on one behaviour and keep the account and the failure text.
    ItemStore(HeldClient& client, StoreRead::TokenSource tokens, const std::function<void(StoreRead&)>& rules = {})
        : client_(client)
    {
        read_.account(std::move(tokens)).onFailure(QStringLiteral("Couldn't load."));
        if (rules)
            rules(read_);
    }

    QCoro::Task<StoreRead::Outcome> load(CancellationToken cancel = {})
    {
        auto request = client_.fetch();
        // The text unwritable makes the apply throw before value_ and applied are touched, as a
        // write that fails would.
        co_return co_await read_.run(std::move(request), std::move(cancel), [this](QString& value) {
            if (value == u"unwritable")
                throw std::runtime_error("disk full");
            value_ = value;
            ++applied;
        });
    }
    // A read of two requests: the second goes out only while the read is still wanted.
    QCoro::Task<StoreRead::Outcome> loadInTwo(CancellationToken cancel, CancellationToken* stepsCancel)
    {
        // This lambda is a coroutine, so its captures live in the closure and not in the
        // coroutine's frame: the closure, moved into run(), has to live until the second fetch is
        // made.
        auto steps = [this, stepsCancel](StoreRead::Wanted wanted) -> QCoro::Task<QString> {
            *stepsCancel = wanted.cancel();
            auto first = client_.fetch();
            const QString head = co_await std::move(first);
            // This has to stand before client_ is used again: once the store is freed, client_
            // would be read through a dangling this.
            wanted.orStop();
            auto second = client_.fetch();
            co_return head + co_await std::move(second);
        };
        auto apply = [this](QString& value) {
            value_ = value;
            ++applied;
        };
        co_return co_await read_.run(std::move(steps), std::move(cancel), std::move(apply));
    }
    // A read whose request stops with it, as a transport's does.
    QCoro::Task<StoreRead::Outcome> loadStoppingWithTheRead()
    {
        // The request gets the read's own token, so freeing the store ends the wait without an
        // answer from the test.
        auto steps = [this](StoreRead::Wanted wanted) { return client_.fetch(wanted.cancel()); };
        auto apply = [this](QString& value) { value_ = value; };
        co_return co_await read_.run(std::move(steps), CancellationToken(), std::move(apply));
    }
    // A read of the account's token, as a reader's detail is.
    QCoro::Task<StoreRead::Outcome> loadSignedIn()
    {
        auto request = [this](const QString& token) {
            asked.push_back(token);
            return client_.fetch();
        };
        auto apply = [this](QString& value) { value_ = value; };
        co_return co_await read_.runSignedIn(std::move(request), CancellationToken(), std::move(apply));
    }
    // A read with a failure step of its own: lost access clears what was shown and shows no error.
    QCoro::Task<StoreRead::Outcome> loadKeepingAccess()
    {
        auto request = client_.fetch();
        // The last argument turns a failure into the text to show: no value means no error, and a
        // string takes the place of the one set by onFailure().
        co_return co_await read_.run(
            std::move(request), CancellationToken(), [this](QString& value) { value_ = value; },
            [this](const std::exception_ptr& failure) -> std::optional<QString> {
                if (failureText(failure) == u"revoked") {
                    value_.clear();
                    return std::nullopt;
                }
                return QStringLiteral("Try again.");
            });
    }
    QCoro::Task<StoreRead::Outcome> save()
    {
        auto request = client_.send();
        co_return co_await read_.run(std::move(request), CancellationToken(), [this] { ++saved; });
    }
    // A change under the account: no newer read replaces it.
    QCoro::Task<StoreRead::Outcome> rename()
    {
        auto request = client_.fetch();
        co_return co_await read_.act(
            std::move(request), CancellationToken(), [this](QString& value) { value_ = value; },
            [](const std::exception_ptr&) { return std::optional<QString>(QStringLiteral("Not renamed.")); });
    }
    // The signal comes last, so a listener finds busy ended and the value already empty. The reset
    // also makes the answers still out stale.
    void accountChanged()
    {
        read_.reset();
        value_.clear();
        emit changed();
    }

    const StoreRead& read() const { return read_; }
    const QString& value() const { return value_; }
    int applied = 0;
    int saved = 0;
    std::vector<QString> asked;

private:
    HeldClient& client_;
    StoreRead read_{this};
    QString value_;
};

// Member order matters: store is declared after client and token, so it is destroyed before them.
// The token lambda captures this and reads the token at each call, so a test switches account by
// assigning token, and a Fixture must not be moved.
struct Fixture {
    HeldClient client;
    std::optional<QString> token = QStringLiteral("token-a");
    std::unique_ptr<ItemStore> store;
    int announced = 0;
    explicit Fixture(const std::function<void(StoreRead&)>& rules = {})
        : store(std::make_unique<ItemStore>(
            client, [this] { return token; }, rules))
    {
        QObject::connect(store.get(), &ChangeNotifier::changed, [this] { ++announced; });
    }
};

std::exception_ptr offline()
{
    return std::make_exception_ptr(std::runtime_error("offline"));
}

TEST(StoreRead, AppliesAValueShowsAFailureAndAnnouncesTheStartAndTheEndOnce)
{
    Fixture f;
    auto first = f.store->load();
    EXPECT_TRUE(f.store->read().busy());
    EXPECT_EQ(f.announced, 1);
    // The read resumes inside answer(), so its effects can be checked before the task is run for
    // its outcome.
    f.client.answer(0, QStringLiteral("boards"));
    EXPECT_EQ(f.store->value(), u"boards");
    EXPECT_FALSE(f.store->read().busy());
    EXPECT_EQ(f.announced, 2) << "the apply and the end of busy are one announcement";
    EXPECT_EQ(test::runTask(std::move(first)), StoreRead::Outcome::applied);

    auto second = f.store->load();
    f.client.fail(0, offline());
    EXPECT_EQ(f.store->read().error(), u"Couldn't load.");
    EXPECT_EQ(f.store->value(), u"boards") << "a failed refresh keeps what was read";
    EXPECT_FALSE(f.store->read().busy());
    EXPECT_EQ(test::runTask(std::move(second)), StoreRead::Outcome::failed);

    auto third = f.store->load();
    EXPECT_FALSE(f.store->read().error()) << "a new read clears the error";
    f.client.answer(0, QStringLiteral("unwritable"));
    EXPECT_EQ(f.store->read().error(), u"Couldn't load.") << "an apply that throws fails the read";
    EXPECT_FALSE(f.store->read().busy());
    EXPECT_EQ(test::runTask(std::move(third)), StoreRead::Outcome::failed);

    auto saving = f.store->save();
    f.client.confirm(0);
    EXPECT_EQ(f.store->saved, 1);
    EXPECT_EQ(test::runTask(std::move(saving)), StoreRead::Outcome::applied);
}

TEST(StoreRead, AReadOfTheAccountsTokenAsksNothingSignedOut)
{
    Fixture f;
    auto reading = f.store->loadSignedIn();
    f.client.answer(0, QStringLiteral("detail"));
    EXPECT_EQ(test::runTask(std::move(reading)), StoreRead::Outcome::applied);
    EXPECT_EQ(f.store->asked, std::vector<QString>{QStringLiteral("token-a")});
    f.token.reset();
    // A signed-out read must not even announce a start, so the count is taken before it and
    // compared after.
    const int announced = f.announced;
    EXPECT_EQ(test::runTask(f.store->loadSignedIn()), StoreRead::Outcome::stale);
    EXPECT_EQ(f.client.pending(), 0);
    EXPECT_EQ(f.announced, announced);
    EXPECT_FALSE(f.store->read().busy());
}

TEST(StoreRead, ARunsOwnFailureStepDecidesWhatShows)
{
    Fixture f;
    auto loading = f.store->loadKeepingAccess();
    f.client.answer(0, QStringLiteral("page"));
    // This read fails with revoked, so the step clears page and gives no text. The next one fails
    // with offline and shows the step's own text instead of the store's common one.
    auto revoked = f.store->loadKeepingAccess();
    f.client.fail(0, std::make_exception_ptr(std::runtime_error("revoked")));
    EXPECT_TRUE(f.store->value().isEmpty());
    EXPECT_FALSE(f.store->read().error());
    auto failing = f.store->loadKeepingAccess();
    f.client.fail(0, offline());
    EXPECT_EQ(f.store->read().error(), u"Try again.");
}

// The ways an answer stops being wanted while its call is out.
struct StaleCase {
    const char* name;
    std::function<void(Fixture&, CancellationToken&)> whileWaiting;
    bool ownerGone = false;
    // Whether the store is still busy after the stale answer: only a newer read keeps it busy.
    bool stillBusy = false;
    // Whether the token the steps of the read were given fires: another account is seen only by asking.
    bool stopsTheRequests = true;
};

// GoogleTest finds this by argument-dependent lookup and prints the name; without it, the bytes of
// the struct would be printed.
void PrintTo(const StaleCase& c, std::ostream* out)
{
    *out << c.name;
}

class StoreReadStale : public testing::TestWithParam<StaleCase> { };

TEST_P(StoreReadStale, ReachesNeitherStepAndLeavesBusyToWhoOwnsIt)
{
    // Each case runs with an answer and with a failure, since a stale call must neither apply its
    // value nor show its error.
    for (const bool fails : {false, true}) {
        Fixture f;
        CancellationToken cancel;
        auto task = f.store->load(cancel);
        GetParam().whileWaiting(f, cancel);
        if (fails)
            f.client.fail(0, offline());
        else
            f.client.answer(0, QStringLiteral("old"));
        // The store pointer is null in this case, so only the outcome can be checked.
        if (GetParam().ownerGone) {
            // Under the sanitizer, any touch of the gone store fails here.
            EXPECT_EQ(test::runTask(std::move(task)), StoreRead::Outcome::stale);
            continue;
        }
        EXPECT_EQ(f.store->applied, 0) << GetParam().name;
        EXPECT_TRUE(f.store->value().isEmpty()) << GetParam().name;
        EXPECT_FALSE(f.store->read().error()) << GetParam().name;
        EXPECT_EQ(f.store->read().busy(), GetParam().stillBusy) << GetParam().name;
        EXPECT_EQ(test::runTask(std::move(task)), StoreRead::Outcome::stale) << GetParam().name;
    }
}

TEST_P(StoreReadStale, StopsAReadOfSeveralRequestsBeforeItsNextRequest)
{
    Fixture f;
    CancellationToken cancel;
    CancellationToken stepsCancel;
    auto task = f.store->loadInTwo(cancel, &stepsCancel);
    EXPECT_FALSE(stepsCancel.isCancelled());
    GetParam().whileWaiting(f, cancel);
    // Another account or a sign-out fires no token, since the account is seen only when the token
    // source is asked; there wanted.orStop() alone holds back the second request.
    EXPECT_EQ(stepsCancel.isCancelled(), GetParam().stopsTheRequests) << GetParam().name;
    // With a newer read two requests are out and one is left after the answer; in the other cases
    // one goes to none. A second request would bring the count back up to held.
    const int held = f.client.pending();
    // Under the sanitizer, a second request of a gone store fails here.
    f.client.answer(0, QStringLiteral("old"));
    EXPECT_EQ(f.client.pending(), held - 1) << GetParam().name << ": no second request goes out";
    EXPECT_EQ(test::runTask(std::move(task)), StoreRead::Outcome::stale) << GetParam().name;
    if (!GetParam().ownerGone) {
        EXPECT_EQ(f.store->applied, 0) << GetParam().name;
        EXPECT_EQ(f.store->read().busy(), GetParam().stillBusy) << GetParam().name;
    }
}

// The flags follow the struct's order: ownerGone, stillBusy, stopsTheRequests. The newer read's
// task is dropped at once but its request stays held, which is why busy is still expected in that
// case.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreReadStale,
    testing::Values(
        StaleCase{"newer read", [](Fixture& f, CancellationToken&) { auto newer = f.store->load(); }, false, true},
        StaleCase{"another account", [](Fixture& f, CancellationToken&) { f.token = QStringLiteral("token-b"); }, false,
                  false, false},
        StaleCase{"signed out", [](Fixture& f, CancellationToken&) { f.token.reset(); }, false, false, false},
        StaleCase{"store reset", [](Fixture& f, CancellationToken&) { f.store->accountChanged(); }},
        StaleCase{"cancelled", [](Fixture&, CancellationToken& cancel) { cancel.cancel(); }},
        StaleCase{"owner gone", [](Fixture& f, CancellationToken&) { f.store.reset(); }, true}),
    [](const auto& info) {
        // GoogleTest takes only letters, digits and underscores in these names, so newer read
        // becomes newer_read.
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST(StoreRead, AReadWhoseRequestStopsAsItsOwnerGoesReadsNothingOfTheFreedOwner)
{
    for (const bool firstEndsBusy : {false, true}) {
        Fixture f([firstEndsBusy](StoreRead& read) {
            if (firstEndsBusy)
                read.endBusyOnFirstAnswer();
        });
        // The client gives no answer in this test: freeing the store fires the token passed to
        // fetch(), and that alone ends the wait. Both ways of ending busy are tried, since either
        // could reach into the freed read.
        auto task = f.store->loadStoppingWithTheRead();
        // The store is freed here; its request stops with it and the read resumes afterwards, so
        // under the sanitizer any touch of the gone store or of its read fails the test.
        f.store.reset();
        EXPECT_EQ(test::runTask(std::move(task)), StoreRead::Outcome::stale);
    }
}

TEST(StoreRead, OfTwoReadsTheNewestWinsWhicheverAnswersFirst)
{
    for (const bool firstEndsBusy : {false, true}) {
        for (const bool newestFirst : {true, false}) {
            Fixture f([firstEndsBusy](StoreRead& read) {
                if (firstEndsBusy)
                    read.endBusyOnFirstAnswer();
            });
            auto older = f.store->load();
            auto newer = f.store->load();
            // With newestFirst the newer read, index 1, is answered first and the older is left at
            // 0; otherwise the older goes first and the newer moves down to 0.
            f.client.answer(newestFirst ? 1 : 0, newestFirst ? QStringLiteral("new") : QStringLiteral("old"));
            // Busy lasts past the first answer only if that answer is the older read's and
            // endBusyOnFirstAnswer() is off.
            EXPECT_EQ(f.store->read().busy(), !newestFirst && !firstEndsBusy) << firstEndsBusy;
            f.client.answer(0, newestFirst ? QStringLiteral("old") : QStringLiteral("new"));
            EXPECT_EQ(f.store->value(), u"new");
            // There is one apply in either order: the older answer is dropped even when it arrives
            // first and ends busy.
            EXPECT_EQ(f.store->applied, 1);
            EXPECT_FALSE(f.store->read().busy());
        }
    }
}

TEST(StoreRead, ABusyEndedByTheFirstAnswerIsNotEndedByAReadFromBeforeAReset)
{
    Fixture f([](StoreRead& read) { read.endBusyOnFirstAnswer(); });
    auto before = f.store->load();
    f.store->accountChanged();
    auto after = f.store->load();
    f.client.answer(0, QStringLiteral("old account"));
    EXPECT_TRUE(f.store->read().busy()) << "the store started over since that read began";
    EXPECT_TRUE(f.store->value().isEmpty());
    f.client.answer(0, QStringLiteral("new account"));
    EXPECT_FALSE(f.store->read().busy());
    EXPECT_EQ(f.store->value(), u"new account");
}

TEST(StoreRead, TellsWhenBusyBeginsAndEndsOnceEach)
{
    std::vector<bool> told;
    Fixture f([&told](StoreRead& read) { read.onBusy([&told](bool busy) { told.push_back(busy); }); });
    // The reads overlap, so busy begins with the first and ends with the newest: one true and one
    // false for two reads.
    auto older = f.store->load();
    auto newer = f.store->load();
    f.client.answer(0, QStringLiteral("old"));
    f.client.answer(0, QStringLiteral("new"));
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
    auto reading = f.store->load();
    f.store->accountChanged();
    EXPECT_EQ(told, (std::vector<bool>{true, false, true, false})) << "a reset ends busy too";
    // The reset has already told the end of busy, so this late answer adds nothing and the count
    // stays at four.
    f.client.answer(0, QStringLiteral("stale"));
    EXPECT_EQ(told.size(), 4u);
}

TEST(StoreRead, AnErrorKeptThroughARefreshGoesOnlyWithItsAnswer)
{
    for (const bool kept : {false, true}) {
        Fixture f([kept](StoreRead& read) {
            if (kept)
                read.keepErrorUntilAnswered();
        });
        auto failing = f.store->load();
        f.client.fail(0, offline());
        // By default the error goes as soon as a read starts; with keepErrorUntilAnswered() it
        // stays until a read that is still wanted comes back.
        auto refresh = f.store->load();
        EXPECT_EQ(f.store->read().error().has_value(), kept) << "while the refresh is out";
        auto newer = f.store->load();
        // The newer load has overtaken refresh, so the request at index 0 now belongs to a stale
        // read.
        f.client.answer(0, QStringLiteral("stale"));
        EXPECT_EQ(f.store->read().error().has_value(), kept) << "a stale answer leaves it";
        f.client.answer(0, QStringLiteral("new"));
        EXPECT_FALSE(f.store->read().error()) << "a value takes it away";
        auto refailing = f.store->load();
        f.client.fail(0, offline());
        EXPECT_EQ(f.store->read().error(), u"Couldn't load.") << "and a failure shows it again";
    }
}

TEST(StoreRead, AReadOfSeveralRequestsSendsTheNextWhileWanted)
{
    Fixture f;
    CancellationToken stepsCancel;
    auto task = f.store->loadInTwo({}, &stepsCancel);
    f.client.answer(0, QStringLiteral("in "));
    // The second request went out inside answer(), so it is held by now and takes index 0.
    ASSERT_EQ(f.client.pending(), 1);
    f.client.answer(0, QStringLiteral("two"));
    EXPECT_EQ(f.store->value(), u"in two");
    EXPECT_FALSE(f.store->read().busy());
    EXPECT_EQ(test::runTask(std::move(task)), StoreRead::Outcome::applied);
    EXPECT_FALSE(stepsCancel.isCancelled());
}

TEST(StoreRead, AChangeOutlivesANewerReadButNotAnotherAccountAResetOrItsOwner)
{
    {
        Fixture f;
        auto renaming = f.store->rename();
        auto reading = f.store->load();
        f.client.answer(0, QStringLiteral("renamed"));
        EXPECT_EQ(f.store->value(), u"renamed") << "a newer read leaves a change alone";
        EXPECT_TRUE(f.store->read().busy()) << "and the change leaves the read's busy alone";
        EXPECT_EQ(test::runTask(std::move(renaming)), StoreRead::Outcome::applied);
        auto failing = f.store->rename();
        // The load from above is still held and moved to index 0 when the first rename was
        // answered, so the second rename is at 1.
        f.client.fail(1, offline());
        EXPECT_EQ(f.store->read().error(), u"Not renamed.");
    }
    const std::pair<const char*, std::function<void(Fixture&)>> stale[] = {
        {"another account", [](Fixture& f) { f.token = QStringLiteral("token-b"); }},
        {"store reset", [](Fixture& f) { f.store->accountChanged(); }},
        {"owner gone", [](Fixture& f) { f.store.reset(); }},
    };
    for (const auto& [name, whileWaiting] : stale) {
        Fixture f;
        auto renaming = f.store->rename();
        whileWaiting(f);
        f.client.answer(0, QStringLiteral("renamed"));
        EXPECT_EQ(test::runTask(std::move(renaming)), StoreRead::Outcome::stale) << name;
        // Freeing the store leaves the pointer null, so the value is checked only in the other two
        // cases.
        if (f.store) {
            EXPECT_TRUE(f.store->value().isEmpty()) << name;
        }
    }
}

TEST(StoreRead, ACallThatStoppedAsCancelledShowsNoErrorAndEndsBusy)
{
    Fixture f;
    auto task = f.store->load();
    // Nothing was cancelled from outside: the error's type alone makes the outcome stale and not
    // failed, and as no newer read is out, busy has to end here.
    f.client.fail(0, std::make_exception_ptr(CancellationError()));
    EXPECT_FALSE(f.store->read().error());
    EXPECT_FALSE(f.store->read().busy());
    EXPECT_EQ(test::runTask(std::move(task)), StoreRead::Outcome::stale);
}

} // namespace
} // namespace tessary
