/*
 * Assembles the Health sync engine with its client, API and store, and drives it from the session
 * and the application's state. Construction resumes an earlier connection at once but leaves the
 * first configure and sync to the event loop. After that, a new token or user id configures the
 * engine again, and becameActive asks for another sync.
 */
#include "Tessary/app/HealthSyncHost.h"

#include "Tessary/api/APIClient.h"
#include "Tessary/api/AppleHealthAPI.h"
#include "Tessary/state/AppState.h"
#include "TessaryCore/health/AppleHealthSync.h"
#include "TessaryCore/health/HealthStore.h"

#include <QGuiApplication>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>

namespace tessary {

// The order matters: members are destroyed from last to first, so the engine goes before the store
// and API it was given, and the API before its client.
struct HealthSyncHost::Parts {
    std::unique_ptr<APIClient> client;
    std::unique_ptr<AppleHealthAPI> api;
    UnavailableHealthStore store;
    std::unique_ptr<AppleHealthSync> engine;
};

HealthSyncHost::HealthSyncHost(AppState& state, QSettings& defaults, QObject* parent)
    : QObject(parent), parts_(std::make_unique<Parts>())
{
    const APIClient& shared = APIClient::shared();
    parts_->client = std::make_unique<APIClient>(shared.baseURL(), std::nullopt, nullptr, shared.appVersionHeaders());
    parts_->api = std::make_unique<AppleHealthAPI>(*parts_->client);
    parts_->engine = std::make_unique<AppleHealthSync>(
        *parts_->api, parts_->store, defaults, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    parts_->engine->setPhaseSource([] {
        switch (qGuiApp->applicationState()) {
        case Qt::ApplicationActive: return ScenePhase::active;
        case Qt::ApplicationInactive: return ScenePhase::inactive;
        // Hidden and suspended both count as background.
        default: return ScenePhase::background;
        }
    });
    parts_->engine->resumeIfPreviouslyConnected();
    QPointer<AppState> watched(&state);
    connect(&state, &AppState::didChange, this, [this, watched](AppState::Field field) {
        if (watched && (field == AppState::Field::token || field == AppState::Field::userID))
            parts_->engine->configure(watched->token(), watched->userID());
    });
    // The first binding and sync once the window is up.
    QTimer::singleShot(0, this, [this, watched] {
        // The state may have been destroyed before the event loop reached this call.
        if (!watched)
            return;
        parts_->engine->configure(watched->token(), watched->userID());
        parts_->engine->requestSync();
    });
}

// Defaulted here and not in the header, because deleting Parts needs its full definition.
HealthSyncHost::~HealthSyncHost() = default;

AppleHealthSync& HealthSyncHost::engine() const
{
    return *parts_->engine;
}

void HealthSyncHost::becameActive()
{
    parts_->engine->requestSync();
}

} // namespace tessary
