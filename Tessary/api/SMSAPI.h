#pragma once

#include "TessaryCore/net/SMSClient.h"

namespace tessary {

class APIClient;

// The assistant's conversations over the application's transport.
class SMSAPI : public SMSClient {
public:
    explicit SMSAPI(APIClient& api) : api_(api) { }

    static SMSAPI& shared();

    QCoro::Task<NativeSMSThreadPage> smsThreads(QString query, std::optional<QString> cursor, QString token) override;
    QCoro::Task<NativeSMSMessagePage> smsMessages(QString peer, std::optional<QString> cursor, QString token) override;
    QCoro::Task<> markRead(QString peer, QString token) override;

private:
    APIClient& api_;
};

} // namespace tessary
