#pragma once

#include "StandInBackend/StandInServer.h"

#include <QUuid>

namespace tessary::standin {

// Invitations: each account may invite a few people by phone number; the stand-in sends no text
// message and answers with the installation link.
class InvitesModule : public StandInModule {
public:
    static constexpr int allowance = 5;

    void install(StandInServer& server) override;

    // The link every invitation carries.
    QString installationLink = QStringLiteral("https://tessary.app/get?ref=invite&n=1");

    int available(const QUuid& user) const;

private:
    Response list(const Request& request);
    Response invite(const Request& request);

    StandInServer* server_ = nullptr;
};

} // namespace tessary::standin
