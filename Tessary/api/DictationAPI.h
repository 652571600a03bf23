#pragma once

#include "Tessary/api/APIClient.h"
#include "TessaryCore/dictation/DictationClient.h"

#include <chrono>

namespace tessary {

// The composer dictation's transcription requests over the application's transport: the take's
// audio uploaded as a new job under the take's own identifier, and the job read back by it.
class DictationAPI : public DictationClient {
public:
    static constexpr std::chrono::milliseconds uploadTimeout{120000};

    explicit DictationAPI(APIClient& api);

    QCoro::Task<DictationResult> upload(QString token, QUuid id, QByteArray audio) override;
    QCoro::Task<DictationResult> transcription(QString token, QUuid id) override;

    // The upload's form: "dictation_id" then "audio" as "recording.m4a".
    static QByteArray uploadBody(const QByteArray& boundary, const QUuid& id, const QByteArray& audio);

private:
    APIClient& api_;
};

} // namespace tessary
