/*
 * Talks to the dictation service: uploads recordings, asks for the state of a dictation and
 * fetches style previews. Each public call prepares a small request and passes it to send(), which
 * adds the bearer token, bounds the exchange in time and size, and turns refusals into typed
 * problems. Successful bodies come back as bytes and are decoded by the caller. File reading and
 * form building run on pool threads, so a large recording does not block the calling thread.
 */
#include "Tessary/api/QuilletAPI.h"

#include "Tessary/api/APIClient.h"
#include "Tessary/api/BoundedExchange.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/net/AppEnvironment.h"
#include "TessaryCore/net/SessionFreeRequest.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace tessary {

namespace {

// The only part of the preview answer that is used.
struct Preview {
    QString text;
    TESSARY_JSON_FIELDS(Preview, text)
};

// The recording of a file, or none when it is larger than any upload may be.
std::optional<QByteArray> readRecording(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("recording cannot be read");
    // Checked before reading, so an oversized file costs no memory.
    if (file.size() > QuilletUploadForm::maxBodyBytes)
        return std::nullopt;
    // Asks for one byte more than the limit, so a file that grew after the size check is still
    // noticed: with a limit of 100, a result of 101 bytes means too large.
    QByteArray bytes = file.read(QuilletUploadForm::maxBodyBytes + 1);
    if (file.error() != QFile::NoError)
        throw std::runtime_error("recording cannot be read");
    if (bytes.size() > QuilletUploadForm::maxBodyBytes)
        return std::nullopt;
    return bytes;
}

} // namespace

QuilletAPI::QuilletAPI(QUrl baseURL, std::shared_ptr<QNetworkAccessManager> session, APIClient* app)
    : baseURL_(std::move(baseURL)), session_(
                                        [](QNetworkAccessManager& session) {
                                            // With no cookie jar and no cache, nothing from one
                                            // answer is carried into a later request. A redirect
                                            // is returned as an ordinary answer and ends as a
                                            // problem in send().
                                            session.setCookieJar(nullptr);
                                            session.setCache(nullptr);
                                            session.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
                                        },
                                        std::move(session)),
      app_(app)
{
}

QUrl QuilletAPI::serviceBaseURL()
{
    // A variable that is set but empty counts as unset and selects production.
    const bool local = !qEnvironmentVariableIsEmpty(AppEnvironment::localBaseURLVariable);
    return AppEnvironment(local ? AppEnvironment::local : AppEnvironment::production).baseURL();
}

QUrl QuilletAPI::endpoint(const QString& path) const
{
    QUrl url = baseURL_;
    QString base = url.path();
    // A slash is added only when missing: a base path of "/root" or "/root/" with "api/v1/x" gives
    // "/root/api/v1/x" both times.
    if (!base.endsWith(u'/'))
        base += u'/';
    url.setPath(base + path);
    return url;
}

QCoro::Task<QuilletTranscription> QuilletAPI::upload(QUuid dictation, QByteArray audio, QString token,
                                                     std::optional<DictationStyle> style,
                                                     CancellationToken cancel) const
{
    const QByteArray boundary = QuilletUploadForm::newBoundary();
    // Counts the whole form and not just the audio, so a recording just under the limit can still
    // be refused. This happens before the form is built or anything is sent.
    if (QuilletUploadForm::bodySize(boundary, dictation, style, audio.size()) > QuilletUploadForm::maxBodyBytes)
        throw QuilletProblem(QuilletAPIProblem::unavailable);
    Request request{
        endpoint(QStringLiteral("api/v1/quillet/dictations")), "POST", "multipart/form-data; boundary=" + boundary, {}};
    // The closure owns its inputs because it runs on another thread; the audio is moved in to
    // avoid sharing it with this coroutine.
    QFuture<QByteArray> building = QtConcurrent::run([boundary, dictation, style, audio = std::move(audio)] {
        return QuilletUploadForm::body(boundary, dictation, style, audio);
    });
    request.body = co_await std::move(building);
    auto sending = send(std::move(request), std::move(token), std::move(cancel));
    QByteArray answer = co_await std::move(sending);
    auto decoding = APIClient::decodeAnswer<QuilletTranscription>(std::move(answer));
    co_return co_await std::move(decoding);
}

QCoro::Task<QuilletTranscription> QuilletAPI::uploadFile(QUuid dictation, QString path, QString token,
                                                         std::optional<DictationStyle> style,
                                                         CancellationToken cancel) const
{
    QFuture<std::optional<QByteArray>> reading = QtConcurrent::run(&readRecording, path);
    const std::optional<QByteArray> audio = co_await std::move(reading);
    // A file over the limit is reported with the same problem as a form over the limit in
    // upload().
    if (!audio)
        throw QuilletProblem(QuilletAPIProblem::unavailable);
    auto uploading = upload(dictation, *audio, std::move(token), std::move(style), std::move(cancel));
    co_return co_await std::move(uploading);
}

QCoro::Task<QuilletTranscription> QuilletAPI::transcription(QUuid dictation, QString token,
                                                            CancellationToken cancel) const
{
    // An empty content type makes send() leave that header out.
    Request request{endpoint(QStringLiteral("api/v1/quillet/dictations/") + uuidUpper(dictation)), "GET", {}, {}};
    auto sending = send(std::move(request), std::move(token), std::move(cancel));
    QByteArray answer = co_await std::move(sending);
    auto decoding = APIClient::decodeAnswer<QuilletTranscription>(std::move(answer));
    co_return co_await std::move(decoding);
}

QCoro::Task<QString> QuilletAPI::preview(QString text, DictationStyle style, QString token,
                                         CancellationToken cancel) const
{
    QJsonObject object{{"text", text}, {"style", style.wireValue()}};
    // The instructions field is left out entirely when the style has none.
    if (style.instructions())
        object.insert("style_instructions", *style.instructions());
    Request request{endpoint(QStringLiteral("api/v1/quillet/styles/preview")), "POST", "application/json",
                    QJsonDocument(object).toJson(QJsonDocument::Compact)};
    auto sending = send(std::move(request), std::move(token), std::move(cancel));
    QByteArray answer = co_await std::move(sending);
    auto decoding = APIClient::decodeAnswer<Preview>(std::move(answer));
    co_return (co_await std::move(decoding)).text;
}

QCoro::Task<QByteArray> QuilletAPI::send(Request request, QString token, CancellationToken cancel) const
{
    HTTPRequest http;
    http.url = request.url;
    http.method = request.method;
    http.timeout = requestTimeout;
    http.setBearer(token);
    if (!request.contentType.isEmpty())
        http.setHeader("Content-Type", request.contentType);
    http.body = std::move(request.body);
    // Checked before sending, so a call that is already cancelled never reaches the network.
    if (cancel.isCancelled())
        throw QuilletCancelled();

    QNetworkRequest raw = http.toNetworkRequest();
    leaveSessionOut(raw);
    // Kept as a local for the rest of the function, because the reply is still read for its status
    // and headers after the body has arrived.
    const BoundedExchange exchange(session_.manager().sendCustomRequest(raw, http.method, http.body), requestTimeout,
                                   cancel);
    QNetworkReply* reply = exchange.reply();
    QByteArray body;
    bool failed = false;
    try {
        auto reading = readWholeReply(reply, {maxAnswerBytes, requestTimeout});
        body = co_await std::move(reading);
    } catch (const APIError&) {
        // Only noted here, because a cancelled exchange can also end in a read error; the
        // cancellation check that follows takes precedence over the connection problem.
        failed = true;
    }
    if (cancel.isCancelled())
        throw QuilletCancelled();
    // A reply without a status code means no HTTP answer arrived, even if reading raised no error.
    if (failed || !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        throw QuilletProblem(QuilletAPIProblem::connection);
    const HTTPResponse response = APIClient::responseOf(*reply);
    const int status = response.statusCode;
    if (status >= 200 && status <= 299)
        co_return body;
    if (status == 429)
        throw QuilletProblem(QuilletAPIProblem::rateLimited);
    if (status == 403) {
        // Only a 403 that carries the waitlist header reaches the application; any other one is
        // just an access problem for the caller.
        if (app_ && response.header("X-Tessary-Access") == QByteArray("waitlisted"))
            co_await app_->handleAuthorizationFailure(token, 403);
        throw QuilletProblem(QuilletAPIProblem::access);
    }
    if (status == 401) {
        // The application's reaction is awaited first, so it has finished by the time the caller
        // sees the problem.
        if (app_)
            co_await app_->handleUnauthorized(token, false, response);
        throw QuilletProblem(QuilletAPIProblem::signedOut);
    }
    // Whatever is left ends here, for example 302, 404 or 500.
    throw QuilletProblem(QuilletAPIProblem::unavailable);
}

} // namespace tessary
