#pragma once

#include "TessaryCore/account/InviteModels.h"

#include <QCoroTask>

namespace tessary {

class APIClient;

// Invitations over the application's transport.
class InvitesAPI {
public:
    explicit InvitesAPI(APIClient& api) : api_(api) { }
    // Over the process-wide transport, APIClient::shared().
    static InvitesAPI& shared();

    QCoro::Task<InviteSummary> summary(QString token);
    // The phone and name as given; an empty name is sent as none.
    QCoro::Task<InviteResult> sendInvite(QString phone, QString name, QString token);

private:
    APIClient& api_;
};

} // namespace tessary
