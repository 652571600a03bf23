#pragma once

#include "Tessary/api/APIArea.h"
#include "TessaryCore/account/InviteModels.h"

#include <QCoroTask>

namespace tessary {

class APIClient;

// Invitations over the application's transport.
class InvitesAPI : public APIArea<InvitesAPI> {
public:
    using APIArea::APIArea;

    QCoro::Task<InviteSummary> summary(QString token);
    // The phone and name as given; an empty name is sent as none.
    QCoro::Task<InviteResult> sendInvite(QString phone, QString name, QString token);
};

} // namespace tessary
