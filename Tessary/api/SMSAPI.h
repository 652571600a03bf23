/*
 * Declares the SMS reads and the mark-read as coroutines that take their arguments by value, so a
 * suspended call keeps its own copies after the caller's strings are gone.
 */
#pragma once

#include "Tessary/api/APIArea.h"
#include "TessaryCore/net/SMSClient.h"

namespace tessary {

class APIClient;

// The assistant's conversations over the application's transport.
class SMSAPI : public APIArea<SMSAPI, SMSClient> {
public:
    using APIArea::APIArea;

    QCoro::Task<NativeSMSThreadPage> smsThreads(QString query, std::optional<QString> cursor, QString token) override;
    QCoro::Task<NativeSMSMessagePage> smsMessages(QString peer, std::optional<QString> cursor, QString token) override;
    QCoro::Task<> markRead(QString peer, QString token) override;
};

} // namespace tessary
