/*
 * Prepares the account state, settings and notification permission that the onboarding tests
 * share, on top of the API client fixture. Setup builds them in order of dependency, and
 * services() lends them to screens and stores as raw pointers. The remaining helpers look through
 * the requests the server has received.
 */
#pragma once

#include "Tessary/platform/DesktopNotificationPermission.h"
#include "Tessary/platform/InMemoryKeychain.h"
#include "Tessary/state/AccountScreenServices.h"
#include "Tessary/state/AppState.h"
#include "StandInBackend/modules/AccountModule.h"
#include "tests/app/api/APIClientFixture.h"
#include "tests/support/RecordingAnalytics.h"

#include <QSettings>
#include <QTemporaryDir>

namespace tessary::test {

// The account screens against the stand-in: a state on an in-memory keychain and private settings, this
// device's permission on the same settings, and analytics recorded.
class AccountScreensFixture : public APIClientFixture {
protected:
    void SetUp() override
    {
        APIClientFixture::SetUp();
        settings = std::make_unique<QSettings>(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        permission = std::make_unique<DesktopNotificationPermission>(settings.get());
        AppStateServices s;
        s.keychain = &keychain;
        s.defaults = settings.get();
        state = std::make_unique<AppState>(std::move(s));
        // Keeps the latest issued code, so a test can enter it as a user would.
        server->accounts().onCodeIssued([this](const QString&, const QString& code) { lastCode = code; });
    }
    void TearDown() override
    {
        // The state and the permission were given raw pointers to the settings, so they go first
        // while the settings still exist.
        state.reset();
        permission.reset();
        APIClientFixture::TearDown();
    }
    AccountScreenServices services() { return {state.get(), account.get(), permission.get(), &Clock::system()}; }
    // Searches from the newest request back, so a repeated call yields its latest body. Gives an
    // empty array when nothing matches.
    QByteArray lastBody(const QByteArray& targetPrefix) const
    {
        const auto all = server->requests();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (it->target.startsWith(targetPrefix))
                return it->body;
        return {};
    }
    int requestCount(const QByteArray& targetPrefix) const
    {
        int count = 0;
        for (const auto& r : server->requests())
            count += r.target.startsWith(targetPrefix) ? 1 : 0;
        return count;
    }

    // Declared before the settings, so the directory is removed only after the settings object is
    // gone.
    QTemporaryDir dir;
    InMemoryKeychain keychain;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<DesktopNotificationPermission> permission;
    std::unique_ptr<AppState> state;
    RecordedAnalytics analytics;
    QString lastCode;
};

} // namespace tessary::test
