#pragma once

#include "StandInBackend/StandInServer.h"

#include <QHash>
#include <QUuid>

namespace tessary::standin {

// The account's shared browser: looked up, or made on the first website opened. A website on
// the host "unreachable.invalid" opens the browser but fails to load.
class BrowserModule : public StandInModule {
public:
    void install(StandInServer& server) override;

    // The account's browser id, when it has one.
    std::optional<QString> browser(const QUuid& user) const;

private:
    Response open(const Request& request);

    StandInServer* server_ = nullptr;
    QHash<QUuid, QString> browsers_;
};

} // namespace tessary::standin
