#include "Tessary/features/onboarding/OnboardingPath.h"
#include "Tessary/features/onboarding/VerifyCodeStore.h"
#include "Tessary/features/onboarding/WelcomeSignUpStore.h"
#include "Tessary/features/profile/AddIdentifierStore.h"
#include "Tessary/features/profile/NotificationsStore.h"
#include "Tessary/features/profile/ProfileStore.h"
#include "tests/app/features/onboarding/OnboardingFixture.h"
#include "tests/support/HeldAnswerCases.h"
#include "tests/support/ReadRules.h"

#include <QScopeGuard>

#include <functional>
#include <optional>

// The account, profile and sign-up stores against the stand-in, the stand-in's answer held before it
// reaches the store: an answer that went stale meanwhile (another account, a newer request, the
// screen gone) changes nothing the store shows, and what belongs to the session still lands.

namespace tessary::test {
namespace {
// Its own names: the files of this folder are compiled together.
namespace accountStale {

// The application's account client on the stand-in; the next calls asked for are held once the
// stand-in has answered them, until the test releases them.
class HoldingAccounts : public AccountClient {
public:
    // The client on the stand-in, set once the stand-in runs.
    AccountClient* inner = nullptr;
    // Goes down by one as a held call begins, so holds fall on calls in the order they are made.
    // Once it is back at 0, calls pass straight through.
    int holdNext = 0;
    std::vector<HeldRequest<ProfileResponse, ProfileResponse>> profiles;
    std::vector<HeldRequest<AuthSendCodeResponse, AuthSendCodeResponse>> codes;
    std::vector<HeldRequest<AuthVerifyResponse, AuthVerifyResponse>> verifications;
    std::vector<HeldRequest<DeleteAccountResponse, DeleteAccountResponse>> deletions;
    int settled() const { return settled_; }

    QCoro::Task<AuthSendCodeResponse> sendCode(AuthSendCodeRequest request) override
    {
        return held(inner->sendCode(std::move(request)), codes);
    }
    QCoro::Task<ProfileResponse> profile(QString token) override
    {
        return held(inner->profile(std::move(token)), profiles);
    }
    QCoro::Task<ProfileResponse> updateProfile(ProfilePatchRequest patch, QString token) override
    {
        return held(inner->updateProfile(std::move(patch), std::move(token)), profiles);
    }
    QCoro::Task<AuthVerifyResponse> verifyPhone(QString phone, QString code) override
    {
        return held(inner->verifyPhone(std::move(phone), std::move(code)), verifications);
    }
    QCoro::Task<AuthVerifyResponse> verifyEmail(QString email, QString code) override
    {
        return held(inner->verifyEmail(std::move(email), std::move(code)), verifications);
    }
    QCoro::Task<DeleteAccountResponse> deleteAccount(QString token) override
    {
        return held(inner->deleteAccount(std::move(token)), deletions);
    }

private:
    template <typename T>
    QCoro::Task<T> held(QCoro::Task<T> call, std::vector<HeldRequest<T, T>>& into)
    {
        // Decided before the first suspension, so a later change to holdNext does not affect a
        // call under way. If the call fails, the exception leaves from the co_await below and
        // nothing reaches the held list, though a hold has been used up.
        const bool holding = holdNext > 0;
        holdNext -= holding ? 1 : 0;
        // Counted however the call ends, so that a test knows the store has had its answer.
        const auto settle = qScopeGuard([this] { ++settled_; });
        T answer = co_await std::move(call);
        if (holding)
            answer = co_await hold(into, std::move(answer));
        co_return answer;
    }

    int settled_ = 0;
};

// What every case needs: the stand-in, a session, the holding client and the state the stores read.
struct Session : AccountScreensFixture {
    // The fixture is used as a plain object, outside TEST_F, so googletest does not call SetUp and
    // TearDown for it. SetUp comes first because the account client and the server used next must
    // exist.
    Session()
    {
        SetUp();
        holding.inner = account.get();
        token = server->accounts().signIn(QStringLiteral("+15551230000"));
        state->updateToken(token);
    }
    // Stores kept in derived structs, or declared after a Session, are destroyed before this runs,
    // so they do not outlive the state and the client they point to.
    ~Session() override { TearDown(); }
    // The googletest base class declares TestBody pure virtual, so a Session could not be created
    // without this empty one.
    void TestBody() override { }
    using AccountScreensFixture::account;
    using AccountScreensFixture::lastCode;
    using AccountScreensFixture::server;
    using AccountScreensFixture::state;

    AccountScreenServices holdingServices() { return {state.get(), &holding, permission.get(), &Clock::system()}; }
    // Waits until the stand-in answered the held request, then answers the store with that answer, as
    // `mark` changes it, or fails it.
    template <typename T>
    void releaseHeld(
        std::vector<HeldRequest<T, T>>& held, bool fail,
        const std::function<T(T)>& mark = [](T answer) { return answer; })
    {
        // Read before the release, so that calls which finished earlier, such as a newer request
        // that overtook this one, do not satisfy the wait below.
        const int settled = holding.settled();
        ASSERT_TRUE(processEventsUntil([&] { return !held.empty(); }));
        answerOrFail(held.at(0), fail, mark(std::get<0>(held.at(0).arguments)));
        ASSERT_TRUE(processEventsUntil([&] { return holding.settled() == settled + 1; }));
    }
    void answerProfileWith(const QString& email)
    {
        server->script(
            "GET", QStringLiteral("/auth/profile"),
            {.status = 200,
             .body = QStringLiteral(R"({"email":"%1@example.com","access_allowed":true})").arg(email).toUtf8()});
    }
    static ProfileResponse profileOf(ProfileResponse answer, const QString& mark)
    {
        answer.email = mark + QStringLiteral("@example.com");
        return answer;
    }

    HoldingAccounts holding;
    QString token;
};

struct Account : Session, HeldAnswerCase { };

// Loads the profile with one answer held. The email is built from heldMark(false) for the held
// answer and from heldMark(true) for the newer one, so the text shown tells them apart.
struct Profile : Account {
    std::unique_ptr<ProfileStore> store = std::make_unique<ProfileStore>(holdingServices());
    std::optional<QCoro::Task<>> newer;

    void start() override
    {
        answerProfileWith(heldMark(false));
        holding.holdNext = 1;
        store->loadProfile();
    }
    void switchAccount() override { state->updateToken(server->accounts().signIn(QStringLiteral("+15559990000"))); }
    void startNewer() override
    {
        // The first read must have its answer before the script changes, or it could take the one
        // meant for the second. With holdNext back at 0 the second read is not held and completes
        // while the first still waits.
        ASSERT_TRUE(processEventsUntil([&] { return !holding.profiles.empty(); }));
        answerProfileWith(heldMark(true));
        newer = store->loadProfile();
        ASSERT_TRUE(processEventsUntil([&] { return newer->isReady(); }));
    }
    void close() override { store.reset(); }
    void release(bool fail) override
    {
        releaseHeld<ProfileResponse>(holding.profiles, fail,
                                     [](ProfileResponse answer) { return profileOf(answer, heldMark(false)); });
    }
    // Joins content and error into one text, so a stale failure is caught as well as a stale
    // email. A destroyed store gives a fixed word, as there is nothing left to read.
    QString shown() const override
    {
        if (!store)
            return QStringLiteral("closed");
        QString out = store->profile() ? store->profile()->email.value_or(QString()) : QString();
        if (store->errorMessage())
            out += QStringLiteral(" failed");
        return out;
    }
};

struct NotificationSettings : Account {
    std::unique_ptr<NotificationsStore> store = std::make_unique<NotificationsStore>(holdingServices());
    std::optional<QCoro::Task<>> newer;

    void start() override
    {
        answerProfileWith(heldMark(false));
        holding.holdNext = 1;
        store->restart();
    }
    void switchAccount() override { state->updateToken(server->accounts().signIn(QStringLiteral("+15559990000"))); }
    void startNewer() override
    {
        ASSERT_TRUE(processEventsUntil([&] { return !holding.profiles.empty(); }));
        answerProfileWith(heldMark(true));
        store->restart();
        // The newer read is taken as done when a profile appears. The older answer is still held
        // at that point, so only the newer one can have put it there.
        ASSERT_TRUE(processEventsUntil([&] { return store->profile().has_value(); }));
    }
    void close() override
    {
        store->stop();
        store.reset();
    }
    void release(bool fail) override
    {
        releaseHeld<ProfileResponse>(holding.profiles, fail,
                                     [](ProfileResponse answer) { return profileOf(answer, heldMark(false)); });
    }
    QString shown() const override
    {
        if (!store)
            return QStringLiteral("closed");
        QString out = store->profile() ? store->profile()->email.value_or(QString()) : QString();
        if (store->errorMessage())
            out += QStringLiteral(" failed");
        return out;
    }
};

TEST(AccountStaleAnswers, NothingOfAStaleAnswerShowsAndTheNewerStateStays)
{
    expectStaleAnswersDropped({
        {"the profile", makeHeldAnswerCase<Profile>},
        {"the notification settings", makeHeldAnswerCase<NotificationSettings>},
    });
}

// What a request does for the session outlives the screen that asked: the sign-in is stored, the
// changed identifier is told to the profile, the deleted account is signed out. The screen itself,
// gone, hears nothing, and an outcome for a session that was replaced is not shown to the new one.
TEST(AccountStaleAnswers, WhatBelongsToTheSessionLandsWhenTheScreenIsGone)
{
    {
        SCOPED_TRACE("the code verified");
        Session a;
        // Signing out first makes the last check count: with the constructor's session still in
        // place, a token would be found even if the verification stored nothing.
        a.state->signOut();
        const QString phone = QStringLiteral("+15552220000");
        a.state->setPendingAuthIdentifier(AuthIdentifierType::phone, phone);
        runTask(a.account->sendCode(AuthSendCodeRequest::withPhone(phone)));
        OnboardingPath path;
        auto store = std::make_unique<VerifyCodeStore>(a.holdingServices(), &path);
        a.holding.holdNext = 1;
        // Setting the full code is enough to send the verification; no confirm call follows. The
        // store is destroyed right after, with the request started and its answer still out.
        store->setCode(a.lastCode);
        store.reset();
        a.releaseHeld(a.holding.verifications, false);
        EXPECT_TRUE(a.state->token()) << "the sign-in is stored";
    }
    {
        SCOPED_TRACE("the code asked for");
        Session a;
        OnboardingPath path;
        // The path is declared before the store and so can be checked after it: a route in it
        // would mean that a closed screen had moved the flow on.
        auto store = std::make_unique<WelcomeSignUpStore>(a.holdingServices(), &path);
        store->setIdentifier(QStringLiteral("(555) 333-0000"));
        a.holding.holdNext = 1;
        store->sendCode(false);
        store.reset();
        a.releaseHeld(a.holding.codes, false);
        EXPECT_TRUE(path.routes().empty()) << "no screen to go on from";
    }
    {
        SCOPED_TRACE("the identifier added");
        Session a;
        int told = 0;
        auto store = std::make_unique<AddIdentifierStore>(
            IdentifierType::email, a.token, false, [&] { ++told; }, &a.holding);
        store->setIdentifier(QStringLiteral("ada@example.com"));
        store->sendCode(false);
        ASSERT_TRUE(processEventsUntil([&] { return store->step() == AddIdentifierStore::Step::verifyCode; }));
        store->setCode(a.lastCode);
        // Set only after the code has been sent, so that the hold falls on the patch made by
        // confirmCode. Its answer is a ProfileResponse and lands in profiles, not in
        // verifications.
        a.holding.holdNext = 1;
        store->confirmCode();
        store.reset();
        a.releaseHeld(a.holding.profiles, false);
        EXPECT_EQ(told, 1) << "the profile hears of the change";
    }
    {
        SCOPED_TRACE("the account deleted");
        Session a;
        auto store = std::make_unique<ProfileStore>(a.holdingServices());
        a.holding.holdNext = 1;
        store->deleteAccount();
        store.reset();
        a.releaseHeld(a.holding.deletions, false);
        EXPECT_FALSE(a.state->token()) << "signed out";
    }
    {
        SCOPED_TRACE("a deletion that failed for a replaced session");
        Session a;
        ProfileStore store(a.holdingServices());
        a.holding.holdNext = 1;
        store.deleteAccount();
        const QString other = a.server->accounts().signIn(QStringLiteral("+15558887777"));
        a.state->updateToken(other);
        // Released as a failure after the token has changed: neither a sign-out nor an error may
        // reach the new session, but the busy flag still has to clear.
        a.releaseHeld(a.holding.deletions, true);
        EXPECT_EQ(a.state->token(), std::optional<QString>(other));
        EXPECT_FALSE(store.errorMessage()) << "the new session is not told of the old one's failure";
        EXPECT_FALSE(store.isDeletingAccount());
    }
}

// The profile and the notification settings, every read of the profile held once the stand-in
// answered it, for the rules every store read keeps.
template <typename Store, void (*read)(Store&)>
struct AccountRead : ReadRuleCase {
    Session session;
    Store store{session.holdingServices()};

    // Large enough that in practice each read is held until answer() ends it.
    AccountRead() { session.holding.holdNext = 1000; }
    void signOut() override { session.state->signOut(); }
    void start() override
    {
        const size_t asked = session.holding.profiles.size();
        // Looked up before the read, as that is the state the read starts from. A read without a
        // session is not expected to send a request, so waiting for a new held entry would fail
        // there.
        const bool signedIn = session.state->token().has_value();
        read(store);
        if (signedIn) {
            ASSERT_TRUE(processEventsUntil([&] { return session.holding.profiles.size() == asked + 1; }));
        }
    }
    int held() const override { return heldCount(session.holding.profiles); }
    void answer(int index, bool fail) override
    {
        const int settled = session.holding.settled();
        auto& held = heldAt(session.holding.profiles, index);
        answerOrFail(held, fail, Session::profileOf(std::get<0>(held.arguments), QStringLiteral("read")));
        ASSERT_TRUE(processEventsUntil([&] { return session.holding.settled() == settled + 1; }));
    }
    bool loading() const override { return store.isLoading(); }
    bool failureShown() const override { return store.errorMessage().has_value(); }
    QString content() const override
    {
        return store.profile() ? store.profile()->email.value_or(QString()) : QString();
    }
};

// Drops the task that loadProfile returns, which gives the read the void(Store&) form that
// AccountRead takes as a template argument.
void readProfile(ProfileStore& store)
{
    store.loadProfile();
}
void readSettings(NotificationsStore& store)
{
    store.restart();
}

TEST(AccountReadRules, TheProfileAndTheNotificationSettingsKeepEachRuleOfAStoreRead)
{
    const ReadRuleRow profile = readRow<AccountRead<ProfileStore, readProfile>>("the profile");
    const ReadRuleRow settings = readRow<AccountRead<NotificationsStore, readSettings>>("the notification settings");
    expectLoadingRule({{profile, true}, {settings, true}});
    expectErrorRule(
        {{profile, ErrorThroughRefresh::clearedAsItBegins}, {settings, ErrorThroughRefresh::clearedAsItBegins}});
    // Loads are not ordered against one another: the first to end ends the loading.
    expectNewerReadRule({{profile, NewerRead::firstEnds}, {settings, NewerRead::firstEnds}});
}

// A code asked for, on the sign-up screen or for a new identifier: one request at a time, its failure
// gone as the next one begins.
template <typename Store>
struct CodeRequest : ReadRuleCase {
    Session session;
    std::unique_ptr<Store> store;

    CodeRequest()
    {
        session.holding.holdNext = 1000;
        // The two stores are built from different arguments, and if constexpr compiles only the
        // branch that fits Store. Each is given a complete identifier, so that sendCode has
        // something it can send.
        if constexpr (std::is_same_v<Store, WelcomeSignUpStore>) {
            store = std::make_unique<Store>(session.holdingServices(), &path);
            store->setIdentifier(QStringLiteral("(555) 333-0000"));
        } else {
            store = std::make_unique<Store>(
                IdentifierType::email, session.token, false, [] {}, &session.holding);
            store->setIdentifier(QStringLiteral("ada@example.com"));
        }
    }
    void signOut() override { session.state->signOut(); }
    void start() override
    {
        const size_t asked = session.holding.codes.size();
        // Noted before sendCode, because loading is true afterwards both for a refused call and
        // for a new one. A refused call adds no held entry, so waiting for one would fail.
        const bool refused = store->isLoading();
        store->sendCode(false);
        if (!refused && store->isLoading()) {
            ASSERT_TRUE(processEventsUntil([&] { return session.holding.codes.size() == asked + 1; }));
        }
    }
    int held() const override { return heldCount(session.holding.codes); }
    void answer(int index, bool fail) override
    {
        const int settled = session.holding.settled();
        auto& held = heldAt(session.holding.codes, index);
        answerOrFail(held, fail, std::get<0>(held.arguments));
        ASSERT_TRUE(processEventsUntil([&] { return session.holding.settled() == settled + 1; }));
    }
    bool loading() const override { return store->isLoading(); }
    bool failureShown() const override { return store->errorMessage().has_value(); }
    // There is no content to compare for a code request, so this text is fixed and does not tell
    // whether an answer was applied.
    QString content() const override { return QStringLiteral("code sent"); }

    OnboardingPath path;
};

TEST(AccountReadRules, ACodeAskedForKeepsTheRulesOfAStoreRead)
{
    const ReadRuleRow signUp = readRow<CodeRequest<WelcomeSignUpStore>>("the sign-up code");
    const ReadRuleRow identifier = readRow<CodeRequest<AddIdentifierStore>>("a new identifier's code");
    expectErrorRule(
        {{signUp, ErrorThroughRefresh::clearedAsItBegins}, {identifier, ErrorThroughRefresh::clearedAsItBegins}});
    expectNewerReadRule({{signUp, NewerRead::refused}, {identifier, NewerRead::refused}});
}

// Two reads of the profile under way, the older answering first: it ends the loading, yet only the
// newer one's answer is shown.
template <typename Store>
void expectTheNewerReadsAnswerToStand(const char* what, void (*read)(Store&))
{
    SCOPED_TRACE(what);
    Session a;
    Store store(a.holdingServices());
    a.holding.holdNext = 2;
    read(store);
    // The second read starts only once the first is in the list, so index 0 is the older request
    // and index 1 the newer.
    ASSERT_TRUE(processEventsUntil([&] { return a.holding.profiles.size() == 1; }));
    read(store);
    ASSERT_TRUE(processEventsUntil([&] { return a.holding.profiles.size() == 2; }));
    const auto answer = [&](size_t index, const char* mark) {
        auto& held = a.holding.profiles.at(index);
        held.answer(Session::profileOf(std::get<0>(held.arguments), QString::fromLatin1(mark)));
    };
    answer(0, "older");
    ASSERT_TRUE(processEventsUntil([&] { return a.holding.settled() == 1; }));
    EXPECT_FALSE(store.isLoading()) << "the first read to end ends the loading";
    // The session has not changed here; the older answer is dropped just because a newer read was
    // asked for. Until that one answers, the store is neither loading nor showing a profile.
    EXPECT_FALSE(store.profile());
    answer(1, "newer");
    ASSERT_TRUE(processEventsUntil([&] { return a.holding.settled() == 2; }));
    EXPECT_FALSE(store.isLoading());
    ASSERT_TRUE(store.profile());
    EXPECT_EQ(store.profile()->email, QStringLiteral("newer@example.com"));
}

TEST(AccountStaleAnswers, AnOlderReadAnsweringFirstEndsTheLoadingAndTheNewerOnesAnswerStands)
{
    expectTheNewerReadsAnswerToStand<ProfileStore>("the profile", readProfile);
    expectTheNewerReadsAnswerToStand<NotificationsStore>("the notification settings", readSettings);
}

} // namespace accountStale
} // namespace
} // namespace tessary::test
