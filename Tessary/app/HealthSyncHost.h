#pragma once

#include <QObject>

#include <memory>

class QSettings;

namespace tessary {

class AppState;
class AppleHealthSync;

// The process's one Health sync engine, on a client of its own (no session handlers) and the
// platform's health store, which this system has not got: every pass reports the types unavailable.
// It follows the session and the application's state; its first sync waits for the event loop.
class HealthSyncHost : public QObject {
    Q_OBJECT
public:
    HealthSyncHost(AppState& state, QSettings& defaults, QObject* parent = nullptr);
    ~HealthSyncHost() override;

    AppleHealthSync& engine() const;
    // The scene became active.
    void becameActive();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace tessary
