/*
 * Reads the invite summary and sends an invitation on the same path, each method awaiting the
 * client's task and returning its typed answer.
 */
#include "Tessary/api/InvitesAPI.h"

#include "Tessary/api/APIClient.h"

namespace tessary {

namespace {
const QString path = QStringLiteral("/api/v1/invites");
}

QCoro::Task<InviteSummary> InvitesAPI::summary(QString token)
{
    auto pending = api_.get<InviteSummary>(path, {}, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<InviteResult> InvitesAPI::sendInvite(QString phone, QString name, QString token)
{
    auto pending = api_.send<InviteResult>(path, InviteRequest(std::move(phone), name), std::move(token));
    co_return co_await std::move(pending);
}

} // namespace tessary
