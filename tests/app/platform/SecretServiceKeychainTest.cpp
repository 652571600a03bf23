#include "Tessary/platform/KeychainStore.h"
#include "Tessary/platform/SecretServiceKeychain.h"
#include "tests/app/platform/HeldSecretService.h"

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
    // However loaded the machine, the test's own keyring never asks anything: no answer comes late.
    SecretServiceKeychain keychain({}, std::chrono::minutes(1));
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

namespace tessary {
namespace {

// A keyring that keeps the user waiting holds no caller up: a change answers failure (nothing is
// stored yet) and is made later, in the order asked; meanwhile the item reads as last asked.
TEST(SecretServiceKeychain, ChangesTheKeyringHoldsAreMadeLaterInOrder)
{
    test::HeldSecretService service;
    SecretServiceKeychain keychain(service.backend(), std::chrono::milliseconds(0));
    const QString app = QStringLiteral("com.tessary.app");
    EXPECT_EQ(keychain.write(app, QStringLiteral("authToken"), "first"), Keychain::Status::failure);
    EXPECT_EQ(keychain.write(app, QStringLiteral("authToken"), "second"), Keychain::Status::failure);
    EXPECT_EQ(keychain.read(app, QStringLiteral("authToken")).data, QByteArray("second"));
    EXPECT_EQ(keychain.remove(app, QStringLiteral("authToken")), Keychain::Status::failure);
    EXPECT_EQ(keychain.read(app, QStringLiteral("authToken")).status, Keychain::Status::notFound)
        << "a sign-out is never undone by a write that was still waiting";
    ASSERT_EQ(service.held.size(), 1u) << "one change at a time";
    EXPECT_EQ(keychain.pendingChanges(), 3);

    service.answerNext();
    EXPECT_EQ(service.items.at(QStringLiteral("com.tessary.app/authToken")), "first");
    service.answerNext();
    EXPECT_EQ(service.items.at(QStringLiteral("com.tessary.app/authToken")), "second");
    service.answerNext();
    EXPECT_FALSE(service.items.contains(QStringLiteral("com.tessary.app/authToken")));
    EXPECT_EQ(keychain.pendingChanges(), 0);
    EXPECT_TRUE(service.held.empty());

    // Once nothing waits, reads ask the service again.
    service.items[QStringLiteral("com.tessary.app/authUserID")] = "user";
    EXPECT_EQ(keychain.read(app, QStringLiteral("authUserID")).data, QByteArray("user"));
    EXPECT_EQ(keychain.read(app, QStringLiteral("authToken")).status, Keychain::Status::notFound);
}

} // namespace
} // namespace tessary
