/*
 * Builds what a settings screen runs on and takes it down again with the widgets first. SetUp()
 * makes the settings file, then the state that borrows it and the keychain, then the store, and at
 * last the environment on the host widget. Tests call signIn() for a session, put their widgets
 * under the host, and read the server's record of requests to see what was sent.
 */
#pragma once

#include "Tessary/platform/InMemoryKeychain.h"
#include "Tessary/state/AppState.h"
#include "Tessary/state/ScreenEnvironment.h"
#include "StandInBackend/modules/AccountModule.h"
#include "TessaryCore/conversation/store/ConversationStore.h"
#include "tests/app/api/APIClientFixture.h"
#include "tests/support/RecordingAnalytics.h"

#include <QSettings>
#include <QTemporaryDir>

namespace tessary::test {

// The settings screens against the stand-in: a state on an in-memory keychain and private settings,
// the main chat's store on the stand-in, and a screen environment that hands both to screens.
class SettingsFixture : public APIClientFixture {
protected:
    void SetUp() override
    {
        APIClientFixture::SetUp();
        settings = std::make_unique<QSettings>(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        AppStateServices s;
        s.keychain = &keychain;
        s.defaults = settings.get();
        state = std::make_unique<AppState>(std::move(s));
        // The aliasing constructor with an empty owner makes a pointer that deletes nothing, so
        // the conversation client must outlive the store.
        store = std::make_unique<ConversationStore>(
            std::shared_ptr<ConversationClient>(std::shared_ptr<void>(), conversation.get()), [](const QString&) {});
        host = std::make_unique<QWidget>();
        environment = new ScreenEnvironment(state.get(), store.get(), {}, host.get());
        environment->install(host.get());
    }
    void TearDown() override
    {
        // Widgets under the host may still use the store and the state, so they go before both.
        host.reset();
        store->stop();
        store.reset();
        state.reset();
        APIClientFixture::TearDown();
    }
    QString signIn(const QString& phone = QStringLiteral("+15551234567"))
    {
        const QString token = server->accounts().signIn(phone);
        state->updateToken(token);
        state->setUserID(server->accounts().userForToken(token));
        return token;
    }
    int requestCount(const QByteArray& method, const QByteArray& targetPrefix) const
    {
        int count = 0;
        for (const auto& r : server->requests())
            count += r.method == method && r.target.startsWith(targetPrefix) ? 1 : 0;
        return count;
    }
    QByteArray lastBody(const QByteArray& method, const QByteArray& targetPrefix) const
    {
        // The local list keeps both iterators on one sequence. The newest match wins, and no match
        // gives the same empty array as an empty body.
        const auto all = server->requests();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (it->method == method && it->target.startsWith(targetPrefix))
                return it->body;
        return {};
    }

    QTemporaryDir dir;
    InMemoryKeychain keychain;
    std::unique_ptr<QSettings> settings;
    std::unique_ptr<AppState> state;
    std::unique_ptr<ConversationStore> store;
    std::unique_ptr<QWidget> host;
    ScreenEnvironment* environment = nullptr;
};

} // namespace tessary::test
