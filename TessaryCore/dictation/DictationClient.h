#pragma once

#include "TessaryCore/dictation/DictationResult.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <exception>

namespace tessary {

// The composer dictation's own failures.
class DictationFailure : public std::exception {
public:
    enum class Case { tooLarge, recording };

    explicit DictationFailure(Case failure) : case_(failure) { }
    Case failure() const { return case_; }
    const char* what() const noexcept override
    {
        return case_ == Case::tooLarge ? "dictation audio too large" : "recording did not start";
    }

private:
    Case case_;
};

// The transcription requests of the composer's dictation. `id` is the take's identifier, chosen
// by the client: it names the job on the server. Failures are APIError, or
// DictationFailure::tooLarge for audio over `maxAudioBytes` (nothing is sent then).
class DictationClient {
public:
    static constexpr qsizetype maxAudioBytes = 20 * 1024 * 1024;

    virtual ~DictationClient() = default;

    virtual QCoro::Task<DictationResult> upload(QString token, QUuid id, QByteArray audio) = 0;
    virtual QCoro::Task<DictationResult> transcription(QString token, QUuid id) = 0;
};

} // namespace tessary
