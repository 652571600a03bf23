/*
 * Implements the AssistantNumberClient interface as coroutines over the application's transport.
 */
#pragma once

#include "Tessary/api/APIArea.h"
#include "TessaryCore/net/AssistantNumberClient.h"

namespace tessary {

// A forward declaration is enough here, since the calls into the transport sit in the source file,
// which includes the full type.
class APIClient;

// The assistant's number over the application's transport.
class AssistantNumberAPI : public APIArea<AssistantNumberAPI, AssistantNumberClient> {
public:
    using APIArea::APIArea;

    QCoro::Task<AssistantNumber> assistantNumber(QString token) override;
    QCoro::Task<> enableNumber(QString token) override;
    QCoro::Task<> disableNumber(QString token) override;
    QCoro::Task<> releaseNumber(QString number, QString token) override;
};

} // namespace tessary
