#pragma once

#include "TessaryCore/messaging/SmsRecords.h"

#include <QCoroTask>
#include <QString>

namespace tessary {

// The assistant's own phone number on the backend. Failures throw APIError.
class AssistantNumberClient {
public:
    virtual ~AssistantNumberClient() = default;

    virtual QCoro::Task<AssistantNumber> assistantNumber(QString token) = 0;
    // State changes whose answers carry nothing: any success status counts.
    virtual QCoro::Task<> enableNumber(QString token) = 0;
    virtual QCoro::Task<> disableNumber(QString token) = 0;
    // Gives the number up for good; the body names the number being released.
    virtual QCoro::Task<> releaseNumber(QString number, QString token) = 0;
};

} // namespace tessary
