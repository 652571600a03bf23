/*
 * Builds a signed-in Natural session whose outside services are replaced by recording or
 * hand-driven ones. Requests stay open in the fake client until a test answers them, so the states
 * in between can be examined. The session works with plain pointers into the fixture, which
 * therefore has to outlive it.
 */
#pragma once

#include "Tessary/features/money/NaturalSession.h"
#include "Tessary/platform/HapticFeedback.h"
#include "Tessary/platform/Pasteboard.h"
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/money/NaturalPendingReferences.h"
#include "tests/core/money/FakeNaturalClient.h"
#include "tests/support/RecordingPasteboard.h"
#include "tests/support/ScopedLocale.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tessary::test {

class CountingHaptics : public HapticFeedback {
public:
    void impact(double intensity) override
    {
        ++impacts;
        lastIntensity = intensity;
    }
    void success() override { ++successes; }
    int impacts = 0;
    int successes = 0;
    double lastIntensity = 0;
};

// A Natural session on held answers, with a signed-in user, counted haptics and a recorded pasteboard.
class NaturalScreenFixture : public ::testing::Test {
protected:
    // Puts the services together anew at each call, so a test may run it again after changing a
    // member that the services copy.
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        references = std::make_unique<NaturalPendingReferences>(folder.filePath(QStringLiteral("pending.json")));
        NaturalSession::Services services;
        services.client = &client;
        services.references = references.get();
        services.clock = &clock;
        services.haptics = &haptics;
        services.pasteboard = &pasteboard;
        services.onAsk = [this](const QuibbHandoff& h) { asked.push_back(h); };
        // Copied at this moment. A test that assigns manageConnection later has to call SetUp()
        // again to get a session that uses it.
        services.manageConnection = manageConnection;
        session = std::make_unique<NaturalSession>(QStringLiteral("tok-1"), user, std::move(services));
    }
    // Settles what the test left open while the session and the client still exist.
    void TearDown() override { client.settleAll(); }

    static NativeNaturalWallet wallet(const char* id, const char* status = "active", const char* type = "wallet",
                                      std::optional<const char*> currency = "USD",
                                      std::optional<QString> name = std::nullopt)
    {
        // Without a name the id in capitals is used, "W1" for "w1". Passing nullopt therefore
        // doesn't give a nameless wallet; a test has to reset the field afterwards.
        NativeNaturalWallet w{QString::fromLatin1(id), name ? name : QString::fromLatin1(id).toUpper(),
                              QString::fromLatin1(status), QString::fromLatin1(type), std::nullopt};
        // A null currency leaves the balance out altogether. The amounts are cents, 1,250.00
        // available of 1,300.00 in total.
        if (currency)
            w.balance = NativeNaturalWallet::Balance{125000, 130000, QString::fromLatin1(*currency)};
        return w;
    }

    // Amounts and dates are compared as text, so the locale and time zone are fixed.
    test::ScopedLocale pinned{"en_US", "UTC"};
    QTemporaryDir folder;
    FakeNaturalClient client;
    ManualClock clock;
    CountingHaptics haptics;
    RecordingPasteboard pasteboard;
    std::unique_ptr<NaturalPendingReferences> references;
    std::vector<QuibbHandoff> asked;
    std::function<QDialog*(QWidget*)> manageConnection;
    QUuid user = QUuid(QStringLiteral("6f9619ff-8b86-d011-b42d-00c04fc964ff"));
    // Declared last and so destroyed first, while the services it points to are still there.
    std::unique_ptr<NaturalSession> session;
};

} // namespace tessary::test
