/*
 * Wraps a real AppState around an in-memory keychain and a settings file in a temporary directory,
 * and hands out the state through operator-> and get().
 */
#pragma once

#include "Tessary/platform/InMemoryKeychain.h"
#include "Tessary/state/AppState.h"

#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace tessary::test {

// An application state on an in-memory keychain and throwaway defaults, signed in with `token`.
class AppStateForTests {
public:
    explicit AppStateForTests(std::optional<QString> token = QStringLiteral("token-a"))
        : defaults(dir.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat)
    {
        AppStateServices services;
        services.keychain = &keychain;
        services.defaults = &defaults;
        services.productionBaseURL = QUrl(QStringLiteral("https://api.tessary.app"));
        state = std::make_unique<AppState>(services);
        state->setToken(std::move(token));
    }

    AppState* operator->() const { return state.get(); }
    AppState* get() const { return state.get(); }

    // Order matters: defaults names a file inside dir, and state comes last so that it is
    // destroyed before the services it points to.
    QTemporaryDir dir;
    QSettings defaults;
    InMemoryKeychain keychain;
    std::unique_ptr<AppState> state;
};

} // namespace tessary::test
