#pragma once

#include "TessaryCore/dictation/DictationStyle.h"
#include "TessaryCore/dictation/RoradedEnums.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <exception>
#include <optional>
#include <stdexcept>

namespace tessary {

// The account the dictation engine works for.
struct QuilletAccount {
    QString token;
    QUuid userID;
    bool operator==(const QuilletAccount&) const = default;
};

// The server's state of one dictation job: "processing", "completed" or "failed"; "error"
// "no_speech" when the recording held no speech.
struct QuilletTranscription {
    QUuid id;
    QString status;
    std::optional<QString> text{};
    std::optional<QString> error{};
    std::optional<qint64> retry_after_seconds{};

    bool operator==(const QuilletTranscription&) const = default;

    TESSARY_JSON_FIELDS(QuilletTranscription, id, status, text, error, retry_after_seconds)
};

// The dictation engine's problems, each with its one sentence for the user.
enum class QuilletAPIProblem { signedOut, access, unavailable, noSpeech, connection, rateLimited };

QString quilletProblemMessage(QuilletAPIProblem problem);
// The telemetry reason of a problem.
RoradedReason quilletProblemReason(QuilletAPIProblem problem);

class QuilletProblem : public std::runtime_error {
public:
    explicit QuilletProblem(QuilletAPIProblem problem) : std::runtime_error("dictation problem"), problem_(problem) { }
    QuilletAPIProblem problem() const { return problem_; }
    QString message() const { return quilletProblemMessage(problem_); }
    // The problem an error carries, if it is one of these.
    static std::optional<QuilletAPIProblem> in(std::exception_ptr error)
    {
        try {
            std::rethrow_exception(error);
        } catch (const QuilletProblem& problem) {
            return problem.problem();
        } catch (...) {
            return std::nullopt;
        }
    }

private:
    QuilletAPIProblem problem_;
};

// The calling task was cancelled while it waited.
class QuilletCancelled : public std::runtime_error {
public:
    QuilletCancelled() : std::runtime_error("dictation cancelled") { }
};

// The multipart form of one upload ("dictation_id", "mode", the style fields, then the audio).
struct QuilletUploadForm {
    // The service refuses a larger body.
    static constexpr qsizetype maxBodyBytes = 20 * 1024 * 1024;

    // "Roraded-" and a new upper-case UUID.
    static QByteArray newBoundary();
    // The body's size, counted without building it.
    static qsizetype bodySize(const QByteArray& boundary, const QUuid& dictation,
                              const std::optional<DictationStyle>& style, qsizetype audioBytes);
    // The whole body, built in one allocation of its exact size.
    static QByteArray body(const QByteArray& boundary, const QUuid& dictation,
                           const std::optional<DictationStyle>& style, const QByteArray& audio);
    // The largest recording that still fits in a body with this id and style.
    static qsizetype maxAudioBytes(const QUuid& dictation, const std::optional<DictationStyle>& style);
};

} // namespace tessary
