/*
 * Carries a conversation between the application and the backend: short JSON calls, an upload for
 * each turn, a long-lived event stream and file downloads. The JSON calls and the upload leave the
 * HTTP status to the client, while the stream and the download run their own replies and so check
 * it themselves, passing a 401 to handleUnauthorized. conversationFileURL decides which addresses
 * may receive the bearer token, and downloadFile insists on it. An instance either borrows its
 * client, which must then outlive it, or owns one made for a single chat.
 */
#include "Tessary/api/ConversationAPI.h"

#include "Tessary/api/ReplyWait.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/conversation/ConversationSSEParser.h"
#include "TessaryCore/conversation/ConversationTurnPayload.h"

#include <QPointer>
#include <QTimeZone>

namespace tessary {

namespace {

// The one-key request bodies of the conversation endpoints.
struct ResetBody {
    QString session_id;
    TESSARY_JSON_FIELDS(ResetBody, session_id)
};

struct CancelBody {
    QUuid client_request_id;
    TESSARY_JSON_FIELDS(CancelBody, client_request_id)
};

// A null QString and an empty one compare equal, so a part missing on both sides counts as a
// match.
bool sameOptionalText(const QString& a, const QString& b)
{
    return a.isEmpty() == b.isEmpty() && a == b;
}

} // namespace

ConversationAPI::ConversationAPI(APIClient& api) : api_(api) { }

ConversationAPI& ConversationAPI::shared()
{
    static ConversationAPI* client = new ConversationAPI(APIClient::shared());
    return *client;
}

// api_ refers to the object held by owned_, so owned_ must be initialised first. Members are
// initialised in declaration order, not in the order written here, so the class has to declare
// owned_ before api_.
ConversationAPI::ConversationAPI(std::unique_ptr<APIClient> owned) : owned_(std::move(owned)), api_(*owned_) { }

// The returned object owns the client made for this chat, and destroying it destroys that client
// too.
std::unique_ptr<ConversationAPI> ConversationAPI::forChat(const APIClient& api, const QUuid& chatID)
{
    return std::unique_ptr<ConversationAPI>(new ConversationAPI(api.forChat(chatID)));
}

QCoro::Task<std::optional<ConversationSnapshot>> ConversationAPI::conversationSnapshot(QString token)
{
    // Fetched as raw bytes, not through get, so that a null answer can be recognised before it is
    // decoded as a snapshot.
    HTTPRequest request =
        api_.makeRequest(QStringLiteral("api/v1/conversations/snapshot"), {}, "GET", std::nullopt, token);
    // data() is not told the answer's type, so the size cap for a snapshot is set by hand.
    request.maxAnswerBytes = APIClient::answerCap<ConversationSnapshot>();
    auto pending = api_.data(std::move(request), token, false, nullptr);
    APIClient::DataResult result = co_await std::move(pending);
    // JSON null: nothing is running.
    if (result.data.trimmed() == "null") {
        co_return std::nullopt;
    }
    auto decoding = APIClient::decodeAnswer<ConversationSnapshot>(std::move(result.data));
    co_return co_await std::move(decoding);
}

QCoro::Task<ConversationSession> ConversationAPI::conversationSession(QString token)
{
    auto task =
        api_.send<ConversationSession>(QStringLiteral("api/v1/conversations/session"), EmptyRequestBody{}, token);
    co_return co_await std::move(task);
}

QCoro::Task<ConversationSession> ConversationAPI::resetConversation(QString token, QString sessionID)
{
    auto task = api_.send<ConversationSession>(QStringLiteral("api/v1/conversations/session/reset"),
                                               ResetBody{std::move(sessionID)}, token);
    co_return co_await std::move(task);
}

QCoro::Task<ConversationPage> ConversationAPI::conversationPage(QString token, std::optional<QString> after)
{
    APIClient::QueryItems items;
    // For the first page the item is left out entirely, not sent empty.
    if (after) {
        items.append(qMakePair(QStringLiteral("after"), *after));
    }
    auto task = api_.get<ConversationPage>(QStringLiteral("api/v1/conversations"), items, std::move(token));
    co_return co_await std::move(task);
}

QCoro::AsyncGenerator<ConversationEvent> ConversationAPI::conversationEvents(QString token, CancellationToken cancel)
{
    HTTPRequest request;
    request.url = api_.url(QStringLiteral("api/v1/conversations/events"),
                           {qMakePair(QStringLiteral("text_deltas"), QStringLiteral("true"))});
    request.setBearer(token);
    request.setHeader("Accept", "text/event-stream");
    request.timeout = streamTimeout;
    api_.addVersionHeaders(request);

    ReplyPtr reply(api_.track(api_.session().get(request.toNetworkRequest())));
    limitReadBuffer(reply.get(), streamReadBufferBytes);
    // Aborting wakes the wait below at once, so an idle stream lets go of its connection.
    // Declared after the reply so the callback is taken back before the reply goes.
    struct CancelHook {
        CancellationToken token;
        quint64 key;
        ~CancelHook() { token.removeCallback(key); }
    };
    // The QPointer becomes null when the reply is deleted, so the callback never touches a dead
    // reply, and a finished one is left alone.
    const CancelHook hook{cancel, cancel.onCancel([reply = QPointer<QNetworkReply>(reply.get())] {
                              if (reply && !reply->isFinished())
                                  reply->abort();
                          })};
    co_await awaitHead(reply.get(), api_.transferLimits().streamHeadDeadline);
    // Must come before the status check: an aborted reply may have no status, and a cancelled
    // stream should end quietly, not throw a network error.
    if (cancel.isCancelled()) {
        co_return;
    }

    // No status means that no HTTP answer arrived, so the failure is the transport's own.
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        throw APIError::networkError(ErrorValue::fromNetworkReply(*reply));
    }
    const HTTPResponse response = APIClient::responseOf(*reply);
    if (response.statusCode == 401) {
        // The session handling is awaited before the throw, so the reader sees the error only
        // after it is done. downloadFile does not wait for it.
        auto pending = api_.handleUnauthorized(token, false, response);
        co_await std::move(pending);
        throw APIError::unauthorized();
    }
    if (response.statusCode != 200) {
        throw APIError::httpError(response.statusCode, QStringLiteral("Unable to connect to your assistant."));
    }

    // Lives outside the loop because an event may be split between reads: two and a half events in
    // one chunk give two now, and the third once a later chunk completes it.
    ConversationSSEParser parser;
    for (;;) {
        co_await ReplyWait(reply.get(), ReplyWait::Until::dataOrEnd);
        if (cancel.isCancelled()) {
            co_return;
        }
        // An aborted reply is closed: reading it would only warn.
        const QByteArray chunk = reply->isOpen() ? reply->read(64 * 1024) : QByteArray();
        // next() takes this view by reference and must advance it, or the inner loop would not
        // move on. The view points into chunk, which stays alive in the coroutine while a yielded
        // event is being handled.
        QByteArrayView rest(chunk);
        while (!rest.isEmpty()) {
            std::optional<ConversationEvent> event = parser.next(rest);
            if (!event) {
                break;
            }
            // Cancelled while the reader held an earlier event of this chunk: deliver no more.
            if (cancel.isCancelled()) {
                co_return;
            }
            co_yield std::move(*event);
        }
        // Covers a cancellation that came while the chunk's last event was with the reader, before
        // the reply's abort could be taken for a failure below.
        if (cancel.isCancelled()) {
            co_return;
        }
        // A finished reply can still hold unread data, so both conditions are needed. With 150 KiB
        // left, the reads return 64, 64 and 22 KiB, and the empty read after them ends the stream.
        if (chunk.isEmpty() && reply->isFinished()) {
            if (reply->error() != QNetworkReply::NoError) {
                throw APIError::networkError(ErrorValue::fromNetworkReply(*reply));
            }
            co_return;
        }
    }
}

QCoro::Task<ConversationReceipt> ConversationAPI::submitTurn(QString token, QUuid clientTurnID, QString text,
                                                             std::vector<ConversationPreparedImage> attachments)
{
    // The form without a hand-off context shares the whole request building with the overload
    // below.
    auto task = submitTurn(std::move(token), clientTurnID, std::move(text), std::move(attachments), std::nullopt);
    co_return co_await std::move(task);
}

QCoro::Task<ConversationReceipt> ConversationAPI::submitTurn(QString token, QUuid clientTurnID, QString text,
                                                             std::vector<ConversationPreparedImage> attachments,
                                                             std::optional<QuibbHandoff> context)
{
    // A context may name a source or a file, or neither, but not both; the pair is refused before
    // anything is built or sent.
    if (context && context->source && context->file) {
        throw APIError::invalidURL();
    }
    HTTPRequest request;
    request.url = api_.url(QStringLiteral("api/v1/conversations/turns"));
    request.method = "POST";
    request.setBearer(token);
    request.setHeader("X-Tessary-Client-Platform", "ios");
    request.timeout = streamTimeout;
    // A fresh random boundary makes it practically impossible for the same text to occur inside an
    // attached image.
    const QString boundary = QStringLiteral("Quibb-") + uuidUpper(QUuid::createUuid());
    const ConversationTurnPayload payload(clientTurnID, text, attachments, context,
                                          QString::fromUtf8(QTimeZone::systemTimeZoneId()), boundary);
    // Taken from the payload, so the header and the body are bound to name the same boundary.
    request.setHeader("Content-Type", payload.contentType().toUtf8());
    request.body = payload.data();
    auto task = api_.perform<ConversationReceipt>(std::move(request), token, false);
    co_return co_await std::move(task);
}

QCoro::Task<ConversationReceipt> ConversationAPI::cancelTurn(QString token, QUuid clientRequestID)
{
    // Cancelling a turn is a request of its own. It does not close a running conversationEvents
    // stream, which ends through its CancellationToken.
    auto task = api_.send<ConversationReceipt>(QStringLiteral("api/v1/conversations/cancel"),
                                               CancelBody{clientRequestID}, token);
    co_return co_await std::move(task);
}

bool ConversationAPI::conversationFileURL(const QUrl& file) const
{
    // Compare the raw texts: QUrl lower-cases scheme and host, the rule wants them exact.
    const QUrl& base = api_.baseURL();
    if (!sameOptionalText(file.scheme(), base.scheme())
        || !sameOptionalText(file.host(QUrl::FullyEncoded), base.host(QUrl::FullyEncoded))
        || file.port() != base.port()) {
        return false;
    }
    // An address carrying a user name or password is refused even when its host matches.
    if (!file.userName().isEmpty() || !file.password().isEmpty()) {
        return false;
    }
    const QString path = file.path(QUrl::FullyEncoded);
    if (path.startsWith(QLatin1String("/api/v1/conversations/uploads/"))
        || path.startsWith(QLatin1String("/api/v1/conversations/artifacts/"))) {
        return true;
    }
    // "/api/v1/files/<uuid>/content" splits into exactly five parts. One more part after
    // "content", or an id that is not a UUID, makes it fail.
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    return parts.size() == 5 && parts[0] == u"api" && parts[1] == u"v1" && parts[2] == u"files"
           && parseUuid(parts[3]).has_value() && parts[4] == u"content";
}

QCoro::Task<QByteArray> ConversationAPI::downloadFile(QUrl file, QString token, QUuid requestID)
{
    Q_UNUSED(requestID);
    // Repeated here although sharedFile has already asked, because the bearer token is about to be
    // attached to this very address.
    if (!conversationFileURL(file)) {
        throw APIError::invalidURL();
    }
    HTTPRequest request;
    request.url = file;
    request.setBearer(token);
    ReplyPtr reply(api_.track(api_.session().get(request.toNetworkRequest())));
    const APIClient::TransferLimits& limits = api_.transferLimits();
    // The body is read in full, within the size and time limits, before the status is looked at,
    // so an error answer is bounded in the same way.
    auto reading = readWholeReply(reply.get(), {limits.maxDownloadBytes, limits.downloadDeadline});
    const QByteArray body = co_await std::move(reading);
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        throw APIError::networkError(ErrorValue::fromNetworkReply(*reply));
    }
    const HTTPResponse response = APIClient::responseOf(*reply);
    if (response.statusCode == 401) {
        // The session check runs on its own; the caller learns at once.
        [](QPointer<APIClient> self, QString token, HTTPResponse response) -> QCoro::Task<> {
            // The values come in as parameters because a coroutine keeps those in its own frame.
            // Captures would live in the temporary lambda, which is gone after this statement
            // while the task may still be running.
            if (self) {
                auto pending = self->handleUnauthorized(token, false, response);
                co_await std::move(pending);
            }
        }(QPointer<APIClient>(&api_), token, response);
        throw APIError::unauthorized();
    }
    if (response.statusCode < 200 || response.statusCode > 299) {
        throw APIError::httpError(response.statusCode, QStringLiteral("Unable to download file."));
    }
    co_return body;
}

} // namespace tessary
