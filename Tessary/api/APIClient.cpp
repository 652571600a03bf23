#include "Tessary/api/APIClient.h"

#include "Tessary/api/ReplyWait.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/foundation/AppEnvironment.h"

#include "TessaryCore/conversation/ConversationSSEParser.h"
#include "TessaryCore/conversation/ConversationTurnPayload.h"

#include <QStringDecoder>
#include <QTimeZone>

#include <array>

namespace tessary {

namespace {

// Paths whose requests a chat client scopes to its chat, compared as exact text.
constexpr std::array conversationPaths{
    "api/v1/conversations",          "api/v1/conversations/snapshot",      "api/v1/conversations/session",
    "api/v1/conversations/session/reset", "api/v1/conversations/events", "api/v1/conversations/turns",
    "api/v1/conversations/cancel",   "api/v1/conversations/files",
};

bool isConversationPath(const QString& path)
{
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
    return QUrl::toPercentEncoding(text, "!$'()*,;:@/?");
}

HTTPResponse responseOf(const QNetworkReply& reply)
{
    HTTPResponse response;
    response.statusCode = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    response.url = reply.url();
    for (const auto& [name, value] : reply.rawHeaderPairs()) {
        response.headers.append(qMakePair(name, value));
    }
    return response;
}

QString utf8OrEmpty(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString() : text;
}

// The one-key request bodies of the conversation endpoints.
struct ResetBody {
    QString session_id;
    static constexpr auto jsonFields() { return std::tuple{json::field("session_id", &ResetBody::session_id)}; }
};

struct CancelBody {
    QUuid client_request_id;
    static constexpr auto jsonFields() { return std::tuple{json::field("client_request_id", &CancelBody::client_request_id)}; }
};

bool sameOptionalText(const QString& a, const QString& b)
{
    return a.isEmpty() == b.isEmpty() && a == b;
}

} // namespace

APIClient::APIClient(QUrl baseURL, std::optional<QUuid> conversationChatID,
                     std::shared_ptr<QNetworkAccessManager> session, APIClientAppVersionHeaders appVersionHeaders,
                     Recorder recordAnalytics, QObject* parent)
    : QObject(parent)
    , m_baseURL(std::move(baseURL))
    , m_conversationChatID(std::move(conversationChatID))
    , m_session(std::move(session))
    , m_appVersionHeaders(std::move(appVersionHeaders))
    , m_recordAnalytics(std::move(recordAnalytics))
{
    if (!m_session) {
        m_session = std::make_shared<QNetworkAccessManager>();
        m_session->setTransferTimeout(sessionTimeoutMs);
        m_session->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
}

APIClient::~APIClient() = default;

APIClient& APIClient::shared()
{
    // The production backend, unless the local stand-in is configured for this run. Analytics is
    // not wired to a collector in this build, so the shared recorder drops events.
    const bool local = !qEnvironmentVariableIsEmpty(AppEnvironment::localBaseURLVariable);
    static APIClient* client
        = new APIClient(AppEnvironment(local ? AppEnvironment::local : AppEnvironment::production).baseURL(),
                        std::nullopt, nullptr, APIClientAppVersionHeaders::current(), Recorder{});
    return *client;
}

std::unique_ptr<APIClient> APIClient::forChat(const QUuid& chatID) const
{
    auto client = std::make_unique<APIClient>(m_baseURL, chatID, m_session, m_appVersionHeaders, m_recordAnalytics);
    client->setUserSessionInvalidationHandler(m_userSessionInvalidationHandler);
    client->setAccessDeniedHandler(m_accessDeniedHandler);
    return client;
}

QUrl APIClient::url(const QString& path, const QueryItems& items) const
{
    QueryItems all = items;
    if (m_conversationChatID && isConversationPath(path)) {
        all.append(qMakePair(QStringLiteral("chat_id"), uuidUpper(*m_conversationChatID)));
    }

    QUrl url = m_baseURL;
    QString basePath = url.path(QUrl::FullyEncoded);
    while (basePath.endsWith(u'/')) {
        basePath.chop(1);
    }
    QString component = path;
    while (component.startsWith(u'/')) {
        component.remove(0, 1);
    }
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
    url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    if (!url.isValid()) {
        throw APIError::invalidURL();
    }
    return url;
}

QCoro::Task<APIClient::DataResult> APIClient::data(HTTPRequest request, std::optional<QString> token, bool suppress,
                                                   LinkRequestDiagnostics* diagnostics)
{
    if (m_appVersionHeaders.version) {
        request.setHeader("X-Tessary-App-Version", m_appVersionHeaders.version->toUtf8());
    }
    if (m_appVersionHeaders.build) {
        request.setHeader("X-Tessary-App-Build", m_appVersionHeaders.build->toUtf8());
    }
    if (diagnostics && request.url.path() == u"/link/balance") {
        request.setHeader("X-Tessary-Link-Request-ID", uuidLower(diagnostics->requestID()).toUtf8());
    }

    const double started = LinkRequestDiagnostics::uptimeSeconds();
    const QDateTime startedAt = QDateTime::currentDateTimeUtc();
    ReplyPtr reply(m_session->sendCustomRequest(request.toNetworkRequest(), request.method, request.body));
    std::optional<QDateTime> responseStart;
    QMetaObject::Connection headWatch;
    if (diagnostics) {
        headWatch = connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [&responseStart]() {
            if (!responseStart) {
                responseStart = QDateTime::currentDateTimeUtc();
            }
        });
    }
    co_await ReplyWait(reply.get(), ReplyWait::Until::end);
    disconnect(headWatch);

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

    if (!isHTTP) {
        // No answer at all: refused, reset, timed out or cancelled.
        throw APIError::networkError(ErrorValue::fromNetworkReply(*reply));
    }
    const HTTPResponse response = responseOf(*reply);
    const QByteArray body = reply->readAll();
    const int status = response.statusCode;
    if (diagnostics) {
        diagnostics->recordStatus(status);
    }

    if (status == 403 && response.header("X-Tessary-Access") == QByteArray("waitlisted") && token && !suppress
        && m_accessDeniedHandler) {
        SessionHandler handler = m_accessDeniedHandler;
        auto pending = handler(*token);
        co_await std::move(pending);
    }
    if (status == 401) {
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
    if (response.header("X-Tessary-Session-Invalid") != QByteArray("true")) {
        co_return;
    }
    auto pending = handleAuthorizationFailure(*token, 401);
    co_await std::move(pending);
}

QCoro::Task<> APIClient::handleAuthorizationFailure(QString token, int status)
{
    if (status == 401) {
        if (m_isInvalidatingUserSession || !m_userSessionInvalidationHandler) {
            co_return;
        }
        m_isInvalidatingUserSession = true;
        QPointer<APIClient> self(this);
        SessionHandler handler = m_userSessionInvalidationHandler;
        auto pending = handler(token);
        co_await std::move(pending);
        if (self) {
            m_isInvalidatingUserSession = false;
        }
    } else if (status == 403) {
        if (m_accessDeniedHandler) {
            SessionHandler handler = m_accessDeniedHandler;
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
    AnalyticsEvent event = timing->complete(error, LinkRequestDiagnostics::uptimeSeconds());
    if (diagnostics) {
        for (auto& [key, value] : diagnostics->values()) {
            event.properties.insert_or_assign(key, std::move(value));
        }
        const auto* api = dynamic_cast<const APIError*>(error);
        if (api && api->kind() == APIError::Kind::networkError && api->underlying()
            && api->underlying()->domain == QLatin1String(ErrorValue::networkDomain)) {
            event.properties.insert_or_assign(AnalyticsPropertyKey::networkErrorCode,
                                              AnalyticsValue::fromInt(api->underlying()->code));
        }
        if (m_appVersionHeaders.version) {
            event.properties.insert_or_assign(AnalyticsPropertyKey::appVersion,
                                              AnalyticsValue::fromString(*m_appVersionHeaders.version));
        }
        if (m_appVersionHeaders.build) {
            event.properties.insert_or_assign(AnalyticsPropertyKey::appBuild,
                                              AnalyticsValue::fromString(*m_appVersionHeaders.build));
        }
    }
    if (m_recordAnalytics) {
        m_recordAnalytics(event);
    }
}

HTTPRequest APIClient::makeRequest(const QString& path, const QueryItems& items, const QByteArray& method,
                                   std::optional<QByteArray> body, const std::optional<QString>& token) const
{
    HTTPRequest request;
    request.url = url(path, items);
    request.method = method;
    request.timeout = requestTimeout;
    if (body) {
        request.setHeader("Content-Type", "application/json");
        request.setHeader("Accept", "application/json");
        request.body = std::move(*body);
    } else {
        request.setHeader("Accept", "application/json");
    }
    if (token) {
        request.setHeader("Authorization", "Bearer " + token->toUtf8());
    }
    return request;
}

QCoro::Task<> APIClient::deletePath(QString path, std::optional<QString> token, bool suppress)
{
    HTTPRequest request = makeRequest(path, {}, "DELETE", std::nullopt, token);
    auto pending = data(std::move(request), std::move(token), suppress, nullptr);
    co_await std::move(pending);
}

// ---- account calls ----

QCoro::Task<ProfileResponse> APIClient::profile(QString token)
{
    auto task = get<ProfileResponse>(QStringLiteral("/auth/profile"), {}, token);
    co_return co_await std::move(task);
}

QCoro::Task<ProfileResponse> APIClient::updateProfile(ProfilePatchRequest patch, QString token)
{
    auto task = this->patch<ProfileResponse>(QStringLiteral("/auth/profile"), std::move(patch), token);
    co_return co_await std::move(task);
}

QCoro::Task<DeviceRegisterResponse> APIClient::registerDevice(QString pushToken, QString token,
                                                              std::optional<QString> previousBinding)
{
    DeviceRegisterRequest body{std::move(previousBinding), std::move(pushToken), QStringLiteral("ios"),
                               QStringLiteral("production")};
    auto task = send<DeviceRegisterResponse>(QStringLiteral("/devices/register"), std::move(body), token);
    co_return co_await std::move(task);
}

QCoro::Task<AuthVerifyResponse> APIClient::verifyPhone(QString phone, QString code)
{
    auto task = verify(AuthVerifyRequest::withPhone(std::move(phone), std::move(code)));
    co_return co_await std::move(task);
}

QCoro::Task<AuthVerifyResponse> APIClient::verifyEmail(QString email, QString code)
{
    auto task = verify(AuthVerifyRequest::withEmail(std::move(email), std::move(code)));
    co_return co_await std::move(task);
}

QCoro::Task<AuthVerifyResponse> APIClient::verify(AuthVerifyRequest body)
{
    auto task = send<AuthVerifyResponse>(QStringLiteral("/auth/verify"), std::move(body), std::nullopt);
    co_return co_await std::move(task);
}

// ---- conversation endpoints ----

QCoro::Task<std::optional<ConversationSnapshot>> APIClient::conversationSnapshot(QString token)
{
    HTTPRequest request = makeRequest(QStringLiteral("api/v1/conversations/snapshot"), {}, "GET", std::nullopt, token);
    auto pending = data(std::move(request), token, false, nullptr);
    const DataResult result = co_await std::move(pending);
    // JSON null: nothing is running.
    if (result.data.trimmed() == "null") {
        co_return std::nullopt;
    }
    try {
        co_return json::decode<ConversationSnapshot>(result.data);
    } catch (const json::DecodeError& error) {
        throw APIError::decodingError(ErrorValue::fromDecodeError(error));
    }
}

QCoro::Task<ConversationSession> APIClient::conversationSession(QString token)
{
    auto task = send<ConversationSession>(QStringLiteral("api/v1/conversations/session"), EmptyRequestBody{},
                                                 token);
    co_return co_await std::move(task);
}

QCoro::Task<ConversationSession> APIClient::resetConversation(QString token, QString sessionID)
{
    auto task = send<ConversationSession>(QStringLiteral("api/v1/conversations/session/reset"),
                                                 ResetBody{std::move(sessionID)}, token);
    co_return co_await std::move(task);
}

QCoro::Task<ConversationPage> APIClient::conversationPage(QString token, std::optional<QString> after)
{
    QueryItems items;
    if (after) {
        items.append(qMakePair(QStringLiteral("after"), *after));
    }
    HTTPRequest request = makeRequest(QStringLiteral("api/v1/conversations"), items, "GET", std::nullopt, token);
    auto task = perform<ConversationPage>(std::move(request), token, false);
    co_return co_await std::move(task);
}

QCoro::AsyncGenerator<ConversationEvent> APIClient::conversationEvents(QString token, CancellationToken cancel)
{
    HTTPRequest request;
    request.url = url(QStringLiteral("api/v1/conversations/events"), {qMakePair(QStringLiteral("text_deltas"), QStringLiteral("true"))});
    request.setHeader("Authorization", "Bearer " + token.toUtf8());
    request.setHeader("Accept", "text/event-stream");
    request.timeout = streamTimeout;
    if (m_appVersionHeaders.version) {
        request.setHeader("X-Tessary-App-Version", m_appVersionHeaders.version->toUtf8());
    }
    if (m_appVersionHeaders.build) {
        request.setHeader("X-Tessary-App-Build", m_appVersionHeaders.build->toUtf8());
    }

    ReplyPtr reply(m_session->get(request.toNetworkRequest()));
    reply->setReadBufferSize(streamReadBufferBytes);
    // Aborting wakes the wait below at once, so an idle stream lets go of its connection.
    // Declared after the reply so the callback is taken back before the reply goes.
    struct CancelHook {
        CancellationToken token;
        quint64 key;
        ~CancelHook() { token.removeCallback(key); }
    };
    const CancelHook hook{cancel, cancel.onCancel([reply = reply.get()] {
                              if (!reply->isFinished())
                                  reply->abort();
                          })};
    co_await ReplyWait(reply.get(), ReplyWait::Until::head);
    if (cancel.isCancelled()) {
        co_return;
    }

    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        throw APIError::networkError(ErrorValue::fromNetworkReply(*reply));
    }
    const HTTPResponse response = responseOf(*reply);
    if (response.statusCode == 401) {
        auto pending = handleUnauthorized(token, false, response);
        co_await std::move(pending);
        throw APIError::unauthorized();
    }
    if (response.statusCode != 200) {
        throw APIError::httpError(response.statusCode, QStringLiteral("Unable to connect to your assistant."));
    }

    ConversationSSEParser parser;
    for (;;) {
        co_await ReplyWait(reply.get(), ReplyWait::Until::dataOrEnd);
        if (cancel.isCancelled()) {
            co_return;
        }
        const QByteArray chunk = reply->read(64 * 1024);
        for (const char byte : chunk) {
            if (auto event = parser.append(byte)) {
                co_yield std::move(*event);
            }
        }
        if (chunk.isEmpty() && reply->isFinished()) {
            if (reply->error() != QNetworkReply::NoError) {
                throw APIError::networkError(ErrorValue::fromNetworkReply(*reply));
            }
            co_return;
        }
    }
}

QCoro::Task<ConversationReceipt> APIClient::submitTurn(QString token, QUuid clientTurnID, QString text,
                                                       std::vector<ConversationPreparedImage> attachments)
{
    auto task = submitTurn(std::move(token), clientTurnID, std::move(text), std::move(attachments), std::nullopt);
    co_return co_await std::move(task);
}

QCoro::Task<ConversationReceipt> APIClient::submitTurn(QString token, QUuid clientTurnID, QString text,
                                                       std::vector<ConversationPreparedImage> attachments,
                                                       std::optional<QuibbHandoff> context)
{
    if (context && context->source && context->file) {
        throw APIError::invalidURL();
    }
    HTTPRequest request;
    request.url = url(QStringLiteral("api/v1/conversations/turns"));
    request.method = "POST";
    request.setHeader("Authorization", "Bearer " + token.toUtf8());
    request.setHeader("X-Tessary-Client-Platform", "ios");
    request.timeout = streamTimeout;
    const QString boundary = QStringLiteral("Quibb-") + uuidUpper(QUuid::createUuid());
    const ConversationTurnPayload payload(clientTurnID, text, attachments, context,
                                          QString::fromUtf8(QTimeZone::systemTimeZoneId()), boundary);
    request.setHeader("Content-Type", payload.contentType().toUtf8());
    request.body = payload.data();
    auto task = perform<ConversationReceipt>(std::move(request), token, false);
    co_return co_await std::move(task);
}

QCoro::Task<ConversationReceipt> APIClient::cancelTurn(QString token, QUuid clientRequestID)
{
    auto task = send<ConversationReceipt>(QStringLiteral("api/v1/conversations/cancel"),
                                                 CancelBody{clientRequestID}, token);
    co_return co_await std::move(task);
}

bool APIClient::conversationFileURL(const QUrl& file) const
{
    // Compare the raw texts: QUrl lower-cases scheme and host, the rule wants them exact.
    const QUrl& base = m_baseURL;
    if (!sameOptionalText(file.scheme(), base.scheme()) || !sameOptionalText(file.host(QUrl::FullyEncoded), base.host(QUrl::FullyEncoded))
        || file.port() != base.port()) {
        return false;
    }
    if (!file.userName().isEmpty() || !file.password().isEmpty()) {
        return false;
    }
    const QString path = file.path(QUrl::FullyEncoded);
    if (path.startsWith(QLatin1String("/api/v1/conversations/uploads/"))
        || path.startsWith(QLatin1String("/api/v1/conversations/artifacts/"))) {
        return true;
    }
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    return parts.size() == 5 && parts[0] == u"api" && parts[1] == u"v1" && parts[2] == u"files"
        && parseUuid(parts[3]).has_value() && parts[4] == u"content";
}

QCoro::Task<QByteArray> APIClient::downloadFile(QUrl file, QString token, QUuid requestID)
{
    Q_UNUSED(requestID);
    if (!conversationFileURL(file)) {
        throw APIError::invalidURL();
    }
    HTTPRequest request;
    request.url = file;
    request.setHeader("Authorization", "Bearer " + token.toUtf8());
    ReplyPtr reply(m_session->get(request.toNetworkRequest()));
    co_await ReplyWait(reply.get(), ReplyWait::Until::end);
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        throw APIError::networkError(ErrorValue::fromNetworkReply(*reply));
    }
    const HTTPResponse response = responseOf(*reply);
    if (response.statusCode == 401) {
        // The session check runs on its own; the caller learns at once.
        [](QPointer<APIClient> self, QString token, HTTPResponse response) -> QCoro::Task<> {
            if (self) {
                auto pending = self->handleUnauthorized(token, false, response);
                co_await std::move(pending);
            }
        }(QPointer<APIClient>(this), token, response);
        throw APIError::unauthorized();
    }
    if (response.statusCode < 200 || response.statusCode > 299) {
        throw APIError::httpError(response.statusCode, QStringLiteral("Unable to download file."));
    }
    co_return reply->readAll();
}

} // namespace tessary
