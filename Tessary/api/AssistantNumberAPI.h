#pragma once

#include "TessaryCore/net/AssistantNumberClient.h"

namespace tessary {

class APIClient;

// The assistant's number over the application's transport.
class AssistantNumberAPI : public AssistantNumberClient {
public:
    explicit AssistantNumberAPI(APIClient& api) : api_(api) { }

    QCoro::Task<AssistantNumber> assistantNumber(QString token) override;
    QCoro::Task<> enableNumber(QString token) override;
    QCoro::Task<> disableNumber(QString token) override;
    QCoro::Task<> releaseNumber(QString number, QString token) override;

private:
    APIClient& api_;
};

} // namespace tessary
