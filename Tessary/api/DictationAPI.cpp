/*
 * Uploads a recorded take as a multipart form and reads the resulting job back under the same
 * identifier. Both requests are assembled by hand, including the bearer token, and then performed
 * and decoded by the transport.
 */
#include "Tessary/api/DictationAPI.h"

#include "TessaryCore/base/UuidText.h"

namespace tessary {

namespace {

const QString dictationsPath = QStringLiteral("api/v1/conversations/dictations");

} // namespace

DictationAPI::DictationAPI(APIClient& api) : api_(api) { }

// Lays out two parts, the id as text and then the audio bytes unchanged. The boundary must be the
// one named in the Content-Type header, or the receiver cannot split the form.
QByteArray DictationAPI::uploadBody(const QByteArray& boundary, const QUuid& id, const QByteArray& audio)
{
    QByteArray body;
    // The extra 512 bytes leave room for the part headers and boundaries, so appending the audio
    // need not reallocate.
    body.reserve(audio.size() + 512);
    body += "--" + boundary;
    body += "\r\nContent-Disposition: form-data; name=\"dictation_id\"\r\n\r\n";
    body += uuidUpper(id).toUtf8();
    body += "\r\n--" + boundary;
    body += "\r\nContent-Disposition: form-data; name=\"audio\"; filename=\"recording.m4a\"\r\nContent-Type: "
            "audio/mp4\r\n\r\n";
    body += audio;
    body += "\r\n--" + boundary + "--\r\n";
    return body;
}

// A take of exactly maxAudioBytes is accepted; one byte more throws tooLarge.
QCoro::Task<DictationResult> DictationAPI::upload(QString token, QUuid id, QByteArray audio)
{
    // Refused before anything is built or sent.
    if (audio.size() > maxAudioBytes)
        throw DictationFailure(DictationFailure::Case::tooLarge);
    const QByteArray boundary = "Dictation-" + uuidUpper(QUuid::createUuid()).toUtf8();
    HTTPRequest request;
    request.url = api_.url(dictationsPath);
    request.method = "POST";
    request.timeout = uploadTimeout;
    request.setBearer(token);
    request.setHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
    request.body = uploadBody(boundary, id, audio);
    // The form holds its own copy of the audio by now, so this reference is dropped rather than
    // kept through the whole upload.
    audio = QByteArray();
    auto task = api_.perform<DictationResult>(std::move(request), token, false);
    co_return co_await std::move(task);
}

QCoro::Task<DictationResult> DictationAPI::transcription(QString token, QUuid id)
{
    HTTPRequest request;
    request.url = api_.url(dictationsPath + u'/' + uuidUpper(id));
    request.method = "GET";
    request.timeout = APIClient::requestTimeout;
    request.setHeader("Accept", "application/json");
    request.setBearer(token);
    auto task = api_.perform<DictationResult>(std::move(request), token, false);
    co_return co_await std::move(task);
}

} // namespace tessary
