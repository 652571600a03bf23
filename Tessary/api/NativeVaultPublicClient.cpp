/*
 * Sends vault requests to the backend of a link's environment and turns each answer into bytes, a
 * refusal or a transport error. send() checks the labels, picks the path and builds the body;
 * request() resolves the address, runs the exchange under two time limits and a size cap, and has
 * failureOf() judge the status. The static helpers touch no network and hold no state. The
 * exchanges of one client share its session and its total time limit.
 */
#include "Tessary/api/NativeVaultPublicClient.h"

#include "Tessary/api/ReplyWait.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/json/JsonCodec.h"
#include "TessaryCore/net/APIError.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>

namespace tessary {

// The unavailable case leaves the switch for the last return, which also gives a text for a value
// outside the enumerators.
const char* NativeVaultPublicFailure::what() const noexcept
{
    switch (kind_) {
    case Kind::saved: return "The request was already saved.";
    case Kind::expired: return "The request has expired.";
    case Kind::unavailable: break;
    }
    return "The request is unavailable.";
}

NativeVaultPublicClient& NativeVaultPublicClient::shared()
{
    // Allocated once and never deleted, so no destructor runs at exit while something may still
    // use it.
    static NativeVaultPublicClient* client = new NativeVaultPublicClient();
    return *client;
}

NativeVaultPublicClient::NativeVaultPublicClient(QObject* parent)
    : QObject(parent), session_(std::make_unique<QNetworkAccessManager>())
{
    // With a null jar the manager neither stores cookies from answers nor adds any to requests.
    session_->setCookieJar(nullptr);
    session_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // Qt's transfer timeout restarts whenever bytes move, so a slow but steady answer can outlast
    // it; total_ bounds the exchange as a whole.
    session_->setTransferTimeout(int(readTimeout.count()));
}

NativeVaultPublicClient::~NativeVaultPublicClient()
{
    // Runs while session_ still exists: the member is destroyed only after this body.
    abortReplies(*session_);
}

void NativeVaultPublicClient::setTimeouts(std::chrono::milliseconds read, std::chrono::milliseconds total)
{
    // Both values are taken up when a request starts, so an exchange already running keeps its old
    // limits.
    session_->setTransferTimeout(int(read.count()));
    total_ = total;
}

std::optional<QUrl> NativeVaultPublicClient::resolve(const QString& path, AppEnvironment environment)
{
    // A path of our own, never one that names another host ("//host/…") or a scheme.
    if (!path.startsWith(u'/') || path.startsWith(QStringLiteral("//")) || path.contains(u'\\'))
        return std::nullopt;
    const QUrl base = environment.baseURL();
    const QUrl reference(path, QUrl::StrictMode);
    if (!reference.isValid() || !reference.isRelative() || !reference.host().isEmpty())
        return std::nullopt;
    const QUrl resolved = base.resolved(reference);
    // Checks the result as well as the input, so the origin rule does not rest on the parsing
    // above alone. A port that is not stated reads as -1 on both sides and compares equal.
    if (!resolved.isValid() || resolved.scheme() != base.scheme() || resolved.host() != base.host()
        || resolved.port() != base.port() || !resolved.userInfo().isEmpty())
        return std::nullopt;
    return resolved;
}

// The body matters only for 409. For example, 204 gives none and 302 gives unavailable whatever
// they carry, while 409 with {"detail":"vault_request_saved"} gives saved.
std::optional<NativeVaultPublicClient::Failure> NativeVaultPublicClient::failureOf(int status, const QByteArray& body)
{
    if (status >= 200 && status <= 299)
        return std::nullopt;
    if (status == 404)
        return Failure::expired;
    if (status != 409)
        return Failure::unavailable;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return Failure::expired;
    const QJsonObject object = document.object();
    // One value that is not a string spoils the whole object:
    // {"detail":"vault_request_saved","n":1} counts as expired.
    for (auto it = object.begin(); it != object.end(); ++it)
        if (!it.value().isString())
            return Failure::expired;
    // A missing "detail" reads as an empty string and so falls to expired.
    return object.value(QStringLiteral("detail")).toString() == u"vault_request_saved" ? Failure::saved
                                                                                       : Failure::expired;
}

QByteArray NativeVaultPublicClient::body(const QString& token, const std::optional<QString>& title,
                                         const std::vector<NativeVaultField>& values)
{
    QJsonObject fields;
    // insert() replaces an existing key, so of two fields with one label only the last would
    // remain; send() refuses such input first. A field without a value is written as "".
    for (const NativeVaultField& field : values)
        fields.insert(field.label, field.value.value_or(QString()));
    // An absent title and an empty one look the same here; only the path chosen in send() tells
    // opening from submitting.
    const QJsonObject object{{QStringLiteral("token"), token},
                             {QStringLiteral("title"), title.value_or(QString())},
                             {QStringLiteral("values"), fields}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QCoro::Task<QByteArray> NativeVaultPublicClient::request(QString path, AppEnvironment environment,
                                                         std::optional<QByteArray> body, qint64 maximumBytes,
                                                         CancellationToken cancel)
{
    // An unusable path fails here, before the session is touched.
    const std::optional<QUrl> url = resolve(path, environment);
    if (!url)
        throw APIError::invalidURL();
    QNetworkRequest request(*url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // The presence of a body decides the method, so an empty but present body is still a POST.
    ReplyPtr reply(body ? session_->post(request, *body) : session_->get(request));
    // The callback may fire after the reply is gone; the QPointer is then null and nothing is
    // aborted.
    const quint64 hook = cancel.onCancel([r = QPointer<QNetworkReply>(reply.get())] {
        if (r && !r->isFinished())
            r->abort();
    });
    QByteArray answer;
    try {
        answer = co_await readWholeReply(reply.get(), ReadLimits{maximumBytes, total_});
    } catch (...) {
        // The hook is removed on failure as on success, otherwise a token that outlives this
        // exchange would keep its callback.
        cancel.removeCallback(hook);
        throw;
    }
    cancel.removeCallback(hook);
    // No status means that no HTTP answer arrived, which is a transport error and not a refusal.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        throw APIError::networkError(ErrorValue::fromNetworkReply(*reply));
    // Judged only after the whole body has been read, because a 409 needs its text.
    if (const auto failure = failureOf(status.toInt(), answer))
        throw NativeVaultPublicFailure(*failure);
    co_return answer;
}

QCoro::Task<NativeVaultRequestResponse> NativeVaultPublicClient::send(NativeVaultRequestLink link,
                                                                      std::optional<QString> title,
                                                                      std::vector<NativeVaultField> values,
                                                                      CancellationToken cancel)
{
    // Labels are compared exactly, so "Name" and "name" count as different.
    QSet<QString> labels;
    for (const NativeVaultField& field : values) {
        if (labels.contains(field.label))
            throw NativeVaultDuplicateLabels();
        labels.insert(field.label);
    }
    // The title's presence picks the action: none leads to "/open", "" or "Bank" to "/submit".
    const QString path = QStringLiteral("/api/v1/vault/requests/") + uuidLower(link.requestID)
                         + (title ? QStringLiteral("/submit") : QStringLiteral("/open"));
    // Passes the 1 MiB record cap in place of request()'s default of 8 MiB for pictures.
    const QByteArray answer = co_await request(path, link.environment, body(link.token, title, values),
                                               maximumRecordBytes, std::move(cancel));
    co_return json::decode<NativeVaultRequestResponse>(answer);
}

} // namespace tessary
