/*
 * Runs BridgeStore on a real folder inside a temporary directory. The tests go through read and
 * change, then look at state.json itself, or first put damaged bytes, links or a held lock in the
 * folder to see how a transaction ends. A counter in the store's callback shows which changes are
 * announced. Where another process is needed, a second BridgeStore or a plain file descriptor on
 * the same folder plays its part.
 */
#include "TessaryCore/dictation/BridgeStore.h"
#include "tests/core/dictation/DictationFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

// The order of the members matters. The folder path is built from temp, and the store from the
// folder and the counter; on destruction the store goes first and the temporary directory after
// it.
class BridgeStoreTest : public ::testing::Test {
protected:
    QTemporaryDir temp;
    QString folder = temp.path() + QStringLiteral("/QuilletBridge");
    int posts = 0;
    BridgeStore store{folder, [this] { ++posts; }};

    QString statePath() const { return folder + QStringLiteral("/state.json"); }
    // A file that is missing or can't be opened gives empty bytes, just like an empty file, so a
    // non-empty result proves that a state was written.
    QByteArray stateBytes() const
    {
        QFile file(statePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Writes past the store, without its lock or callback. A failed ASSERT only leaves this
    // helper, not the test that called it.
    void writeState(const QByteArray& bytes)
    {
        QDir().mkpath(folder);
        QFile file(statePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    DictationSession session(Phase phase) const
    {
        DictationSession s(sessionID, accountA, Source::keyboard, keyboardK, documentD, false, std::nullopt, at(100));
        s.phase = phase;
        return s;
    }
};

TEST_F(BridgeStoreTest, FirstReadMakesThePrivateFolderAndLockButNoState)
{
    EXPECT_EQ(store.read(), BridgeState{});
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/state.lock")));
    EXPECT_FALSE(QFileInfo::exists(statePath()));
    // The masked bits have to be empty: neither the group nor others may read the folder.
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    EXPECT_EQ(posts, 0);
}

TEST_F(BridgeStoreTest, OnlyChangesOfAccountSessionPhaseOrStopAreAnnounced)
{
    // A change that is not announced is still saved, which the check for non-empty bytes shows.
    store.change([](BridgeState& s) { s.defaultStyle = DictationStyle::casual(); });
    EXPECT_EQ(posts, 0);
    EXPECT_FALSE(stateBytes().isEmpty());
    store.change([](BridgeState& s) { s.heartbeat = at(5); });
    EXPECT_EQ(posts, 0);

    // Account and session change in one transaction, which gives one announcement, not two. The
    // counts below keep adding up from here.
    store.change([&](BridgeState& s) {
        s.accountID = accountA;
        s.session = session(Phase::requested);
    });
    EXPECT_EQ(posts, 1);
    store.change([](BridgeState& s) { s.session->level = 0.5f; });
    EXPECT_EQ(posts, 1);
    store.change([](BridgeState& s) { s.session->phase = Phase::recording; });
    EXPECT_EQ(posts, 2);
    store.change([](BridgeState& s) { s.session.reset(); });
    EXPECT_EQ(posts, 3);
    store.change([](BridgeState& s) { s.stopRequested = true; });
    EXPECT_EQ(posts, 4);
}

TEST_F(BridgeStoreTest, TheFileIsTheSharedShape)
{
    store.change([&](BridgeState& s) {
        s.accountID = accountA;
        s.heartbeat = at(12.25);
    });
    const QByteArray bytes = stateBytes();
    EXPECT_FALSE(bytes.contains('\n'));
    const QJsonObject object = QJsonDocument::fromJson(bytes).object();
    // QUuid gives lower-case text, while the file holds upper case.
    EXPECT_EQ(object.value("accountID").toString(), accountA.toString(QUuid::WithoutBraces).toUpper());
    EXPECT_EQ(object.value("heartbeat").toDouble(), 12.25);
    EXPECT_EQ(object.value("stopRequested"), QJsonValue(false));
    EXPECT_FALSE(object.contains("session"));
    EXPECT_FALSE(object.contains("idleDeadline"));
}

TEST_F(BridgeStoreTest, AThrowingBodyLeavesTheFileAsItWas)
{
    store.change([&](BridgeState& s) { s.accountID = accountA; });
    const QByteArray before = stateBytes();
    // The change that set up the file has been announced itself, so the count starts again from
    // zero.
    posts = 0;
    EXPECT_THROW(store.change([](BridgeState& s) {
        // The body alters the state before it throws, so the test shows that a half-made change is
        // dropped and not saved.
        s.accountID.reset();
        throw BridgeFailure(BridgeError::unavailable);
    }),
                 BridgeFailure);
    EXPECT_EQ(stateBytes(), before);
    EXPECT_EQ(posts, 0);
}

TEST_F(BridgeStoreTest, AHeldLockMakesEveryTransactionBusy)
{
    // Makes the lock file, since the open below has no O_CREAT and would fail without it.
    store.read();
    const int other = ::open(QFile::encodeName(folder + QStringLiteral("/state.lock")).constData(), O_RDWR);
    ASSERT_GE(other, 0);
    // A flock lock belongs to the open file description, so this second descriptor blocks the
    // store even within one process. LOCK_NB keeps the test from hanging if the lock is already
    // taken.
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    try {
        store.read();
        // Without this line a read that succeeded would pass unnoticed, as the check of the error
        // sits in the catch block.
        ADD_FAILURE() << "read while locked";
    } catch (const BridgeFailure& failure) {
        EXPECT_EQ(failure.error(), BridgeError::busy);
    }
    EXPECT_THROW(store.change([](BridgeState& s) { s.stopRequested = true; }), BridgeFailure);
    ::close(other);
    EXPECT_NO_THROW(store.read());
}

// A record the store cannot trust is never read, written over or repaired: the keyboard replaces it.
TEST_F(BridgeStoreTest, UnreadableRecordsFailEveryTransactionAndStayUntouched)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The last record is valid JSON whose extra key the reader would ignore. With maxStateBytes
    // letters plus the text around them it is over the limit, so only its size can be the reason
    // for the failure.
    const std::vector<Case> cases{
        {"not JSON", "{\"stopRequested\": fal"},
        {"no stopRequested", "{}"},
        {"an identifier that is no UUID", "{\"stopRequested\":false,\"accountID\":\"not-a-uuid\"}"},
        {"too large", "{\"stopRequested\":false,\"pad\":\"" + QByteArray(BridgeStore::maxStateBytes, 'x') + "\"}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeState(c.bytes);
        EXPECT_ANY_THROW(store.read());
        EXPECT_ANY_THROW(store.change([](BridgeState& s) { s.stopRequested = true; }));
        EXPECT_EQ(stateBytes(), c.bytes);
    }
}

TEST_F(BridgeStoreTest, ALinkInPlaceOfTheRecordIsRefused)
{
    QTemporaryDir elsewhere;
    const QString target = elsewhere.path() + QStringLiteral("/other.json");
    QFile file(target);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The target holds a readable state, so the refusal is due to the link and not to the content.
    file.write("{\"stopRequested\":false}");
    file.close();
    store.read();
    ASSERT_TRUE(QFile::link(target, statePath()));
    EXPECT_ANY_THROW(store.read());
}

TEST_F(BridgeStoreTest, AWriteKilledHalfWayLeavesNothingTheNextStartKeeps)
{
    store.change([&](BridgeState& s) { s.accountID = accountA; });
    const QString left = folder + QStringLiteral("/.state.json.partial-Qx81kd");
    // Only the file named like a partial write may go. This one has damaged content too, but a
    // different name, and has to stay.
    const QString other = folder + QStringLiteral("/state.json.old");
    for (const QString& path : {left, other}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"stopRequested\": tr");
    }
    BridgeStore next(folder);
    EXPECT_EQ(next.read().accountID, accountA);
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_TRUE(QFileInfo::exists(other));
}

// A link at the lock could make the store create, or lock, a file elsewhere: the transaction fails
// and the link's target is left as it was, or never made.
TEST_F(BridgeStoreTest, ALinkInPlaceOfTheLockFailsTheTransactionAndLeavesItsTargetAlone)
{
    QTemporaryDir elsewhere;
    const QString existing = elsewhere.path() + QStringLiteral("/existing");
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep");
    file.close();
    const QString absent = elsewhere.path() + QStringLiteral("/absent");
    for (const QString& target : {existing, absent}) {
        SCOPED_TRACE(target.toStdString());
        const QString lock = folder + QStringLiteral("/state.lock");
        // From the second pass on, this removes the link left by the pass before, not its target.
        // On the first pass there is nothing to remove, so the result is not checked.
        QFile::remove(lock);
        store.read(); // the private folder and lock, as the store makes them
        ASSERT_TRUE(QFile::remove(lock));
        ASSERT_TRUE(QFile::link(target, lock));
        EXPECT_ANY_THROW(store.change([&](BridgeState& s) { s.accountID = accountA; }));
        EXPECT_ANY_THROW(store.read());
        EXPECT_FALSE(QFileInfo::exists(statePath()));
        QFile after(target);
        if (target == absent) {
            EXPECT_FALSE(after.exists());
        } else {
            ASSERT_TRUE(after.open(QIODevice::ReadOnly));
            EXPECT_EQ(after.readAll(), "keep");
        }
    }
    EXPECT_EQ(posts, 0);
}

TEST_F(BridgeStoreTest, OwnWritesAreToldApartFromTheKeyboards)
{
    store.change([&](BridgeState& s) { s.accountID = accountA; });
    EXPECT_FALSE(store.changedSinceOwnWrite());
    // Each store knows only its own writes, so a change made through this one counts as foreign
    // for the first.
    BridgeStore keyboard(folder);
    keyboard.change([](BridgeState& s) { s.stopRequested = true; });
    EXPECT_TRUE(store.changedSinceOwnWrite());
}

} // namespace
} // namespace tessary::test
