/*
 * Exercises the keychain against a running Secret Service: single operations, operations queued
 * without waiting, the string store on top, and items written by the secret-tool program. The
 * tests skip unless the environment variable announces the private session. Each uses a random
 * service name, so leftovers of one run cannot be found by another.
 */
#include "Tessary/platform/KeychainStore.h"
#include "Tessary/platform/SecretServiceKeychain.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QUuid>

namespace tessary {
namespace {

// Runs against a real Secret Service: scripts/test.sh starts a private D-Bus session with an
// unlocked gnome-keyring and sets TESSARY_SECRET_SERVICE_TEST=1.
TEST(SecretServiceKeychain, StoresReplacesAndRemovesItemsInTheRealKeyring)
{
    if (qEnvironmentVariable("TESSARY_SECRET_SERVICE_TEST") != u"1") {
        GTEST_SKIP() << "needs the private keyring session of scripts/test.sh";
    }
    SecretServiceKeychain keychain;
    const QString service = QStringLiteral("com.tessary.test.") + QUuid::createUuid().toString(QUuid::Id128);
    const QString account = QStringLiteral("authToken");

    using test::runTask;
    EXPECT_EQ(runTask(keychain.read(service, account)).status, Keychain::Status::notFound);
    ASSERT_EQ(runTask(keychain.write(service, account, "first")), Keychain::Status::success);
    // The second write ends in a two-byte UTF-8 character, so the read below also shows that bytes
    // beyond ASCII come back unchanged.
    ASSERT_EQ(runTask(keychain.write(service, account, "second\xc3\xa9")), Keychain::Status::success);
    const auto read = runTask(keychain.read(service, account));
    EXPECT_EQ(read.status, Keychain::Status::success);
    EXPECT_EQ(read.data, QByteArray("second\xc3\xa9"));
    EXPECT_EQ(runTask(keychain.read(service, QStringLiteral("other"))).status, Keychain::Status::notFound);

    EXPECT_EQ(runTask(keychain.remove(service, account)), Keychain::Status::success);
    EXPECT_EQ(runTask(keychain.read(service, account)).status, Keychain::Status::notFound);
    // Removing what is already gone may report success or notFound; only failure is wrong.
    EXPECT_NE(runTask(keychain.remove(service, account)), Keychain::Status::failure);

    // Calls asked for at once, none awaited before the next: carried out in the order asked, so the
    // write that came last is what is stored, and a read asked after a removal finds nothing.
    QList<Keychain::Status> statuses;
    QList<QByteArray> reads;
    // The coroutine refers to its captures through this lambda object, so the lambda must be a
    // named local that outlives the pending calls. The task is moved into the coroutine's own
    // frame, and the returned task can be dropped while the coroutine runs on.
    const auto note = [&](QCoro::Task<Keychain::Status> task) -> QCoro::Task<> {
        statuses << co_await std::move(task);
    };
    const auto noteRead = [&](QCoro::Task<Keychain::ReadResult> task) -> QCoro::Task<> {
        reads << (co_await std::move(task)).data;
    };
    note(keychain.write(service, account, "one"));
    note(keychain.write(service, account, "two"));
    noteRead(keychain.read(service, account));
    note(keychain.remove(service, account));
    noteRead(keychain.read(service, account));
    note(keychain.write(service, account, "three"));
    auto last = keychain.read(service, account);
    // No event loop has run since the first of these calls, so no read can have been answered yet.
    EXPECT_TRUE(reads.isEmpty()) << "nothing waited for the keyring";
    // Waiting for the last read alone is enough: operations finish in the order asked, so the six
    // before it are done by then.
    EXPECT_EQ(runTask(std::move(last)).data, QByteArray("three"));
    // The first read follows the writes of "one" and "two" and sees "two"; the second follows the
    // removal and carries empty data.
    EXPECT_EQ(reads, (QList<QByteArray>{"two", QByteArray()}));
    // Three writes and one removal.
    EXPECT_EQ(statuses.size(), 4);
    EXPECT_FALSE(statuses.contains(Keychain::Status::failure));
    runTask(keychain.remove(service, account));

    // The session store on the real keyring.
    KeychainStore store(keychain);
    ASSERT_TRUE(runTask(store.set(QStringLiteral("token-1"), QStringLiteral("integrationProbe"))));
    ASSERT_TRUE(runTask(store.set(QStringLiteral("token-2"), QStringLiteral("integrationProbe"))));
    EXPECT_EQ(runTask(store.string(QStringLiteral("integrationProbe"))), QStringLiteral("token-2"));
    runTask(store.deleteKey(QStringLiteral("integrationProbe")));
    EXPECT_EQ(runTask(store.string(QStringLiteral("integrationProbe"))), std::nullopt);
}

// Items that Qt's keychain library or another client stored as text, under the same schema and
// attributes, keep reading; a write over one replaces it rather than leaving it to be read first.
TEST(SecretServiceKeychain, ReadsAndReplacesTextItemsOfOtherClients)
{
    if (qEnvironmentVariable("TESSARY_SECRET_SERVICE_TEST") != u"1") {
        GTEST_SKIP() << "needs the private keyring session of scripts/test.sh";
    }
    const QString service = QStringLiteral("com.tessary.test.") + QUuid::createUuid().toString(QUuid::Id128);
    QProcess store;
    // The attribute pairs must match those the keychain searches by, or its read below would not
    // find this item.
    store.start(QStringLiteral("secret-tool"),
                {QStringLiteral("store"), QStringLiteral("--label=stored elsewhere"), QStringLiteral("xdg:schema"),
                 QStringLiteral("org.qt.keychain"), QStringLiteral("user"), QStringLiteral("authToken"),
                 QStringLiteral("server"), service, QStringLiteral("type"), QStringLiteral("plaintext")});
    ASSERT_TRUE(store.waitForStarted());
    store.write("token from the shell \xe2\x9c\x93");
    // secret-tool reads the secret from its standard input up to the end, so it would not finish
    // while the channel stays open.
    store.closeWriteChannel();
    ASSERT_TRUE(store.waitForFinished());
    ASSERT_EQ(store.exitCode(), 0) << store.readAllStandardError().toStdString();

    using test::runTask;
    SecretServiceKeychain keychain;
    const auto account = QStringLiteral("authToken");
    EXPECT_EQ(runTask(keychain.read(service, account)).data, QByteArray("token from the shell \xe2\x9c\x93"));
    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end and leave the array empty.
    const QByteArray binary("\x00\x01\xff binary", 10);
    ASSERT_EQ(runTask(keychain.write(service, account, binary)), Keychain::Status::success);
    EXPECT_EQ(runTask(keychain.read(service, account)).data, binary);

    QProcess lookup;
    // Asks for the type "plaintext" only, so it finds the old text item if that is still there
    // beside the binary one.
    lookup.start(QStringLiteral("secret-tool"),
                 {QStringLiteral("lookup"), QStringLiteral("user"), account, QStringLiteral("server"), service,
                  QStringLiteral("type"), QStringLiteral("plaintext")});
    ASSERT_TRUE(lookup.waitForFinished());
    EXPECT_TRUE(lookup.readAllStandardOutput().isEmpty()) << "the text item was left to be read first";
    EXPECT_EQ(runTask(keychain.remove(service, account)), Keychain::Status::success);
    // After a single removal nothing is found, so no second item was hidden behind the first.
    EXPECT_EQ(runTask(keychain.read(service, account)).status, Keychain::Status::notFound);
}

} // namespace
} // namespace tessary
