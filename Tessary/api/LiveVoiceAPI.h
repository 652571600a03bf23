#pragma once

#include "Tessary/api/APIClient.h"
#include "TessaryCore/net/LiveVoiceClient.h"

#include <chrono>

namespace tessary {

// The live voice requests over the application's transport: the session offer, the voice event
// stream, the close and the diagnostics post. Redirects are never followed.
class LiveVoiceAPI : public LiveVoiceClient {
public:
    static constexpr std::chrono::milliseconds streamIdleTimeout{120000};
    // A stream is closed after this long; the controller then opens a new one.
    static constexpr std::chrono::milliseconds streamDeadline{std::chrono::hours(1)};
    static constexpr qint64 streamReadBufferBytes = 256 * 1024;

    explicit LiveVoiceAPI(APIClient& api);
    // Over the process-wide transport, APIClient::shared().
    static LiveVoiceAPI& shared();

    QCoro::Task<LiveVoiceAnswer> createSession(QUuid id, QString sessionID, QString sdp, QString token) override;
    QCoro::Task<std::unique_ptr<LiveVoiceEventStream>> events(QUuid id, QString token,
                                                              CancellationToken cancel = {}) override;
    QCoro::Task<> close(QUuid id, QString token) override;
    QCoro::Task<> uploadDiagnostics(QUuid id, std::vector<VoiceDiagnosticEvent> events, QString token) override;

    // "api/v1/conversations/voice/<ID>/<action>" with the id in upper case.
    static QString callPath(const QUuid& id, const QString& action);

private:
    APIClient& api_;
};

} // namespace tessary
