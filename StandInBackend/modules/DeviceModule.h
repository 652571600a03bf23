#pragma once

#include "StandInBackend/StandInServer.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <optional>

namespace tessary::standin {

// Push registrations: one binding per device token, tied to the session that made it.
// Ending a session drops the bindings it made.
class DeviceModule : public StandInModule {
public:
    struct Binding {
        QUuid id;
        QString bindingKey;
        QUuid user;
        QString sessionToken;
        QString apnsToken;
        QString platform;
        QString environment;
    };

    void install(StandInServer& server) override;

    const Binding* binding(const QUuid& id) const;
    int bindingCount() const { return static_cast<int>(bindings_.size()); }

private:
    Response registerDevice(const Request& request);
    Response unregister(const Request& request);

    StandInServer* server_ = nullptr;
    QHash<QUuid, Binding> bindings_;
};

} // namespace tessary::standin
