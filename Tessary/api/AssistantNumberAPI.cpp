#include "Tessary/api/AssistantNumberAPI.h"

#include "Tessary/api/APIClient.h"
#include "TessaryCore/account/APIDTOs.h"

namespace tessary {

QCoro::Task<AssistantNumber> AssistantNumberAPI::assistantNumber(QString token)
{
    co_return co_await api_.get<AssistantNumber>(QString::fromLatin1("/api/v1/sms/number"), {}, token);
}

QCoro::Task<> AssistantNumberAPI::enableNumber(QString token)
{
    co_await api_.post(QString::fromLatin1("/api/v1/sms/number/enable"), EmptyRequestBody{}, token);
}

QCoro::Task<> AssistantNumberAPI::disableNumber(QString token)
{
    co_await api_.post(QString::fromLatin1("/api/v1/sms/number/disable"), EmptyRequestBody{}, token);
}

QCoro::Task<> AssistantNumberAPI::releaseNumber(QString token)
{
    co_await api_.post(QString::fromLatin1("/api/v1/sms/number/release"), EmptyRequestBody{}, token);
}

} // namespace tessary
