/*
 * Translates dictation problems into user sentences and telemetry reasons, and lays out the
 * multipart body of an upload. A single routine both measures and writes that body, so the
 * computed size and the real bytes follow the same steps. The size serves twice: to reserve the
 * buffer before building, and to work out how much room the envelope leaves for audio.
 */
#include "TessaryCore/dictation/QuilletService.h"

#include "TessaryCore/base/UuidText.h"

#include <utility>
#include <vector>

namespace tessary {

QString quilletProblemMessage(QuilletAPIProblem problem)
{
    // Without a default case, the compiler can warn when a new problem lacks a sentence. The
    // return after the switch serves only values outside the enumeration.
    switch (problem) {
    case QuilletAPIProblem::signedOut: return QStringLiteral("Sign in to continue.");
    case QuilletAPIProblem::access: return QStringLiteral("This account doesn't have access yet.");
    case QuilletAPIProblem::unavailable: return QStringLiteral("Service unavailable. Try again shortly.");
    case QuilletAPIProblem::noSpeech: return QStringLiteral("No speech detected.");
    case QuilletAPIProblem::connection: return QStringLiteral("Check your connection and try again.");
    case QuilletAPIProblem::rateLimited: return QStringLiteral("Too many attempts. Try again shortly.");
    }
    return {};
}

RoradedReason quilletProblemReason(QuilletAPIProblem problem)
{
    switch (problem) {
    case QuilletAPIProblem::signedOut: return RoradedReason::signedOut;
    case QuilletAPIProblem::access: return RoradedReason::accessDenied;
    case QuilletAPIProblem::unavailable: return RoradedReason::unavailable;
    case QuilletAPIProblem::noSpeech: return RoradedReason::noSpeech;
    case QuilletAPIProblem::connection: return RoradedReason::connection;
    case QuilletAPIProblem::rateLimited: return RoradedReason::rateLimited;
    }
    // Reached only by a value outside the enumeration, which is then reported as a general
    // transcription failure.
    return RoradedReason::transcription;
}

namespace {

// The text parts in order, as (name, value).
std::vector<std::pair<QByteArray, QByteArray>> textParts(const QUuid& dictation,
                                                         const std::optional<DictationStyle>& style)
{
    std::vector<std::pair<QByteArray, QByteArray>> parts{{"dictation_id", uuidUpper(dictation).toUtf8()},
                                                         {"mode", "system_dictation"}};
    // Without a style the form has just the two parts above; instructions are never sent without
    // their style.
    if (style) {
        parts.emplace_back("style", style->wireValue().toUtf8());
        if (style->instructions())
            parts.emplace_back("style_instructions", style->instructions()->toUtf8());
    }
    return parts;
}

// A view made from a literal leaves out the terminating null, so this counts as exactly two bytes.
constexpr QByteArrayView crlf = "\r\n";
constexpr QByteArrayView disposition = "Content-Disposition: form-data; name=\"";
constexpr QByteArrayView audioHead =
    "Content-Disposition: form-data; name=\"audio\"; filename=\"recording.m4a\"\r\nContent-Type: audio/mp4\r\n\r\n";

// Writes the body, or only counts it when `out` is null.
qsizetype writeBody(QByteArray* out, const QByteArray& boundary, const QUuid& dictation,
                    const std::optional<DictationStyle>& style, QByteArrayView audio, qsizetype audioSize)
{
    qsizetype size = 0;
    // Adds to the size in both modes and appends only when there is a buffer. Text written past
    // this helper would be missing from the count.
    const auto put = [&](QByteArrayView bytes) {
        size += bytes.size();
        if (out)
            out->append(bytes);
    };
    // Opens a part. The line break that must precede a boundary comes from the end of the previous
    // part, so the first delimiter starts the body directly.
    const auto delimiter = [&] {
        put("--");
        put(boundary);
        put(crlf);
    };
    for (const auto& [name, value] : textParts(dictation, style)) {
        delimiter();
        put(disposition);
        put(name);
        // Closes the quoted name, ends the header line and adds the blank line that separates
        // headers from the value.
        put("\"\r\n\r\n");
        put(value);
        put(crlf);
    }
    delimiter();
    put(audioHead);
    // Audio bypasses `put` because a measuring call knows only its length. When writing,
    // `audioSize` must therefore equal the length of `audio`.
    if (out)
        out->append(audio);
    size += audioSize;
    put(crlf);
    // The closing delimiter differs from the others by the two dashes after the boundary, which
    // mark the end of the form.
    put("--");
    put(boundary);
    put("--\r\n");
    return size;
}

} // namespace

QByteArray QuilletUploadForm::newBoundary()
{
    // The boundary is not compared with the content; its random UUID makes a chance match in the
    // audio negligible.
    return "Roraded-" + uuidUpper(QUuid::createUuid()).toLatin1();
}

qsizetype QuilletUploadForm::bodySize(const QByteArray& boundary, const QUuid& dictation,
                                      const std::optional<DictationStyle>& style, qsizetype audioBytes)
{
    return writeBody(nullptr, boundary, dictation, style, {}, audioBytes);
}

QByteArray QuilletUploadForm::body(const QByteArray& boundary, const QUuid& dictation,
                                   const std::optional<DictationStyle>& style, const QByteArray& audio)
{
    QByteArray out;
    // The measuring pass runs first, so the writing pass appends without growing the buffer.
    out.reserve(bodySize(boundary, dictation, style, audio.size()));
    writeBody(&out, boundary, dictation, style, audio, audio.size());
    return out;
}

qsizetype QuilletUploadForm::maxAudioBytes(const QUuid& dictation, const std::optional<DictationStyle>& style)
{
    // Every boundary has the same length.
    const qsizetype envelope = bodySize(newBoundary(), dictation, style, 0);
    // The limit is 20,971,520 bytes, so an envelope of 600 would leave 20,970,920 for audio.
    // Longer style instructions reduce the result byte for byte in UTF-8.
    return maxBodyBytes - envelope;
}

} // namespace tessary
