/*
 * Carries backend requests over Qt's network stack and turns each outcome into a value or a thrown
 * APIError. A typed request is built by `makeRequest`, then `performDecoding` has `data` exchange
 * it, sends the bytes to a worker pool for decoding and reports the timing once both steps are
 * over. `data` looks at the status only after the whole answer was read, and waits for the 401 and
 * 403 handlers before it throws. Clients made by `forChat` share one network session, while each
 * keeps its own list of replies in flight, which quitting or destruction aborts.
 */
#include "Tessary/api/APIClient.h"

#include "Tessary/api/APIArea.h"
#include "Tessary/api/ReplyWait.h"
#include "TessaryCore/analytics/Analytics.h"
#include "TessaryCore/base/PathSegment.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/base/WorkerPool.h"
#include "TessaryCore/net/APIOrigin.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QIODevice>
#include <QStringDecoder>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <array>
#include <cstring>

namespace tessary {

namespace {

// Paths whose requests a chat client scopes to its chat, compared as exact text.
constexpr std::array conversationPaths{
    "api/v1/conversations",         "api/v1/conversations/snapshot",
    "api/v1/conversations/session", "api/v1/conversations/session/reset",
    "api/v1/conversations/events",  "api/v1/conversations/turns",
    "api/v1/conversations/cancel",  "api/v1/conversations/files",
};

bool isConversationPath(const QString& path)
{
    // The comparison sees the path as the caller wrote it, before `url` strips leading slashes, so
    // "/api/v1/conversations" or a path with an id behind it does not match and gets no chat_id.
    for (const char* candidate : conversationPaths) {
        if (path == QLatin1String(candidate)) {
            return true;
        }
    }
    return false;
}

// Query text as URL components write it: unreserved characters and a few sub-delimiters stay,
// everything else is escaped; "+" is escaped as well so the server never reads it as a space.
QByteArray encodeQueryPart(const QString& text)
{
    // "&", "=", "#" and "%" are missing from the kept characters, so a value cannot end its own
    // pair: "a+b&c" becomes "a%2Bb%26c".
    return QUrl::toPercentEncoding(text, "!$'()*,;:@/?");
}

// Waits for work on another thread. Its watcher ends with it, so a coroutine destroyed while
// waiting is never resumed.
class WorkWait {
public:
    explicit WorkWait(QFuture<void> future) : future_(std::move(future)) { }
    // Work that has already ended is not waited for: the coroutine goes on without suspending and
    // no watcher is made.
    bool await_ready() const { return future_.isFinished(); }
    void await_suspend(std::coroutine_handle<> handle)
    {
        // Made on the waiting coroutine's thread, so the finished signal, and with it the rest of
        // the coroutine, runs in that thread's event loop and not on the worker.
        watcher_ = std::make_unique<QFutureWatcher<void>>();
        // Connected before `setFuture`: a future that ends in between would otherwise report its
        // end to nobody, and the coroutine would never resume.
        QObject::connect(watcher_.get(), &QFutureWatcherBase::finished, watcher_.get(), [handle] { handle.resume(); });
        watcher_->setFuture(future_);
    }
    // An exception held by the future is not rethrown here. Work has to leave its result or error
    // somewhere its caller can read, as `decodeAnswerWith` does with its Outcome.
    void await_resume() { }

private:
    QFuture<void> future_;
    std::unique_ptr<QFutureWatcher<void>> watcher_;
};

QThreadPool& decodingThreads()
{
    // The pool is made on first use and never deleted. The exit routine may call this function
    // again because it runs long after the initialiser has returned.
    static QThreadPool* pool = [] {
        QThreadPool* made = newWorkerPool(QStringLiteral("answers"), 2);
        // Answers still decoding as the application goes are finished first.
        qAddPostRoutine([] { decodingThreads().waitForDone(); });
        return made;
    }();
    return *pool;
}

QString utf8OrEmpty(const QByteArray& bytes)
{
    // Stateless makes a character cut off at the end count as an error instead of being held back
    // for a next chunk. One bad byte empties the whole text.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // `decode` is lazy: the conversion to QString does the work, so `hasError` means something
    // only after this line.
    QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString() : text;
}

} // namespace

HTTPResponse APIClient::responseOf(const QNetworkReply& reply)
{
    HTTPResponse response;
    // A reply that never got an HTTP head has no such attribute, which reads as status 0.
    response.statusCode = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.url = reply.url();
    for (const auto& [name, value] : reply.rawHeaderPairs()) {
        response.headers.append(qMakePair(name, value));
    }
    return response;
}

QCoro::Task<> APIClient::offThread(std::function<void()> work)
{
    co_await WorkWait(QtConcurrent::run(&decodingThreads(), std::move(work)));
}

QCoro::Task<> APIClient::decodeAnswerWith(QByteArray bytes, AnswerDecoder decode)
{
    struct Outcome {
        bool decoded = false;
        std::optional<APIError> failure;
    };
    // Shared with the decoding thread, which may outlive a caller that gave up waiting.
    auto outcome = std::make_shared<Outcome>();
    // The closure owns the bytes and the decoder and shares the outcome, so nothing it touches
    // belongs to the waiting coroutine.
    auto decoding = offThread([outcome, decode = std::move(decode), bytes = std::move(bytes)] {
        try {
            decode(bytes);
            // Reached only when `decode` returned; any exception leaves `decoded` false.
            outcome->decoded = true;
        } catch (const json::DecodeError& error) {
            outcome->failure = APIError::decodingError(ErrorValue::fromDecodeError(error));
        }
    });
    // The outcome is read only after the work has ended, which is why it needs no lock.
    co_await std::move(decoding);
    if (outcome->failure)
        throw *outcome->failure;
    // Covers work that ended without a value and without a DecodeError, such as a decoder that
    // threw something else. `perform` and `decodeAnswer` dereference their optional right after
    // this call, so returning normally has to mean that it is filled.
    if (!outcome->decoded)
        throw APIError::decodingError(ErrorValue::fromDecodeError(json::DecodeError({}, QStringLiteral("no value"))));
}

QCoro::Task<> APIClient::performDecoding(HTTPRequest request, std::optional<QString> token, bool suppress,
                                         AnswerDecoder decode)
{
    const double started = LinkRequestDiagnostics::uptimeSeconds();
    // Timing and diagnostics read the method and URL here because the request is moved into `data`
    // below. Both can be empty, and the later steps check for that.
    const auto timing = MiniAppDataRequestTiming::make(request.method, request.url, started);
    const std::unique_ptr<LinkRequestDiagnostics> diagnostics =
        LinkRequestDiagnostics::make(request.method, request.url);
    DataResult result;
    try {
        auto pending = data(std::move(request), std::move(token), suppress, diagnostics.get());
        result = co_await std::move(pending);
    } catch (const APIError& error) {
        recordDataRequest(timing, diagnostics.get(), &error);
        throw;
    }
    // The decoding time runs until this coroutine resumes, so it includes any wait for a free
    // decoding thread.
    const double decodeStart = LinkRequestDiagnostics::uptimeSeconds();
    std::optional<APIError> failure;
    // The client may go while the answer is decoded; the answer is still the caller's.
    const QPointer<APIClient> alive(this);
    try {
        auto decoding = decodeAnswerWith(std::move(result.data), std::move(decode));
        co_await std::move(decoding);
    } catch (const APIError& error) {
        // Kept rather than rethrown at once, so a failed decoding still gets its duration and its
        // analytics event before the caller sees the error.
        failure = error;
    }
    if (diagnostics) {
        diagnostics->recordDuration(AnalyticsPropertyKey::decodeMS, decodeStart);
    }
    if (alive)
        recordDataRequest(timing, diagnostics.get(), failure ? &*failure : nullptr);
    if (failure)
        throw *failure;
}

APIClient::APIClient(QUrl baseURL, std::optional<QUuid> conversationChatID,
                     std::shared_ptr<QNetworkAccessManager> session, APIClientAppVersionHeaders appVersionHeaders,
                     Recorder recordAnalytics, QObject* parent)
    : QObject(parent)
    , baseURL_(std::move(baseURL))
    , conversationChatID_(std::move(conversationChatID))
    , session_(std::make_shared<LazyNetworkAccess>(
          session ? LazyNetworkAccess::SetUp() : [](QNetworkAccessManager& made) {
              // These settings apply only to a manager made here; a session passed in keeps its
              // own.
              made.setTransferTimeout(sessionTimeoutMs);
              // Redirects are not followed by default, so a 3xx answer reaches `data` and ends as
              // an httpError like other statuses outside 200 to 299.
              made.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
          },
          std::move(session)))
    , appVersionHeaders_(std::move(appVersionHeaders))
    , recordAnalytics_(std::move(recordAnalytics))
{
    // Without an application object at this moment nothing is connected, and the requests end only
    // with the client.
    if (QCoreApplication* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &APIClient::abortRequests);
}

APIClient::~APIClient()
{
    // While every member still lives: the waiting requests resume now, not later on a client
    // (or a session) that is gone.
    abortRequests();
}

QNetworkReply* APIClient::track(QNetworkReply* reply)
{
    // Ended and deleted replies are dropped at each addition, which keeps the list near the number
    // of requests really running.
    inFlight_.removeIf([](const QPointer<QNetworkReply>& held) { return !held || held->isFinished(); });
    inFlight_.append(reply);
    return reply;
}

void APIClient::abortRequests()
{
    // Aborting resumes each waiting request at once; one started in reaction is ended too. The
    // rounds are bounded in case something starts a request for every one ended.
    for (int round = 0; round < 16 && !inFlight_.isEmpty(); ++round) {
        // The list is emptied before the first abort, because a resumed caller may start a request
        // and so call `track` during the loop. That new reply lands in the fresh list and is ended
        // in the next round; whatever is still started after 16 rounds is left running.
        const QList<QPointer<QNetworkReply>> ending = std::exchange(inFlight_, {});
        for (const QPointer<QNetworkReply>& reply : ending) {
            if (reply && !reply->isFinished())
                reply->abort();
        }
    }
}

// The client is never deleted, so its requests are ended by the quit signal and not by the
// destructor. The first call therefore belongs after the application object is created.
APIClient& APIClient::shared()
{
    // The production backend, unless the local stand-in is configured for this run. Request timings go
    // to analytics, which drops them while it is not configured.
    static APIClient* client =
        new APIClient(APIOrigin::application().base(), std::nullopt, nullptr, APIClientAppVersionHeaders::current(),
                      [](const AnalyticsEvent& event) { Analytics::capture(event); });
    return *client;
}

APIClient& detail::sharedAPIClient()
{
    return APIClient::shared();
}

std::unique_ptr<APIClient> APIClient::forChat(const QUuid& chatID) const
{
    auto client = std::make_unique<APIClient>(baseURL_, chatID, nullptr, appVersionHeaders_, recordAnalytics_);
    // Replaces the network access the constructor just set up, so both clients use one manager.
    // The list of replies and the invalidation flag stay separate: aborting one client leaves the
    // other's requests alone.
    client->session_ = session_;
    client->setUserSessionInvalidationHandler(userSessionInvalidationHandler_);
    client->setAccessDeniedHandler(accessDeniedHandler_);
    // A copy, like the handlers: limits changed on this client later do not reach the new one.
    client->setTransferLimits(transferLimits_);
    return client;
}

void APIClient::addCursor(QueryItems& items, const std::optional<QString>& cursor)
{
    // A cursor that is present but empty is still sent, as "cursor="; only a missing one leaves
    // the item out.
    if (cursor)
        items.append({QStringLiteral("cursor"), *cursor});
}

QString APIClient::pathSegment(QStringView id)
{
    QString encoded = percentEncodedPathSegment(id);
    if (encoded.isEmpty())
        throw APIError::invalidURL();
    return encoded;
}

QUrl APIClient::url(const QString& path, const QueryItems& items) const
{
    QueryItems all = items;
    if (conversationChatID_ && isConversationPath(path)) {
        all.append(qMakePair(QStringLiteral("chat_id"), uuidUpper(*conversationChatID_)));
    }

    QUrl url = baseURL_;
    // Taken in encoded form, so an escaped "/" in the base path is not mistaken for a separator
    // when the parts are joined.
    QString basePath = url.path(QUrl::FullyEncoded);
    // Trimming both sides leaves exactly one slash at the joint: "/base//" and "/api/v1/x" give
    // "/base/api/v1/x", and an empty base path gives "/api/v1/x".
    while (basePath.endsWith(u'/')) {
        basePath.chop(1);
    }
    QString component = path;
    while (component.startsWith(u'/')) {
        component.remove(0, 1);
    }
    // The path may hold segments already escaped by `pathSegment`. Tolerant mode keeps "%2F" as it
    // is, where the default decoded mode would escape it again to "%252F".
    url.setPath(basePath + u'/' + component, QUrl::TolerantMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        throw APIError::invalidURL();
    }
    if (all.isEmpty()) {
        return url;
    }
    QByteArray query;
    for (const auto& [name, value] : all) {
        if (!query.isEmpty()) {
            query += '&';
        }
        query += encodeQueryPart(name) + '=' + encodeQueryPart(value);
    }
    // The text is fully escaped by now, so strict mode takes it without corrections, and anything
    // malformed makes the URL invalid and throws below.
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    if (!url.isValid()) {
        throw APIError::invalidURL();
    }
    return url;
}

namespace {

// A body that can be read once only. Qt sends a request again on a fresh connection only after
// rewinding its body, so one that cannot rewind ends in an error instead of a second delivery.
class OneShotBody : public QIODevice {
public:
    explicit OneShotBody(QByteArray bytes) : bytes_(std::move(bytes)) { open(QIODevice::ReadOnly); }
    bool isSequential() const override { return true; }
    // QIODevice may have read ahead into its own buffer; those bytes have left `bytes_` but were
    // not yet handed to the reader, so they are added.
    qint64 bytesAvailable() const override { return bytes_.size() - read_ + QIODevice::bytesAvailable(); }
    bool reset() override { return false; }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        const qint64 n = std::min(maxSize, qint64(bytes_.size()) - read_);
        std::memcpy(data, bytes_.constData() + read_, size_t(n));
        read_ += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray bytes_;
    qint64 read_ = 0;
};

QNetworkReply* startReply(QNetworkAccessManager& session, const HTTPRequest& request)
{
    // An ordinary body goes as a byte array, which Qt can rewind and send again on a new
    // connection.
    if (!request.sentOnce)
        return session.sendCustomRequest(request.toNetworkRequest(), request.method, request.body);
    QNetworkRequest once = request.toNetworkRequest();
    // With buffering on, Qt would copy the body into memory it can rewind, which would undo the
    // single delivery.
    once.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    // Qt cannot ask a sequential device for its size, so an unbuffered upload needs the length
    // stated.
    once.setHeader(QNetworkRequest::ContentLengthHeader, request.body.size());
    auto* body = new OneShotBody(request.body);
    QNetworkReply* reply = session.sendCustomRequest(once, request.method, body);
    // Qt does not take over the device. As the reply's child it lives as long as the upload may
    // read from it.
    body->setParent(reply);
    return reply;
}

} // namespace

QCoro::Task<APIClient::DataResult> APIClient::data(HTTPRequest request, std::optional<QString> token, bool suppress,
                                                   LinkRequestDiagnostics* diagnostics)
{
    addVersionHeaders(request);
    if (diagnostics && request.url.path() == u"/link/balance") {
        request.setHeader("X-Tessary-Link-Request-ID", uuidLower(diagnostics->requestID()).toUtf8());
    }

    const double started = LinkRequestDiagnostics::uptimeSeconds();
    const QDateTime startedAt = QDateTime::currentDateTimeUtc();
    // Registered before the first wait, so `abortRequests` can end the exchange at any point of
    // it.
    ReplyPtr reply(track(startReply(session_->manager(), request)));
    // Cancelling aborts the reply, which ends the read below with a failure. The guarded pointer
    // covers a callback that comes after the reply is gone, and 0 stands for no callback.
    const quint64 cancelHook = request.cancel ? request.cancel->onCancel([r = QPointer<QNetworkReply>(reply.get())] {
        if (r && !r->isFinished())
            r->abort();
    })
                                              : 0;
    std::optional<QDateTime> responseStart;
    QMetaObject::Connection headWatch;
    if (diagnostics) {
        // The signal can come more than once for one answer; only the first time counts as the
        // start of the response.
        headWatch = connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [&responseStart]() {
            if (!responseStart) {
                responseStart = QDateTime::currentDateTimeUtc();
            }
        });
    }
    // A request can lower the client's bound but not raise it: with the default 32 MiB, a 4 MiB
    // request stays at 4 and one asking for 64 gets 32.
    const qint64 cap =
        std::min(request.maxAnswerBytes.value_or(transferLimits_.maxAnswerBytes), transferLimits_.maxAnswerBytes);
    // The shorter time wins as well: the usual 60 s request timeout applies under the default 120
    // s deadline.
    const ReadLimits limits{cap, std::min(request.timeout, transferLimits_.answerDeadline)};
    QByteArray body;
    std::optional<APIError> failure;
    try {
        auto reading = readWholeReply(reply.get(), limits);
        body = co_await std::move(reading);
    } catch (const APIError& error) {
        // Held until the watchers are removed and the metrics recorded, so a failed exchange is
        // measured too.
        failure = error;
    }
    // Does nothing when no diagnostics were asked for and the connection is empty.
    disconnect(headWatch);
    if (request.cancel)
        request.cancel->removeCallback(cancelHook);

    const bool isHTTP = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    if (diagnostics) {
        const QDateTime endedAt = QDateTime::currentDateTimeUtc();
        TaskMetrics metrics;
        metrics.taskIntervalStart = startedAt;
        metrics.taskIntervalSeconds = static_cast<double>(startedAt.msecsTo(endedAt)) / 1000.0;
        TaskMetrics::Transaction transaction;
        transaction.fetchStart = startedAt;
        transaction.responseStart = responseStart;
        transaction.responseEnd = isHTTP ? std::optional<QDateTime>(endedAt) : std::nullopt;
        if (isHTTP) {
            transaction.networkProtocolName = reply->attribute(QNetworkRequest::Http2WasUsedAttribute).toBool()
                                                  ? QStringLiteral("h2")
                                                  : QStringLiteral("http/1.1");
        }
        metrics.transactions.push_back(transaction);
        diagnostics->recordMetrics(metrics);
        diagnostics->recordDuration(AnalyticsPropertyKey::sessionCallMS, started);
    }

    // A failed read comes before the status: an answer cut short after a 401 head throws the read
    // failure and runs no handler.
    if (failure) {
        // No answer, or not all of it: refused, reset, cut short, timed out, too large or cancelled.
        throw *failure;
    }
    if (!isHTTP) {
        throw APIError::networkError(ErrorValue::fromNetworkReply(*reply));
    }
    const HTTPResponse response = responseOf(*reply);
    const int status = response.statusCode;
    if (diagnostics) {
        diagnostics->recordStatus(status);
    }

    if (status == 403 && response.header("X-Tessary-Access") == QByteArray("waitlisted") && token && !suppress
        && accessDeniedHandler_) {
        // Copied because the member may be replaced while the handler is suspended, and a
        // coroutine lambda's captures live in the function object. Once it ends, control falls
        // through and the caller still gets an httpError with status 403.
        SessionHandler handler = accessDeniedHandler_;
        auto pending = handler(*token);
        co_await std::move(pending);
    }
    if (status == 401) {
        // The caller gets `unauthorized` whether or not the handler ran, and only after it has
        // ended.
        auto pending = handleUnauthorized(token, suppress, response);
        co_await std::move(pending);
        throw APIError::unauthorized();
    }
    if (status >= 200 && status <= 299) {
        co_return DataResult{body, response};
    }
    throw APIError::httpError(status, utf8OrEmpty(body));
}

QCoro::Task<> APIClient::handleUnauthorized(std::optional<QString> token, bool suppress, HTTPResponse response)
{
    if (!token || suppress) {
        co_return;
    }
    // A plain 401 fails just its own request; only one with this header set to exactly "true" is
    // taken as the end of the session.
    if (response.header("X-Tessary-Session-Invalid") != QByteArray("true")) {
        co_return;
    }
    auto pending = handleAuthorizationFailure(*token, 401);
    co_await std::move(pending);
}

QCoro::Task<> APIClient::handleAuthorizationFailure(QString token, int status)
{
    if (status == 401) {
        // Requests overlap, so several can fail with 401 together. The first runs the handler; the
        // others return here at once without waiting for it and throw to their own callers.
        if (isInvalidatingUserSession_ || !userSessionInvalidationHandler_) {
            co_return;
        }
        isInvalidatingUserSession_ = true;
        // The handler may end with this client destroyed, so the flag is cleared only if it still
        // lives.
        QPointer<APIClient> self(this);
        SessionHandler handler = userSessionInvalidationHandler_;
        auto pending = handler(token);
        co_await std::move(pending);
        if (self) {
            isInvalidatingUserSession_ = false;
        }
    } else if (status == 403) {
        // No flag guards this branch: overlapping calls each run the handler. `data` does not come
        // through here for a 403 but calls the handler itself.
        if (accessDeniedHandler_) {
            SessionHandler handler = accessDeniedHandler_;
            auto pending = handler(token);
            co_await std::move(pending);
        }
    }
}

void APIClient::recordDataRequest(const std::optional<MiniAppDataRequestTiming>& timing,
                                  const LinkRequestDiagnostics* diagnostics, const std::exception* error)
{
    if (!timing) {
        return;
    }
    // A null error marks a success.
    AnalyticsEvent event = timing->complete(error, LinkRequestDiagnostics::uptimeSeconds());
    if (diagnostics) {
        for (auto& [key, value] : diagnostics->values()) {
            // Where both have a key, the diagnostics' value replaces the one from the timing.
            event.properties.insert_or_assign(key, std::move(value));
        }
        // Gives null both for a success and for an exception of another type, so the code is read
        // only from a real APIError.
        const auto* api = dynamic_cast<const APIError*>(error);
        // An error code has meaning only within its domain, so codes from other domains are not
        // reported as network codes.
        if (api && api->kind() == APIError::Kind::networkError && api->underlying()
            && api->underlying()->domain == QLatin1String(ErrorValue::networkDomain)) {
            event.properties.insert_or_assign(AnalyticsPropertyKey::networkErrorCode,
                                              AnalyticsValue::fromInt(api->underlying()->code));
        }
        if (appVersionHeaders_.version) {
            event.properties.insert_or_assign(AnalyticsPropertyKey::appVersion,
                                              AnalyticsValue::fromString(*appVersionHeaders_.version));
        }
        if (appVersionHeaders_.build) {
            event.properties.insert_or_assign(AnalyticsPropertyKey::appBuild,
                                              AnalyticsValue::fromString(*appVersionHeaders_.build));
        }
    }
    if (recordAnalytics_) {
        recordAnalytics_(event);
    }
}

void APIClient::addVersionHeaders(HTTPRequest& request) const
{
    if (appVersionHeaders_.version) {
        request.setHeader("X-Tessary-App-Version", appVersionHeaders_.version->toUtf8());
    }
    if (appVersionHeaders_.build) {
        request.setHeader("X-Tessary-App-Build", appVersionHeaders_.build->toUtf8());
    }
}

HTTPRequest APIClient::makeRequest(const QString& path, const QueryItems& items, const QByteArray& method,
                                   std::optional<QByteArray> body, const std::optional<QString>& token) const
{
    HTTPRequest request;
    // Throws for an unusable URL before anything is sent.
    request.url = url(path, items);
    request.method = method;
    request.timeout = requestTimeout;
    // A body that is present but empty still gets a Content-Type; only an absent one leaves the
    // header out.
    if (body) {
        request.setHeader("Content-Type", "application/json");
        request.setHeader("Accept", "application/json");
        request.body = std::move(*body);
    } else {
        request.setHeader("Accept", "application/json");
    }
    if (token) {
        request.setBearer(*token);
    }
    return request;
}

QCoro::Task<> APIClient::deletePath(QString path, std::optional<QString> token, bool suppress)
{
    HTTPRequest request = makeRequest(path, {}, "DELETE", std::nullopt, token);
    // No answer cap is set on this request, so the client's general limit applies instead of the 4
    // MiB default that `perform` fills in. The bytes of a 2xx answer are read and thrown away.
    auto pending = data(std::move(request), std::move(token), suppress, nullptr);
    co_await std::move(pending);
}

} // namespace tessary
