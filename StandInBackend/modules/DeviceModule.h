#pragma once

#include "StandInBackend/StandInServer.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>
#include <vector>

namespace tessary::standin {

// Push registrations: one binding per device token, tied to the session that made it.
// Ending a session drops the bindings it made. Each is counted in its account's room while it is held.
class DeviceModule : public StandInModule {
public:
    // A device token as the application sends it, in hex (a push token is at most 100 bytes), and the
    // platform and environment it names; past them, 422.
    static constexpr qsizetype maxTokenCharacters = 200;
    static constexpr qsizetype maxNameCharacters = 32;
    // The bindings an account keeps: a new one past them replaces the account's oldest.
    static constexpr int maxBindings = 20;

    struct Binding {
        QUuid id;
        QString bindingKey;
        QUuid user;
        QString sessionToken;
        QString apnsToken;
        QString platform;
        QString environment;
        qint64 order = 0; // when it was made, among the server's bindings
        qsizetype bytes = 0; // what it is counted for
    };

    void install(StandInServer& server) override;

    const Binding* binding(const QUuid& id) const;
    int bindingCount() const { return static_cast<int>(bindings_.size()); }
    // The account's bindings, oldest first.
    std::vector<Binding> bindingsOf(const QUuid& user) const;

private:
    Response registerDevice(const Request& request);
    Response unregister(const Request& request);
    // Drops the bindings `drop` picks, giving their room back.
    void dropIf(const std::function<bool(const Binding&)>& drop);

    StandInServer* server_ = nullptr;
    QHash<QUuid, Binding> bindings_;
    qint64 made_ = 0;
};

} // namespace tessary::standin
