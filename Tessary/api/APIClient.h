#pragma once

#include "Tessary/api/HTTPRequest.h"
#include "Tessary/api/LinkRequestDiagnostics.h"
#include "TessaryCore/analytics/MiniAppDataRequestTiming.h"
#include "TessaryCore/account/APIDTOs.h"
#include "TessaryCore/net/APIError.h"
#include "TessaryCore/json/JsonCodec.h"

#include "TessaryCore/net/LazyNetworkAccess.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tessary {

// The application's one road to the backend: the transport that the area clients (AccountAPI,
// DeviceAPI, ConversationAPI, …) build on. Every typed request goes through `data`, which
// adds the version headers, maps the outcome to APIError and runs the two app-wide handlers
// (session invalid on 401, waitlisted on 403). Lives on the main thread; requests overlap while
// they wait on the network.
class APIClient : public QObject {
    Q_OBJECT
public:
    using QueryItems = QList<QPair<QString, QString>>;
    using Recorder = std::function<void(const AnalyticsEvent&)>;
    // Runs on the main thread with the failing request's token; the client waits for it.
    using SessionHandler = std::function<QCoro::Task<>(QString token)>;

    struct DataResult {
        QByteArray data;
        HTTPResponse response;
    };

    static constexpr int sessionTimeoutMs = 30000;
    static constexpr std::chrono::milliseconds requestTimeout{60000};

    // Bounds of every answer read whole into memory, beside each request's silence limit.
    struct TransferLimits {
        // The longest whole exchange of `data`; a request's own timeout bounds it too when shorter.
        std::chrono::milliseconds answerDeadline{120000};
        qint64 maxAnswerBytes = 32 * 1024 * 1024;
        // Files are larger and may take longer.
        std::chrono::milliseconds downloadDeadline{300000};
        qint64 maxDownloadBytes = 128 * 1024 * 1024;
        // The longest wait for the head of an event stream, whose body has no end of its own.
        std::chrono::milliseconds streamHeadDeadline{60000};
    };

    APIClient(QUrl baseURL, std::optional<QUuid> conversationChatID = std::nullopt,
              std::shared_ptr<QNetworkAccessManager> session = nullptr,
              APIClientAppVersionHeaders appVersionHeaders = {}, Recorder recordAnalytics = {},
              QObject* parent = nullptr);
    ~APIClient() override;

    // The process-wide client on the production backend (or the local one when the
    // environment points there).
    static APIClient& shared();
    // A client for one additional chat: conversation paths carry its "chat_id". It starts with
    // this client's current handlers; handlers set here later do not reach it.
    std::unique_ptr<APIClient> forChat(const QUuid& chatID) const;

    const QUrl& baseURL() const { return baseURL_; }
    const std::optional<QUuid>& conversationChatID() const { return conversationChatID_; }
    const APIClientAppVersionHeaders& appVersionHeaders() const { return appVersionHeaders_; }
    QNetworkAccessManager& session() const { return session_->manager(); }
    // Every reply of this client's requests passes here: the client keeps it until it ends, and
    // ends it (aborted, so whoever waits on it resumes with a failure) when the client goes or
    // the application quits.
    QNetworkReply* track(QNetworkReply* reply);
    // Ends every request of the client that is still in flight.
    void abortRequests();

    void setUserSessionInvalidationHandler(SessionHandler handler)
    {
        userSessionInvalidationHandler_ = std::move(handler);
    }
    void setAccessDeniedHandler(SessionHandler handler) { accessDeniedHandler_ = std::move(handler); }
    bool isInvalidatingUserSession() const { return isInvalidatingUserSession_; }
    const TransferLimits& transferLimits() const { return transferLimits_; }
    void setTransferLimits(const TransferLimits& limits) { transferLimits_ = limits; }

    // An id as one path segment (percentEncodedPathSegment); throws APIError::invalidURL for an id
    // that cannot stay one ("", ".", ".."), so nothing is sent.
    static QString pathSegment(QStringView id);
    // A page after the first names where the last one ended.
    static void addCursor(QueryItems& items, const std::optional<QString>& cursor);
    // The base URL with `path` appended and the query items; throws APIError::invalidURL.
    QUrl url(const QString& path, const QueryItems& items = {}) const;

    // One exchange. Throws APIError: networkError for transport failures (an answer cut short,
    // past its deadline or larger than allowed among them), unauthorized for 401, httpError for
    // every other status outside 200..299.
    QCoro::Task<DataResult> data(HTTPRequest request, std::optional<QString> token, bool suppress,
                                 LinkRequestDiagnostics* diagnostics = nullptr);
    QCoro::Task<> handleUnauthorized(std::optional<QString> token, bool suppress, HTTPResponse response);
    QCoro::Task<> handleAuthorizationFailure(QString token, int status);
    void recordDataRequest(const std::optional<MiniAppDataRequestTiming>& timing,
                           const LinkRequestDiagnostics* diagnostics, const std::exception* error);

    // ---- typed requests: one JSON request, one exchange, no retries ----

    // The request every builder makes: URL, method, 60 s, "Content-Type" with a body,
    // "Accept", and "Authorization" when a token is given.
    HTTPRequest makeRequest(const QString& path, const QueryItems& items, const QByteArray& method,
                            std::optional<QByteArray> body, const std::optional<QString>& token) const;

    template <typename T>
    QCoro::Task<T> get(QString path, QueryItems items, std::optional<QString> token, bool suppress = false)
    {
        HTTPRequest request = makeRequest(path, items, "GET", std::nullopt, token);
        auto task = perform<T>(std::move(request), std::move(token), suppress);
        co_return co_await std::move(task);
    }

    template <typename T, typename Body>
    QCoro::Task<T> send(QString path, Body body, std::optional<QString> token, bool suppress = false)
    {
        HTTPRequest request = makeRequest(path, {}, "POST", json::encodeBytes(body), token);
        auto task = perform<T>(std::move(request), std::move(token), suppress);
        co_return co_await std::move(task);
    }

    template <typename T, typename Body>
    QCoro::Task<T> patch(QString path, Body body, std::optional<QString> token, bool suppress = false)
    {
        HTTPRequest request = makeRequest(path, {}, "PATCH", json::encodeBytes(body), token);
        auto task = perform<T>(std::move(request), std::move(token), suppress);
        co_return co_await std::move(task);
    }

    // DELETE whose answer is decoded.
    template <typename T>
    QCoro::Task<T> deleteRecord(QString path, std::optional<QString> token, bool suppress = false)
    {
        HTTPRequest request = makeRequest(path, {}, "DELETE", std::nullopt, token);
        auto task = perform<T>(std::move(request), std::move(token), suppress);
        co_return co_await std::move(task);
    }

    // DELETE whose answer carries nothing; no timing, no analytics.
    QCoro::Task<> deletePath(QString path, std::optional<QString> token, bool suppress = false);

    // POST whose answer carries nothing: any 2xx, with any body, is a success.
    template <typename Body>
    QCoro::Task<> post(QString path, Body body, std::optional<QString> token, bool suppress = false)
    {
        HTTPRequest request = makeRequest(path, {}, "POST", json::encodeBytes(body), token);
        auto pending = data(std::move(request), std::move(token), suppress, nullptr);
        co_await std::move(pending);
    }

    // Sends a finished request, measures it and decodes the answer.
    template <typename T>
    QCoro::Task<T> perform(HTTPRequest request, std::optional<QString> token, bool suppress = false)
    {
        if (!request.maxAnswerBytes)
            request.maxAnswerBytes = answerCap<T>();
        auto value = std::make_shared<std::optional<T>>();
        auto pending = performDecoding(std::move(request), std::move(token), suppress, decoderInto(value));
        co_await std::move(pending);
        co_return std::move(**value);
    }

    // Decodes an answer's bytes into a value its caller holds; throws json::DecodeError.
    using AnswerDecoder = std::function<void(const QByteArray&)>;
    // `perform` for any type: everything but the decoding itself is compiled once, here.
    QCoro::Task<> performDecoding(HTTPRequest request, std::optional<QString> token, bool suppress,
                                  AnswerDecoder decode);

    // The largest answer a record is read from: a record declares its own (a page of fifty items
    // is not 32 MB), others get the default. Decoding holds many times an answer's size.
    static constexpr qint64 defaultAnswerBytes = 4 * 1024 * 1024;
    template <typename T>
    static constexpr qint64 answerCap()
    {
        if constexpr (requires { T::maxAnswerBytes; })
            return T::maxAnswerBytes;
        else
            return defaultAnswerBytes;
    }

    // An answer's JSON decoded as T on a thread of the transport's own, never on the window's;
    // throws APIError::decodingError. The one place answers are decoded.
    template <typename T>
    static QCoro::Task<T> decodeAnswer(QByteArray bytes)
    {
        auto value = std::make_shared<std::optional<T>>();
        auto decoding = decodeAnswerWith(std::move(bytes), decoderInto(value));
        co_await std::move(decoding);
        co_return std::move(**value);
    }
    static QCoro::Task<> decodeAnswerWith(QByteArray bytes, AnswerDecoder decode);

    // A decoder that fills `value`, which it shares with the decoding thread: that thread may
    // outlive a caller that gave up waiting.
    template <typename T>
    static AnswerDecoder decoderInto(std::shared_ptr<std::optional<T>> value)
    {
        return [value = std::move(value)](const QByteArray& bytes) { value->emplace(json::decode<T>(bytes)); };
    }

    // Runs `work` on the transport's decoding threads and resumes here once it ended.
    static QCoro::Task<> offThread(std::function<void()> work);

    // The version headers every request to the backend carries.
    void addVersionHeaders(HTTPRequest& request) const;
    // The head of a finished or streaming answer.
    static HTTPResponse responseOf(const QNetworkReply& reply);

private:
    QUrl baseURL_;
    std::optional<QUuid> conversationChatID_;
    // Shared with the clients made for other chats.
    std::shared_ptr<LazyNetworkAccess> session_;
    APIClientAppVersionHeaders appVersionHeaders_;
    Recorder recordAnalytics_;
    SessionHandler userSessionInvalidationHandler_;
    SessionHandler accessDeniedHandler_;
    bool isInvalidatingUserSession_ = false;
    TransferLimits transferLimits_;
    QList<QPointer<QNetworkReply>> inFlight_;
};

} // namespace tessary
