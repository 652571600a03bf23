#include "Tessary/platform/KeychainStore.h"
#include "Tessary/platform/SecretServiceKeychain.h"

#include <gtest/gtest.h>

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

    EXPECT_EQ(keychain.read(service, account).status, Keychain::Status::notFound);
    ASSERT_EQ(keychain.write(service, account, "first"), Keychain::Status::success);
    ASSERT_EQ(keychain.write(service, account, "second\xc3\xa9"), Keychain::Status::success);
    const auto read = keychain.read(service, account);
    EXPECT_EQ(read.status, Keychain::Status::success);
    EXPECT_EQ(read.data, QByteArray("second\xc3\xa9"));
    EXPECT_EQ(keychain.read(service, QStringLiteral("other")).status, Keychain::Status::notFound);

    EXPECT_EQ(keychain.remove(service, account), Keychain::Status::success);
    EXPECT_EQ(keychain.read(service, account).status, Keychain::Status::notFound);
    EXPECT_NE(keychain.remove(service, account), Keychain::Status::failure);

    // The session store on the real keyring.
    KeychainStore store(keychain);
    ASSERT_TRUE(store.set(QStringLiteral("token-1"), QStringLiteral("integrationProbe")));
    ASSERT_TRUE(store.set(QStringLiteral("token-2"), QStringLiteral("integrationProbe")));
    EXPECT_EQ(store.string(QStringLiteral("integrationProbe")), QStringLiteral("token-2"));
    store.deleteKey(QStringLiteral("integrationProbe"));
    EXPECT_EQ(store.string(QStringLiteral("integrationProbe")), std::nullopt);
}

} // namespace
} // namespace tessary
