#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/calls/PhoneCallDetail.h"
#include "TessaryCore/calls/PhoneCallSSEParser.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace tessary {

// One opened event stream of a phone call. Dropping it closes its connection.
class PhoneCallEventStream {
public:
    virtual ~PhoneCallEventStream() = default;

    // The next event in arrival order; none once the stream has ended normally. A cut or failed
    // transfer throws (the HTTP client throws APIError). After cancellation of the token the
    // stream was opened with, it returns none at once.
    virtual QCoro::Task<std::optional<PhoneCallEvent>> next() = 0;
};

// Everything the phone-call store needs of the backend. Every call takes the session token
// first and may fail by throwing (the HTTP client throws APIError). Cancelling `cancel` ends a
// pending call at once; what it then returns or throws is not looked at.
// Arguments are taken by value because they must outlive the suspended call.
class PhoneCallClient {
public:
    virtual ~PhoneCallClient() = default;

    virtual QCoro::Task<PhoneCallDetail> detail(QString token, QString id, CancellationToken cancel = {}) = 0;
    // Answers once the stream request has been accepted; a refusal throws here.
    virtual QCoro::Task<std::unique_ptr<PhoneCallEventStream>> events(QString token, QString id,
                                                                      CancellationToken cancel = {}) = 0;
};

} // namespace tessary
