#pragma once

#include "TessaryCore/messaging/SmsRecords.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace tessary {

// The assistant's text conversations on the backend. Failures throw APIError.
class SMSClient {
public:
    virtual ~SMSClient() = default;

    // One page of conversations; the query is sent as typed, the cursor only when given.
    virtual QCoro::Task<NativeSMSThreadPage> smsThreads(QString query, std::optional<QString> cursor,
                                                        QString token) = 0;
    // One page of a conversation's messages, newest page first.
    virtual QCoro::Task<NativeSMSMessagePage> smsMessages(QString peer, std::optional<QString> cursor,
                                                          QString token) = 0;
    // Marks the conversation read; any success status counts.
    virtual QCoro::Task<> markRead(QString peer, QString token) = 0;
};

} // namespace tessary
