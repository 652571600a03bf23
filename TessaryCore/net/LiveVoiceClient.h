#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/conversation/ConversationEvent.h"
#include "TessaryCore/voice/LiveVoiceAnswer.h"
#include "TessaryCore/voice/VoiceDiagnosticEvent.h"

#include <QCoroTask>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

namespace tessary {

// One opened voice event stream. Dropping it closes its connection.
class LiveVoiceEventStream {
public:
    virtual ~LiveVoiceEventStream() = default;

    // The next event; none once the stream has ended. A cut or failed transfer throws. After
    // cancellation of the token the stream was opened with, it returns none at once.
    virtual QCoro::Task<std::optional<ConversationEvent>> next() = 0;
};

// The four backend requests of a live voice call. Each may throw APIError. Arguments are taken
// by value because they must outlive the suspended call.
class LiveVoiceClient {
public:
    virtual ~LiveVoiceClient() = default;

    // Opens the voice session with the complete offer; answers with the session and its SDP.
    virtual QCoro::Task<LiveVoiceAnswer> createSession(QUuid id, QString sessionID, QString sdp, QString token) = 0;
    // Answers once the stream request has been accepted; a refusal throws here.
    virtual QCoro::Task<std::unique_ptr<LiveVoiceEventStream>> events(QUuid id, QString token,
                                                                      CancellationToken cancel = {}) = 0;
    virtual QCoro::Task<> close(QUuid id, QString token) = 0;
    // Never runs the application's session-invalid or waitlist handling.
    virtual QCoro::Task<> uploadDiagnostics(QUuid id, std::vector<VoiceDiagnosticEvent> events, QString token) = 0;
};

} // namespace tessary
