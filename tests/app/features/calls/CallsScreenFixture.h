#pragma once

#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/PhoneCallModule.h"
#include "Tessary/api/CallHistoryAPI.h"
#include "Tessary/api/PhoneCallAPI.h"
#include "Tessary/features/calls/CallsFeature.h"
#include "Tessary/platform/InMemoryKeychain.h"
#include "Tessary/state/AppState.h"
#include "tests/app/api/APIClientFixture.h"

#include <QSettings>
#include <QTemporaryDir>

namespace tessary::test {

// The calls screens on the stand-in backend: a signed-in account, the real API clients, and a
// player that loads nothing.
class CallsScreenFixture : public StandInFixture {
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        transport = std::make_unique<APIClient>(baseUrl);
        phoneCalls = std::make_shared<PhoneCallAPI>(*transport);
        history = std::make_shared<CallHistoryAPI>(*transport);
        AppStateServices services;
        services.keychain = &keychain;
        services.defaults = &defaults;
        state = std::make_unique<AppState>(services);
        token = server->accounts().signIn(QStringLiteral("+15550142"));
        // The token was issued just above, so the user look-up is dereferenced without a check.
        owner = *server->accounts().userForToken(token);
        state->completeSignIn(token);
    }

    CallsServices services()
    {
        CallsServices s;
        s.history = history;
        s.calls = phoneCalls;
        s.playback = &playback;
        s.clock = &Clock::system();
        s.appState = state.get();
        s.openURL = [this](const QUrl& url) { opened.push_back(url); };
        return s;
    }
    standin::PhoneCallModule& module() { return server->module<standin::PhoneCallModule>(); }

    template <typename Condition>
    static bool waitFor(Condition condition)
    {
        return processEventsUntil(condition);
    }

    // Order matters here: defaults builds its path from dir, and state, declared after the
    // keychain and defaults it points to, is destroyed before them.
    QTemporaryDir dir;
    QSettings defaults{dir.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat};
    InMemoryKeychain keychain;
    std::unique_ptr<AppState> state;
    std::unique_ptr<APIClient> transport;
    std::shared_ptr<PhoneCallAPI> phoneCalls;
    std::shared_ptr<CallHistoryAPI> history;
    ConversationCallPlayback playback;
    std::vector<QUrl> opened;
    QString token;
    QUuid owner;
};

} // namespace tessary::test
