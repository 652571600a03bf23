/*
 * Runs the string store over an in-memory keychain whose writes can be made to fail, checking that
 * values are replaced, kept after a refused write and read as absent when missing or undecodable.
 * Each task is run to its end before the next starts, so every step sees the state left by the one
 * before.
 */
#include "Tessary/platform/InMemoryKeychain.h"
#include "Tessary/platform/KeychainStore.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

namespace tessary {
namespace {

TEST(KeychainStore, OverwritesInPlaceAndKeepsTheOldValueWhenAWriteFails)
{
    InMemoryKeychain keychain;
    KeychainStore store(keychain);
    EXPECT_EQ(test::runTask(store.string(QStringLiteral("authToken"))), std::nullopt);

    ASSERT_TRUE(test::runTask(store.set(QStringLiteral("one"), QStringLiteral("authToken"))));
    ASSERT_TRUE(test::runTask(store.set(QStringLiteral("two"), QStringLiteral("authToken"))));
    EXPECT_EQ(test::runTask(store.string(QStringLiteral("authToken"))), QStringLiteral("two"));
    EXPECT_EQ(keychain.itemCount(), 1);

    // A refused write is reported and loses nothing.
    keychain.setFailWrites(true);
    EXPECT_FALSE(test::runTask(store.set(QStringLiteral("three"), QStringLiteral("authToken"))));
    EXPECT_EQ(test::runTask(store.string(QStringLiteral("authToken"))), QStringLiteral("two"));

    // Bytes that are not UTF-8 read as absent.
    keychain.setFailWrites(false);
    // Written straight to the keychain under the store's own service name, because set() takes
    // text and could not produce these bytes.
    ASSERT_EQ(
        keychain.writeNow(QString::fromLatin1(KeychainStore::service), QStringLiteral("bad"), QByteArray("\xff\xfe")),
        Keychain::Status::success);
    EXPECT_EQ(test::runTask(store.string(QStringLiteral("bad"))), std::nullopt);

    test::runTask(store.deleteKey(QStringLiteral("authToken")));
    // The second deletion meets a key that is already gone and must change nothing.
    test::runTask(store.deleteKey(QStringLiteral("authToken")));
    EXPECT_EQ(test::runTask(store.string(QStringLiteral("authToken"))), std::nullopt);
    EXPECT_EQ(KeychainStore::pushBindingKey(QStringLiteral("https://api.tessary.app")),
              QStringLiteral("quibbPushBinding-https://api.tessary.app"));
}

} // namespace
} // namespace tessary
