/*
 * Drives the money store and its file of pending approval ids through sending a movement: the
 * draft goes out as a proposal, the approval id that comes back is saved, and only then is the
 * movement confirmed. A saved id blocks new movements until the user forgets it. Requests pile up
 * in a fake client, each test answers or fails them by hand, and waitUntil lets the store catch up
 * before anything is checked. The later tests plant damaged, linked or oddly named files and check
 * what is set aside, kept or replaced.
 */
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/base/PrivateFiles.h"
#include "TessaryCore/money/NaturalMoneyStore.h"
#include "TessaryCore/money/NaturalPendingReferences.h"
#include "tests/core/money/FakeNaturalClient.h"
#include "tests/support/Wait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include <dlfcn.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tessary;
using namespace tessary::test;

namespace {
// Set, the file system refuses RENAME_NOREPLACE, as network file systems do.
std::atomic<bool> noReplaceRefused{false};
} // namespace

// Defined in the program itself, this takes the place of the C library's function of the same
// name, so a test can switch the refusal on for code that knows nothing of it.
extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) noexcept
{
    // Only calls that carry the flag are refused; a plain rename still goes through, so a way
    // around the missing flag can be tested.
    if (noReplaceRefused && (flags & RENAME_NOREPLACE) != 0) {
        errno = EINVAL;
        return -1;
    }
    using Real = int (*)(int, const char*, int, const char*, unsigned int);
    // RTLD_NEXT finds the definition that comes after this one, the library's. Calling renameat2
    // by name here would call this function again without end. The lookup is done once.
    static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "renameat2"));
    return real(fromFolder, from, toFolder, to, flags);
}

namespace {

// The base URL and the user id both become part of the key, so these two users have separate
// references on one server.
const QString base = QStringLiteral("https://api.tessary.app");
const QString ana = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");
const QString ben = QStringLiteral("1B4E28BA-2FA1-11D2-883F-0016D3CCA427");

// Echoes the draft's details, so the store finds nothing that differs and confirms on its own. The
// expiry has to lie ahead of the test clock, or the proposal would count as expired.
NaturalMoneyProposal proposalFor(const NaturalMoneyDraft& body, QString status = QStringLiteral("REVIEW"),
                                 QString id = QStringLiteral("nap_1"))
{
    NaturalMoneyProposal p;
    p.approval_id = std::move(id);
    p.kind = body.kind;
    p.amount = body.amount;
    p.currency = body.currency;
    p.recipient = body.recipient;
    p.wallet_id = body.wallet_id;
    p.expires_at = QStringLiteral("2026-01-01T12:15:00Z");
    p.status = std::move(status);
    return p;
}

// While it lives, writing any byte to a file fails, as on a full disk; names and links are still made.
class FullDisk {
public:
    // A file size limit of zero makes writes to regular files fail, while creating, linking and
    // renaming still work. The limit holds for the whole process, so keep the object in a narrow
    // scope.
    FullDisk()
    {
        ::getrlimit(RLIMIT_FSIZE, &before_);
        // Going past the limit raises SIGXFSZ, which ends the process by default. Once it is
        // ignored, the write returns an error instead, so this comes before the limit is lowered.
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit none = before_;
        // Only the soft limit drops. The hard limit stays, which lets the destructor raise the
        // soft one again without privileges.
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_FSIZE, &none);
    }
    // Undone in reverse: the limit goes back first, so no write can meet it once the old signal
    // handling is in force.
    ~FullDisk()
    {
        ::setrlimit(RLIMIT_FSIZE, &before_);
        std::signal(SIGXFSZ, previous_);
    }
    // A copy would put the old limit back when it ends, while the first object is still meant to
    // hold it at zero.
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit before_{};
    void (*previous_)(int) = nullptr;
};

// A file that cannot be opened gives "missing", which keeps it apart from an empty file.
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
}

class NaturalMoneyStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        references = std::make_unique<NaturalPendingReferences>(folder.filePath("natural-money.json"));
        store = NaturalMoneyStore::create(client, *references, clock);
    }
    // A request in flight holds its store, so whatever is still open is settled while the
    // references and the clock exist.
    void TearDown() override { client.settleAll(); }

    void fill(std::shared_ptr<NaturalMoneyStore>& s, const char* amount = "12.5")
    {
        s->setAmount(QString::fromLatin1(amount));
        s->setRecipient(QStringLiteral("  ana@example.com \n"));
        s->setWalletID(QStringLiteral("w1"));
    }
    // The proposal request sent, answered with its own details in review (or as changed).
    void answerProposal(const std::function<void(NaturalMoneyProposal&)>& change = {})
    {
        ASSERT_FALSE(client.proposals.empty());
        NaturalMoneyProposal p = proposalFor(client.proposals.back().get<0>());
        if (change)
            change(p);
        client.proposals.back().answer(p);
        // The store either stops, no longer busy, or goes on to confirm and stays busy, so both
        // ends count. The wait looks at the fixture's store; a test with a store of its own
        // answers the client directly.
        ASSERT_TRUE(waitUntil([&] { return !store->busy() || !client.confirms.empty(); }));
    }
    // Reads through the references, not the store, so it shows what a later start would find.
    std::optional<QString> saved(const QString& user = ana) const
    {
        return references->value(NaturalMoneyStore::pendingKey(user, base));
    }

    // Members are destroyed from the last to the first, so the store goes before the references,
    // clock and client it was made with. Keep this order.
    QTemporaryDir folder;
    FakeNaturalClient client;
    ManualClock clock;
    std::unique_ptr<NaturalPendingReferences> references;
    std::shared_ptr<NaturalMoneyStore> store;
};

} // namespace

TEST_F(NaturalMoneyStoreTest, SavesTheApprovalBeforeConfirmingAndNeverSendsTheMovementAgain)
{
    store->bind(ana, base);
    // The key is the prefix, the base URL, a dot and the user id, with nothing escaped.
    EXPECT_EQ(store->key(), QStringLiteral("natural.money.pending.https://api.tessary.app.") + ana);
    EXPECT_FALSE(store->recovering());
    fill(store);
    store->submit(QStringLiteral("tok"));
    ASSERT_EQ(client.proposals.size(), 1u);
    EXPECT_TRUE(store->busy());
    EXPECT_TRUE(store->submitting());
    // A copy, as the list of proposals grows later in the test.
    const NaturalMoneyDraft sent = client.proposals[0].get<0>();
    EXPECT_EQ(sent.amount, QStringLiteral("12.50"));
    EXPECT_EQ(sent.recipient, QStringLiteral("ana@example.com"));
    EXPECT_EQ(store->draft().amount, QStringLiteral("12.5")) << "the draft itself stays as typed";

    answerProposal();
    // At this point the confirmation is sent but unanswered. That is the moment when a crash would
    // leave the outcome unknown, so the id must already be on disk.
    ASSERT_EQ(client.confirms.size(), 1u);
    EXPECT_EQ(saved(), QStringLiteral("nap_1")) << "saved before the confirmation is answered";
    EXPECT_TRUE(store->recovering());
    NaturalMoneyProposal done = proposalFor(sent, QStringLiteral("COMPLETED"));
    done.record_id = QStringLiteral("rec_9");
    client.confirms[0].answer(done);
    ASSERT_TRUE(waitUntil([&] { return !store->busy(); }));
    EXPECT_EQ(store->proposal()->status, QStringLiteral("COMPLETED"));
    EXPECT_FALSE(store->recovering());
    EXPECT_FALSE(store->submitting());
    EXPECT_FALSE(store->error());
    EXPECT_FALSE(store->hasSubmissionTask());
    EXPECT_EQ(saved(), QStringLiteral("nap_1")) << "kept until the user is done";

    // Completion alone does not free the store. The saved id still refuses a second submission,
    // and the wait makes sure that its task has ended before the requests are counted.
    store->submit(QStringLiteral("tok"));
    ASSERT_TRUE(waitUntil([&] { return !store->hasSubmissionTask(); }));
    EXPECT_EQ(client.proposals.size(), 1u) << "nothing new while a reference is saved";
    // Forgetting drops the id and the proposal but not the draft, so the next submission can go
    // out without typing it again.
    store->clearPending();
    EXPECT_FALSE(saved());
    EXPECT_FALSE(store->proposal());
    EXPECT_EQ(store->draft().amount, QStringLiteral("12.5"));
    store->submit(QStringLiteral("tok"));
    EXPECT_EQ(client.proposals.size(), 2u);
}

TEST_F(NaturalMoneyStoreTest, AReviewThatDiffersIsSavedButConfirmedOnlyByHand)
{
    // In each case the user would be agreeing to something not typed or no longer valid. Empty
    // fees still count as a quote, because the field is set. An expiry of exactly 12:00:00Z is
    // already past for the test clock, and a time without a zone names no certain moment.
    const struct {
        const char* name;
        std::function<void(NaturalMoneyProposal&)> change;
    } cases[] = {
        {"fees quoted", [](auto& p) { p.fees = QStringLiteral("0.30"); }},
        {"empty fees", [](auto& p) { p.fees = QString(); }},
        {"other recipient", [](auto& p) { p.recipient = QStringLiteral("mallory@example.com"); }},
        {"expired on arrival", [](auto& p) { p.expires_at = QStringLiteral("2026-01-01T12:00:00Z"); }},
        {"expiry without zone", [](auto& p) { p.expires_at = QStringLiteral("2026-01-01T13:00:00"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case looks at index 0 and at list sizes, so the requests of the case before must
        // go.
        client.proposals.clear();
        client.confirms.clear();
        store = NaturalMoneyStore::create(client, *references, clock);
        store->bind(ana, base);
        fill(store);
        store->submit(QStringLiteral("tok"));
        answerProposal(c.change);
        EXPECT_TRUE(client.confirms.empty());
        EXPECT_EQ(store->error(), QString::fromUtf8(NaturalMoneyStore::mismatchMessage));
        EXPECT_EQ(saved(), QStringLiteral("nap_1"));
        // Nothing was confirmed yet, so no outcome is unknown. The state changes below, as soon as
        // the confirmation is sent by hand.
        EXPECT_FALSE(store->recovering());

        store->confirmReview(QStringLiteral("tok"));
        ASSERT_EQ(client.confirms.size(), 1u);
        EXPECT_TRUE(store->recovering());
        EXPECT_FALSE(store->error());
        // A server error does not tell whether the money moved, so the store must go on treating
        // the outcome as unknown.
        client.confirms[0].fail(APIError::httpError(500, {}));
        ASSERT_TRUE(waitUntil([&] { return !store->busy(); }));
        EXPECT_EQ(store->error(), QString::fromUtf8(NaturalMoneyStore::unconfirmedMessage));
        EXPECT_TRUE(store->recovering());
        // Without this the saved nap_1 would refuse the submission of the next case.
        store->clearPending();
    }
}

TEST_F(NaturalMoneyStoreTest, FailuresKeepTheReferenceAndOnlyAStatusCheckAnswersThem)
{
    store->bind(ana, base);
    fill(store);
    store->submit(QStringLiteral("tok"));
    // The request fails before any approval id exists, so there is nothing to save and trying
    // again cannot repeat a confirmed movement.
    client.proposals[0].fail(APIError::networkError({}));
    ASSERT_TRUE(waitUntil([&] { return !store->busy(); }));
    EXPECT_EQ(store->error(), QString::fromUtf8(NaturalMoneyStore::notSubmittedMessage));
    EXPECT_FALSE(saved()) << "nothing was prepared, so the user may try again";
    // The refusal goes with the draft it refused; a draft set to what it was keeps it.
    const struct {
        const char* name;
        std::function<void()> edit;
        bool clears;
    } edits[] = {
        {"the same amount", [&] { store->setAmount(QStringLiteral("12.5")); }, false},
        {"the amount", [&] { store->setAmount(QStringLiteral("12")); }, true},
        {"the recipient", [&] { store->setRecipient(QStringLiteral("ana@example.org")); }, true},
        {"the wallet", [&] { store->setWalletID(QStringLiteral("w2")); }, true},
    };
    for (const auto& e : edits) {
        // Puts back what the edit before changed, so that each case starts from 12.5, the same
        // recipient and w1.
        fill(store);
        store->submit(QStringLiteral("tok"));
        client.proposals.back().fail(APIError::httpError(422, {}));
        ASSERT_TRUE(waitUntil([&] { return !store->busy() && !store->hasSubmissionTask(); }));
        ASSERT_TRUE(store->error()) << e.name;
        e.edit();
        EXPECT_EQ(store->error().has_value(), !e.clears) << e.name;
    }
    // The last edit left the wallet at w2.
    fill(store);

    store->submit(QStringLiteral("tok"));
    answerProposal();
    client.confirms[0].fail(APIError::networkError({}));
    ASSERT_TRUE(waitUntil([&] { return !store->busy(); }));
    EXPECT_EQ(store->error(), QString::fromUtf8(NaturalMoneyStore::unconfirmedMessage));
    EXPECT_TRUE(store->recovering());
    EXPECT_EQ(saved(), QStringLiteral("nap_1"));
    // This error is about a movement already sent, not about the draft, so editing the draft must
    // not hide it.
    store->setAmount(QStringLiteral("13"));
    EXPECT_EQ(store->error(), QString::fromUtf8(NaturalMoneyStore::unconfirmedMessage)) << "not the draft's refusal";
    store->setAmount(QStringLiteral("12.5"));
    // The proposal is still in REVIEW, so its status alone would allow this. The unknown outcome
    // is what stops it.
    store->confirmReview(QStringLiteral("tok"));
    EXPECT_EQ(client.confirms.size(), 1u) << "no second confirmation while the outcome is unknown";

    // A status answer about another movement is no answer.
    store->checkStatus(QStringLiteral("tok"));
    ASSERT_EQ(client.statuses.size(), 1u);
    EXPECT_EQ(client.statuses[0].get<0>(), QStringLiteral("nap_1"));
    // The details and the status fit, but the id is nap_2 while nap_1 was asked about. The store
    // treats this as a failed check and keeps the old proposal, or it would report another
    // movement's success.
    client.statuses[0].answer(
        proposalFor(client.proposals.back().get<0>(), QStringLiteral("COMPLETED"), QStringLiteral("nap_2")));
    ASSERT_TRUE(waitUntil([&] { return !store->busy(); }));
    EXPECT_TRUE(store->recovering());
    EXPECT_EQ(store->error(), QString::fromUtf8(NaturalMoneyStore::checkFailedMessage));
    EXPECT_EQ(store->proposal()->status, QStringLiteral("REVIEW"));

    store->checkStatus(QStringLiteral("tok"));
    // The same status under the right id settles the outcome.
    client.statuses[1].answer(proposalFor(client.proposals.back().get<0>(), QStringLiteral("COMPLETED")));
    ASSERT_TRUE(waitUntil([&] { return !store->busy(); }));
    EXPECT_FALSE(store->recovering());
    EXPECT_FALSE(store->error());
    EXPECT_EQ(store->proposal()->status, QStringLiteral("COMPLETED"));
    EXPECT_EQ(saved(), QStringLiteral("nap_1")) << "whatever the status";

    // A failed check makes the store unconfirmed even when it was not.
    store->checkStatus(QStringLiteral("tok"));
    // The movement was known to be completed a moment ago. After a check without an answer the
    // store falls back to the careful state, and another check is needed to leave it.
    client.statuses[2].failStatus(503);
    ASSERT_TRUE(waitUntil([&] { return !store->busy(); }));
    EXPECT_TRUE(store->recovering());
}

TEST_F(NaturalMoneyStoreTest, InvalidAmountsSendNothing)
{
    store->bind(ana, base);
    // Zero in two spellings, three decimals, an exponent, thirteen digits and an empty text are
    // among the amounts refused before a request is made. No approval id can exist, so none is
    // saved.
    for (const char* amount : {"0", "0.00", "12.345", "1e3", "١٢", "1234567890123", ""}) {
        fill(store, amount);
        store->submit(QStringLiteral("tok"));
        ASSERT_TRUE(waitUntil([&] { return !store->busy() && !store->hasSubmissionTask(); }));
        EXPECT_EQ(store->error(), QString::fromUtf8(NaturalMoneyStore::notSubmittedMessage)) << amount;
    }
    EXPECT_TRUE(client.proposals.empty());
    EXPECT_FALSE(saved());
}

TEST_F(NaturalMoneyStoreTest, BindingReadsTheAccountsReferenceAndAnAccountSwitchDropsLateAnswers)
{
    // Saved before any store is bound, as if an earlier run had left it for Ben.
    references->setValue(NaturalMoneyStore::pendingKey(ben, base), QStringLiteral("nap_ben"));
    store->bind(ana, base);
    fill(store);
    store->submit(QStringLiteral("tok-ana"));
    ASSERT_TRUE(store->hasSubmissionTask());
    // The generation marks one binding. An answer that was asked for under another one can be told
    // apart by it.
    const qint64 generation = store->generation();
    store->bind(ana, base);
    EXPECT_EQ(store->generation(), generation) << "the same account again changes nothing";

    // Ana's proposal is still unanswered here, so its answer will arrive while Ben is bound.
    store->bind(ben, base);
    EXPECT_NE(store->generation(), generation);
    EXPECT_EQ(store->savedID(), QStringLiteral("nap_ben"));
    EXPECT_TRUE(store->recovering()) << "unconfirmed before anything was sent in this run";
    store->submit(QStringLiteral("tok-ben"));
    EXPECT_EQ(client.proposals.size(), 1u) << "the cancelled submission's task still exists";

    // The answer belongs to Ana. Saving it under Ben's key would replace his nap_ben, and
    // confirming it would act after the user had left the account.
    answerProposal();
    ASSERT_TRUE(waitUntil([&] { return !store->hasSubmissionTask(); }));
    EXPECT_TRUE(client.confirms.empty());
    EXPECT_FALSE(saved(ana)) << "another account's answer is not saved";
    EXPECT_EQ(saved(ben), QStringLiteral("nap_ben")) << "the other account's reference stays untouched";
    EXPECT_EQ(store->savedID(), QStringLiteral("nap_ben"));
    EXPECT_FALSE(store->busy());
    EXPECT_FALSE(store->error());

    // A status check answered after the next switch changes nothing but ends busy.
    store->checkStatus(QStringLiteral("tok-ben"));
    // Busy outlasts the switch because the request is still out. Its answer clears busy, but the
    // proposal is dropped since it belongs to Ben.
    store->bind(ana, base);
    EXPECT_TRUE(store->busy());
    client.statuses[0].answer(proposalFor(NaturalMoneyDraft{}, QStringLiteral("COMPLETED"), QStringLiteral("nap_ben")));
    ASSERT_TRUE(waitUntil([&] { return !store->busy(); }));
    EXPECT_FALSE(store->proposal());
    EXPECT_FALSE(store->recovering());
}

TEST_F(NaturalMoneyStoreTest, AnInvalidatedSubmissionSavesTheProposalWithoutConfirmingIt)
{
    store->bind(ana, base);
    fill(store);
    store->submit(QStringLiteral("tok"));
    // Unlike a switch of account, this keeps the binding. The proposal exists on the server by the
    // time it is answered, so its id is saved, but the confirmation that would move money is not
    // sent.
    store->invalidate();
    answerProposal();
    ASSERT_TRUE(waitUntil([&] { return !store->hasSubmissionTask(); }));
    EXPECT_TRUE(client.confirms.empty());
    EXPECT_EQ(saved(), QStringLiteral("nap_1"));
    EXPECT_EQ(store->proposal()->status, QStringLiteral("REVIEW"));
    EXPECT_FALSE(store->error()) << "a cancelled step shows no sentence";

    // Without an account the reference lives in the store alone.
    auto unbound = NaturalMoneyStore::create(client, *references, clock);
    // This store was never bound and so has no key to save under.
    fill(unbound);
    unbound->submit(QStringLiteral("tok"));
    // Answered directly, since answerProposal would wait on the fixture's store.
    client.proposals.back().answer(
        proposalFor(client.proposals.back().get<0>(), QStringLiteral("REVIEW"), QStringLiteral("nap_x")));
    ASSERT_TRUE(waitUntil([&] { return client.confirms.size() == 1; }));
    EXPECT_EQ(unbound->savedID(), QStringLiteral("nap_x"));
    // The one entry is Ana's nap_1 from the first half, so nap_x was not written to the file.
    EXPECT_EQ(QJsonDocument::fromJson([&] {
                  QFile f(references->path());
                  f.open(QIODevice::ReadOnly);
                  return f.readAll();
              }())
                  .object()
                  .size(),
              1);
    // SUBMITTED is enough to end the unknown state; it does not take COMPLETED.
    client.confirms[0].answer(
        proposalFor(client.proposals.back().get<0>(), QStringLiteral("SUBMITTED"), QStringLiteral("nap_x")));
    ASSERT_TRUE(waitUntil([&] { return !unbound->busy(); }));
    EXPECT_FALSE(unbound->recovering());
    unbound->confirmReview(QStringLiteral("tok"));
    EXPECT_EQ(client.confirms.size(), 1u) << "only a proposal in review can be confirmed by hand";
}

TEST_F(NaturalMoneyStoreTest, AnAnswerAfterTheSheetWentAwayFindsTheStoreStillThere)
{
    store->bind(ana, base);
    fill(store);
    store->submit(QStringLiteral("tok"));
    answerProposal();
    ASSERT_EQ(client.confirms.size(), 1u);
    // A weak pointer watches the store without keeping it alive, so expiry shows when the last
    // holder lets go.
    const std::weak_ptr<NaturalMoneyStore> watched = store;
    store->invalidate();
    store.reset();
    EXPECT_FALSE(watched.expired()) << "the request in flight holds the store";
    // The answer lets go of the request and with it the store. The id stays saved even for
    // COMPLETED, as only the user's forgetting removes it.
    client.confirms[0].answer(proposalFor(client.proposals[0].get<0>(), QStringLiteral("COMPLETED")));
    ASSERT_TRUE(waitUntil([&] { return watched.expired(); }));
    EXPECT_EQ(saved(), QStringLiteral("nap_1")) << "the next sheet starts with a status check";
}

TEST(NaturalPendingReferences, HostileFilesHoldNothingAndAreReplacedPrivately)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("pending.json");
    const auto write = [&](const QByteArray& bytes) {
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    };
    NaturalPendingReferences references(path);
    const QString key = NaturalMoneyStore::pendingKey(ana, base);
    EXPECT_FALSE(references.value(key)) << "no file";
    // The last file is valid JSON with a proper id. Its 300 * 1024 bytes of padding, 307200, are
    // the only reason it is refused, so the size limit lies below that.
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"empty", ""},
        {"corrupt", "{\"natural.money.pending"},
        {"an array", "[\"nap_1\"]"},
        {"a number for the key", QByteArray("{\"") + key.toUtf8() + "\":7}"},
        {"huge", QByteArray("{\"") + key.toUtf8() + "\":\"nap_1\",\"pad\":\"" + QByteArray(300 * 1024, 'x') + "\"}"},
    };
    for (const auto& f : files) {
        write(f.bytes);
        EXPECT_FALSE(references.value(key)) << f.name;
        // A damaged file must not stop a save, or no later movement could be recorded.
        EXPECT_TRUE(references.setValue(key, QStringLiteral("nap_2"))) << f.name;
        EXPECT_EQ(references.value(key), QStringLiteral("nap_2")) << f.name;
        struct stat info { };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        // The mask drops the bits for the file type. 0600 means that only the owner can read or
        // write, whatever mode the planted file had.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << f.name;
    }
    // Keys are the exact text: the slashes of the base URL do not make groups.
    EXPECT_TRUE(references.setValue(QStringLiteral("a/b"), QStringLiteral("../x?#")));
    EXPECT_EQ(references.value(QStringLiteral("a/b")), QStringLiteral("../x?#"));
    EXPECT_FALSE(references.value(QStringLiteral("a")));
    // Removing one key leaves the other entries as they were.
    EXPECT_TRUE(references.remove(QStringLiteral("a/b")));
    EXPECT_EQ(references.value(key), QStringLiteral("nap_2"));

    // Another user's file is not read (only a privileged test run can make one).
    write(QByteArray("{\"") + key.toUtf8() + "\":\"nap_4\"}");
    // Giving a file away takes privileges, so an ordinary run skips this block.
    if (::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0) {
        EXPECT_FALSE(references.value(key));
        EXPECT_TRUE(references.setValue(key, QStringLiteral("nap_5"))) << "replaced by this user's own";
        EXPECT_EQ(references.value(key), QStringLiteral("nap_5"));
    }
    // A link or something else than a regular file is not read.
    QFile::remove(path);
    // The write that follows goes through the link and puts a well-formed entry into
    // elsewhere.json. The empty result is therefore due to the link, not to the content.
    QFile::link(folder.filePath("elsewhere.json"), path);
    write(QByteArray("{\"") + key.toUtf8() + "\":\"nap_3\"}");
    EXPECT_FALSE(references.value(key));
    QFile::remove(path);
    // Opening a pipe for reading normally waits until a writer appears, which here would hang the
    // test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_FALSE(references.value(key)) << "a pipe is neither read nor waited on";
}

// A link planted at the references file: the save replaces the link and leaves its target alone, and
// the saved movement keeps blocking the next sheet. A file that cannot be read at all blocks too.
TEST_F(NaturalMoneyStoreTest, ALinkAtTheReferencesIsNeverWrittenThroughAndWhatCannotBeReadBlocks)
{
    const QString target = folder.filePath("elsewhere.json");
    const auto writeFile = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    // The target's content shows later whether anything was written through the link.
    writeFile(target, "kept");
    ASSERT_TRUE(QFile::link(target, references->path()));

    store->bind(ana, base);
    EXPECT_TRUE(store->referencesUnreadable()) << "the link is not read";
    store->submit(QStringLiteral("tok"));
    ASSERT_TRUE(waitUntil([&] { return !store->hasSubmissionTask(); }));
    EXPECT_TRUE(client.proposals.empty()) << "what may be saved there blocks a new movement";
    EXPECT_EQ(store->error(), QString::fromUtf8(NaturalMoneyStore::unreadableMessage));
    // Forgetting renames the link itself and puts a readable file at the name, so the hold ends
    // and the target is not opened for writing.
    store->clearPending();
    EXPECT_FALSE(store->recovering()) << "forgetting sets the link aside";
    EXPECT_TRUE(QFileInfo(references->path() + ".unreadable").isSymLink()) << "the link itself, not its target";
    EXPECT_EQ(contents(target), QByteArray("kept"));

    // Once the link is gone, the next save goes into a file of its own.
    QFile::remove(references->path());
    // With no file at the name, the new store binds without a hold and can send its proposal.
    store = NaturalMoneyStore::create(client, *references, clock);
    store->bind(ana, base);
    fill(store);
    store->submit(QStringLiteral("tok"));
    ASSERT_TRUE(QFile::link(target, references->path())); // planted while the proposal is on its way
    // The id is saved during this call, when the link is already in place. Replacing the name by a
    // rename leaves the target alone, while opening the name to write would follow the link.
    answerProposal();
    EXPECT_EQ(contents(target), QByteArray("kept")) << "the link's target is never written";
    EXPECT_FALSE(QFileInfo(references->path()).isSymLink());
    struct stat info { };
    // lstat looks at the name itself; stat would report the target's mode if a link were there.
    ASSERT_EQ(::lstat(QFile::encodeName(references->path()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // The confirmation went out without an answer, so the saved nap_1 has to hold up the next
    // store.
    client.confirms[0].fail(APIError::networkError({}));
    ASSERT_TRUE(waitUntil([&] { return !store->busy(); }));

    auto next = NaturalMoneyStore::create(client, *references, clock);
    next->bind(ana, base);
    EXPECT_EQ(next->savedID(), QStringLiteral("nap_1")) << "the unknown outcome still blocks";
    EXPECT_TRUE(next->recovering());

    // Whatever cannot be read blocks; nothing saved, or only another account's, does not.
    const QString key = NaturalMoneyStore::pendingKey(ana, base);
    // Asked for a value, the references return nothing for all five files. The store must still
    // tell "nothing saved" from "cannot tell", because only the second may hide a movement that
    // was sent.
    const struct {
        const char* name;
        QByteArray bytes;
        bool blocks;
    } files[] = {
        {"corrupt", "{\"natural.money.pending", true},
        {"an array", "[\"nap_1\"]", true},
        {"a number for the key", QByteArray("{\"") + key.toUtf8() + "\":7}", true},
        {"empty", "", false},
        {"another account's", QByteArray("{\"") + NaturalMoneyStore::pendingKey(ben, base).toUtf8() + "\":\"x\"}",
         false},
    };
    for (const auto& f : files) {
        QFile::remove(references->path());
        writeFile(references->path(), f.bytes);
        auto bound = NaturalMoneyStore::create(client, *references, clock);
        bound->bind(ana, base);
        EXPECT_EQ(bound->referencesUnreadable(), f.blocks) << f.name;
        EXPECT_EQ(bound->recovering(), f.blocks) << f.name;
    }
}

// References that do not read hold every account until its movement is forgotten. Forgetting sets
// the file aside beside it, byte for byte and private, and puts a readable one in its place: the
// next start of that account is not held, while another account whose id the file may hold still is.
TEST_F(NaturalMoneyStoreTest, ForgettingWhatCannotBeReadSetsItAsideAndLiftsTheHoldForGood)
{
    const QString anaKey = NaturalMoneyStore::pendingKey(ana, base);
    const QString benKey = NaturalMoneyStore::pendingKey(ben, base);
    // In the last file only Ana's value is bad. Ben's id can be read, so it is expected to move
    // into the new file, while the other files leave it open whether he had one.
    const struct {
        const char* name;
        QByteArray bytes;
        bool benReadable; // Ben's id reads; else the file may hold it
    } files[] = {
        {"corrupt", "{\"natural.money.pending", false},
        {"an array", "[\"nap_1\"]", false},
        {"huge", QByteArray("{\"") + anaKey.toUtf8() + "\":\"nap_1\",\"pad\":\"" + QByteArray(300 * 1024, 'x') + "\"}",
         false},
        {"a number for the key, Ben's id readable",
         QByteArray("{\"") + anaKey.toUtf8() + "\":7,\"" + benKey.toUtf8() + "\":\"nap_ben\"}", true},
    };
    // A proposal is asked for, which a hold would refuse.
    const auto sends = [&](std::shared_ptr<NaturalMoneyStore>& s) {
        // The client gathers requests over all cases, so the check is on growth by one. Failing
        // the proposal at the end leaves no id saved, which keeps the store free for the steps
        // after it.
        const size_t before = client.proposals.size();
        fill(s);
        s->submit(QStringLiteral("tok"));
        ASSERT_EQ(client.proposals.size(), before + 1);
        client.proposals.back().fail(APIError::networkError({}));
        ASSERT_TRUE(waitUntil([&] { return !s->hasSubmissionTask(); }));
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        // A folder for each case, so that the file set aside gets the plain name every time.
        QTemporaryDir home;
        const QString path = home.filePath("natural-money-pending.json");
        {
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(f.bytes);
        }
        auto first = std::make_unique<NaturalPendingReferences>(path);
        auto held = NaturalMoneyStore::create(client, *first, clock);
        held->bind(ana, base);
        ASSERT_TRUE(held->referencesUnreadable());
        held->clearPending();
        EXPECT_FALSE(held->referencesUnreadable());
        EXPECT_FALSE(held->recovering());
        EXPECT_FALSE(held->error());
        // The helper's assertions return only from the helper, so this stops the test when one of
        // them fails.
        ASSERT_NO_FATAL_FAILURE(sends(held)) << "this run sends again";

        QFile aside(path + ".unreadable");
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_EQ(aside.readAll(), f.bytes) << "set aside whole";
        struct stat info { };
        ASSERT_EQ(::stat(QFile::encodeName(aside.fileName()).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);

        // The next start: a new store on the same folder.
        held.reset();
        // The store is let go first, then the references it was made with. Nothing held in memory
        // reaches the next start, which has the folder alone.
        first.reset();
        NaturalPendingReferences again(path);
        auto next = NaturalMoneyStore::create(client, again, clock);
        next->bind(ana, base);
        EXPECT_FALSE(next->referencesUnreadable());
        EXPECT_FALSE(next->recovering());
        ASSERT_NO_FATAL_FAILURE(sends(next)) << "the next start sends too";
        EXPECT_TRUE(QFileInfo::exists(aside.fileName())) << "opening the file again keeps what was set aside";

        // Ana has forgotten, but that must not speak for Ben. He is held in every case, either by
        // his own nap_ben or because his id may be in the file set aside.
        auto other = NaturalMoneyStore::create(client, again, clock);
        other->bind(ben, base);
        EXPECT_EQ(other->referencesUnreadable(), !f.benReadable) << "Ben's movement may be in the file set aside";
        EXPECT_EQ(other->savedID(), f.benReadable ? std::optional(QStringLiteral("nap_ben")) : std::nullopt);
        EXPECT_TRUE(other->recovering());
        other->clearPending();
        EXPECT_FALSE(other->recovering());
        // Fresh stores for both users show that the second forgetting was written to disk and did
        // not undo the first.
        auto benAgain = NaturalMoneyStore::create(client, again, clock);
        benAgain->bind(ben, base);
        EXPECT_FALSE(benAgain->recovering());
        auto anaAgain = NaturalMoneyStore::create(client, again, clock);
        anaAgain->bind(ana, base);
        EXPECT_FALSE(anaAgain->recovering()) << "one account forgetting keeps the other's forgotten";
    }

    // A second file that does not read is set aside under a name of its own.
    QTemporaryDir home;
    const QString path = home.filePath("natural-money-pending.json");
    NaturalPendingReferences twice(path);
    // Each round removes the readable file that the save left and plants another that does not
    // read.
    for (const QByteArray& bytes : {QByteArray("first"), QByteArray("second")}) {
        QFile::remove(path);
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        EXPECT_TRUE(twice.setValue(anaKey, QStringLiteral("nap_1"))) << "a save sets it aside as well";
        EXPECT_EQ(twice.value(anaKey), QStringLiteral("nap_1"));
        // The save answers for Ana's key alone; what the file set aside held for Ben stays
        // unknown.
        EXPECT_TRUE(twice.saved(benKey).unreadable);
    }
    const auto kept = [&](const QString& name) {
        QFile f(home.filePath(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("missing");
    };
    // The first takes the plain name and the second "-2", so no "-1" is made.
    EXPECT_EQ(kept("natural-money-pending.json.unreadable"), QByteArray("first"));
    EXPECT_EQ(kept("natural-money-pending.json.unreadable-2"), QByteArray("second"));
}

// A forget that cannot be written (a full disk) takes back the name it set the file aside under, so
// the file is forgotten once there is room, however often it failed before; the newest few files set
// aside are kept.
TEST_F(NaturalMoneyStoreTest, SettingAsideLeavesNothingWhenTheWriteFailsAndKeepsTheNewestFew)
{
    const QString path = references->path();
    const QString name = QFileInfo(path).fileName();
    const auto plant = [&](const QString& at, const QByteArray& bytes) {
        QFile::remove(at);
        QFile out(at);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    };
    // The System and Hidden filters bring in broken links and special files too, so a leftover of
    // any sort under this name would show.
    const auto setAside = [&] {
        return QDir(folder.path())
            .entryList({name + QStringLiteral(".unreadable*")}, QDir::AllEntries | QDir::System | QDir::Hidden);
    };
    const auto listed = [&] { return setAside().join(u' ').toStdString(); };
    const QByteArray corrupt = "{\"natural.money.pending";
    ASSERT_NO_FATAL_FAILURE(plant(path, corrupt));
    store->bind(ana, base);
    ASSERT_TRUE(store->referencesUnreadable());
    {
        // If each failed attempt left its name behind, 120 of them would pile up and could push
        // out files worth keeping.
        const FullDisk full;
        for (int i = 0; i < 120; ++i)
            store->clearPending();
    }
    EXPECT_TRUE(store->referencesUnreadable()) << "nothing could be written";
    EXPECT_EQ(listed(), "") << "no name is left of the failed attempts";
    EXPECT_EQ(contents(path), corrupt) << "the file stays at its name";
    // The limit ended with the block above, so this attempt can write.
    store->clearPending();
    EXPECT_FALSE(store->referencesUnreadable()) << "forgotten once there is room";
    EXPECT_EQ(listed(), (name + QStringLiteral(".unreadable")).toStdString());
    EXPECT_EQ(contents(folder.filePath(name + QStringLiteral(".unreadable"))), corrupt);

    // Each file that does not read is set aside in turn; the oldest go.
    const QString key = NaturalMoneyStore::pendingKey(ana, base);
    // Three more than are kept, on top of the one already set aside, so the oldest four have to
    // go.
    const int planted = int(NaturalPendingReferences::keptSetAside) + 3;
    for (int i = 0; i < planted; ++i) {
        ASSERT_NO_FATAL_FAILURE(plant(path, "unreadable " + QByteArray::number(i)));
        ASSERT_TRUE(references->setValue(key, QStringLiteral("nap_1")));
    }
    // Compared by content, not by name, since the numbers in the names depend on how files were
    // set aside. Each planted file holds its own number, so no two fall together in the set.
    QSet<QByteArray> kept;
    for (const QString& aside : setAside())
        kept.insert(contents(folder.filePath(aside)));
    QSet<QByteArray> newest;
    // Starts at 3, because planted is the number kept plus three.
    for (int i = planted - int(NaturalPendingReferences::keptSetAside); i < planted; ++i)
        newest.insert("unreadable " + QByteArray::number(i));
    EXPECT_EQ(kept, newest);
}

// A name planted beside the file at the highest number counted, or near it: each file that does not read
// is still set aside and forgotten, under names that are counted and so trimmed to the newest few. A
// name past the numbers counted is no name of the program's, and stays as it is.
TEST(NaturalPendingReferences, SettingAsideBesideAPlantedHighNumberKeepsForgetting)
{
    // The highest number counted is 999999999. From 999999994 only five numbers are left above it,
    // fewer than the files set aside below, so the numbering runs into the end partway through.
    const struct {
        const char* planted;
        bool counted;
    } cases[] = {
        {"natural-money-pending.json.unreadable-999999999", true},
        {"natural-money-pending.json.unreadable-999999994", true},
        {"natural-money-pending.json.unreadable-1000000000", false},
        {"natural-money-pending.json.unreadable-2147483647", false},
    };
    const QString key = NaturalMoneyStore::pendingKey(ana, base);
    // More than are kept, so the planted name is pushed out if it is counted.
    const int files = int(NaturalPendingReferences::keptSetAside) + 8;
    for (const auto& c : cases)
        for (const bool refused : {false, true}) {
            SCOPED_TRACE(std::string(c.planted) + (refused ? ", the file system refusing RENAME_NOREPLACE" : ""));
            // Both ways of giving a name without overwriting an existing one are run: with the
            // flag, and with the file system refusing it.
            noReplaceRefused = refused;
            // A failed assertion leaves the test at once. The guard still clears the switch, which
            // other tests in the program share.
            const auto restore = qScopeGuard([] { noReplaceRefused = false; });
            QTemporaryDir folder;
            const QString path = folder.filePath("natural-money-pending.json");
            // The name is removed first because each forgetting leaves a readable file there.
            const auto plant = [](const QString& at, const QByteArray& bytes) {
                QFile::remove(at);
                QFile out(at);
                ASSERT_TRUE(out.open(QIODevice::WriteOnly));
                out.write(bytes);
            };
            ASSERT_NO_FATAL_FAILURE(plant(folder.filePath(c.planted), "planted"));
            NaturalPendingReferences references(path);
            for (int i = 0; i < files; ++i) {
                ASSERT_NO_FATAL_FAILURE(plant(path, "unreadable " + QByteArray::number(i)));
                // Removing a key that the file cannot show still sets the file aside, and the key
                // then counts as forgotten.
                ASSERT_TRUE(references.remove(key)) << "forgetting the file " << i;
                ASSERT_FALSE(references.saved(key).unreadable) << i;
            }
            QSet<QByteArray> kept;
            // A planted name that is not counted is left out here, since it takes no part in the
            // trimming.
            for (const QString& aside : QDir(folder.path()).entryList({QStringLiteral("*.unreadable*")}, QDir::Files))
                if (aside != QLatin1String(c.planted) || c.counted)
                    kept.insert(contents(folder.filePath(aside)));
            QSet<QByteArray> newest;
            for (int i = files - int(NaturalPendingReferences::keptSetAside); i < files; ++i)
                newest.insert("unreadable " + QByteArray::number(i));
            EXPECT_EQ(kept, newest) << "only the newest few are kept, the planted name trimmed as the oldest";
            // A counted name is older than everything set aside later and goes first. One past the
            // range is not touched, and its content is checked below.
            EXPECT_EQ(QFileInfo::exists(folder.filePath(c.planted)), !c.counted);
            if (!c.counted) {
                EXPECT_EQ(contents(folder.filePath(c.planted)), QByteArray("planted"));
            }
        }
}

// Renumbered beside a name planted at the last number counted: the names set aside are then the plain one,
// "-2", "-3"…, oldest first, and the file set aside now comes after them.
TEST(NaturalPendingReferences, RenumberingPutsTheOldestUnderThePlainName)
{
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "the file system refusing RENAME_NOREPLACE" : "");
        noReplaceRefused = refused;
        const auto restore = qScopeGuard([] { noReplaceRefused = false; });
        QTemporaryDir folder;
        const QString path = folder.filePath("natural-money-pending.json");
        const QString stem = path + QStringLiteral(".unreadable");
        const auto plant = [](const QString& at, const QByteArray& bytes) {
            QFile out(at);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        };
        // Planted out of order on purpose: the newest is written first, so the order can only be
        // taken from the numbers, 4 before 999999990 before 999999999.
        ASSERT_NO_FATAL_FAILURE(plant(stem + QStringLiteral("-999999999"), "newest"));
        ASSERT_NO_FATAL_FAILURE(plant(stem + QStringLiteral("-4"), "oldest"));
        ASSERT_NO_FATAL_FAILURE(plant(stem + QStringLiteral("-999999990"), "older"));
        ASSERT_NO_FATAL_FAILURE(plant(path, "does not read"));
        NaturalPendingReferences references(path);
        // No number is left above 999999999, so the names are counted afresh: -4 becomes the plain
        // name, -999999990 becomes -2 and -999999999 becomes -3. That frees -4 for the file set
        // aside now.
        ASSERT_TRUE(references.remove(NaturalMoneyStore::pendingKey(ana, base)));
        QStringList names;
        for (const QString& name : QDir(folder.path()).entryList({QStringLiteral("*.unreadable*")}, QDir::Files))
            names << name + u'=' + QString::fromUtf8(contents(folder.filePath(name)));
        // Folder listings have no order to rely on here. Sorted, "-" comes before "=", which is
        // why the plain name stands last below.
        names.sort();
        EXPECT_EQ(names, (QStringList{"natural-money-pending.json.unreadable-2=older",
                                      "natural-money-pending.json.unreadable-3=newest",
                                      "natural-money-pending.json.unreadable-4=does not read",
                                      "natural-money-pending.json.unreadable=oldest"}));
    }
}

// A hard link planted at the file's name, to a file of the user's own: it is set aside, and that
// file keeps its mode and what it holds.
TEST_F(NaturalMoneyStoreTest, SettingAsideAHardLinkLeavesTheLinkedFilesMode)
{
    const QString path = references->path();
    const QString key = NaturalMoneyStore::pendingKey(ana, base);
    const QString notes = folder.filePath(QStringLiteral("notes.txt"));
    {
        QFile out(notes);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write("my notes");
    }
    // Set explicitly, since the mode of a new file depends on the umask of the run.
    ASSERT_EQ(::chmod(QFile::encodeName(notes).constData(), 0644), 0);
    // Both names now lead to the same file, so a change of mode or content made through one shows
    // under the other.
    ASSERT_EQ(::link(QFile::encodeName(notes).constData(), QFile::encodeName(path).constData()), 0);
    // The notes are not JSON, so the file does not read as references.
    EXPECT_TRUE(references->saved(key).unreadable);
    // The file set aside is still the notes file under a further name. Making it private with a
    // chmod, as might be done for a file with one name, would change the notes as well.
    EXPECT_TRUE(references->remove(key));
    struct stat linked {
    }, replaced{};
    ASSERT_EQ(::stat(QFile::encodeName(notes).constData(), &linked), 0);
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &replaced), 0);
    EXPECT_EQ(linked.st_mode & 0777, 0644u) << "another file's mode stays";
    EXPECT_EQ(contents(notes), QByteArray("my notes"));
    // Another inode shows that a new file was put at the name, and not the old one written over.
    EXPECT_NE(replaced.st_ino, linked.st_ino);
    EXPECT_EQ(replaced.st_mode & 0777, 0600u);
    EXPECT_FALSE(references->saved(key).unreadable);
}

// A write killed before its rename leaves a temporary file with approval ids in it; the next
// opening removes it, and nothing else.
TEST(NaturalPendingReferences, OpeningRemovesWhatInterruptedWritesLeft)
{
    QTemporaryDir folder;
    // All six hold the same readable entry, so what is removed is decided by the name alone: a
    // leading dot, this file's own name and ".partial-". Leftovers of other.json are not this
    // file's to delete.
    const struct {
        const char* name;
        bool removed;
    } files[] = {
        {".natural-money-pending.json.partial-aB3xYz", true},
        {".natural-money-pending.json.partial-000000", true},
        {"natural-money-pending.json", false},
        {"natural-money-pending.json.unreadable", false},
        {"natural-money-pending.json.unreadable-2", false},
        {".other.json.partial-aB3xYz", false},
    };
    for (const auto& f : files)
        ASSERT_TRUE(PrivateFiles::write(folder.filePath(f.name), "{\"natural.money.pending.x\":\"nap_1\"}"));
    // The cleaning happens in the constructor, so the files have to be there before it runs.
    NaturalPendingReferences references(folder.filePath("natural-money-pending.json"));
    for (const auto& f : files)
        EXPECT_EQ(!QFileInfo::exists(folder.filePath(f.name)), f.removed) << f.name;
    // The references file itself came through the cleaning and still reads.
    EXPECT_EQ(references.value(QStringLiteral("natural.money.pending.x")), QStringLiteral("nap_1"));
}
