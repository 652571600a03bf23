/*
 * Serves the assistant's mailbox: its connection, threads, attachments, username and contact
 * identities. Most calls are one request through api_ with the typed answer awaited. Thumbnails
 * use the same transport but read raw bytes under a size limit, so they check status and size
 * themselves. File downloads take two steps: api_ supplies a link, then files_, a separate network
 * session, fetches it. Contact lookups are passed on to identities_.
 */
#include "Tessary/api/AssistantEmailAPI.h"

#include "Tessary/api/APIClient.h"
#include "Tessary/api/BoundedExchange.h"
#include "Tessary/api/ReplyWait.h"
#include "TessaryCore/mailbox/AssistantEmailFiles.h"
#include "TessaryCore/net/SessionFreeRequest.h"

namespace tessary {

namespace {

// GET reads the connection and DELETE disables it; the POST calls append /enable or /delete-inbox.
const QString connectionPath = QStringLiteral("/api/v1/connections/agentmail");

struct Username {
    QString username;
    TESSARY_JSON_FIELDS(Username, username)
};

struct Address {
    QString address;
    TESSARY_JSON_FIELDS(Address, address)
};

// A cancel takes the form of a network error carrying OperationCanceledError, so callers can tell
// it from a download that failed by itself.
APIError cancelled()
{
    return APIError::networkError(
        ErrorValue::fromNetworkError(QNetworkReply::OperationCanceledError, QStringLiteral("Cancelled.")));
}

} // namespace

AssistantEmailAPI::AssistantEmailAPI(APIClient& api, std::optional<QSslConfiguration> fileTLS)
    : api_(api), identities_(api), fileTLS_(std::move(fileTLS))
{
    files_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    files_.setCookieJar(nullptr);
    files_.setCache(nullptr);
}

AssistantEmailAPI::~AssistantEmailAPI()
{
    // The destructor's body runs before the members are destroyed, so files_ still exists while
    // its replies are dealt with.
    abortReplies(files_);
}

AssistantEmailAPI& AssistantEmailAPI::shared()
{
    // Created on first use and never deleted, so the reference stays valid for the rest of the
    // run, even while other statics are being destroyed.
    static AssistantEmailAPI* api = new AssistantEmailAPI(APIClient::shared());
    return *api;
}

QString AssistantEmailAPI::threadPath(const QString& threadID)
{
    return QStringLiteral("api/v1/email/threads/") + APIClient::pathSegment(threadID);
}

QString AssistantEmailAPI::attachmentPath(const QString& threadID, const QString& attachmentID)
{
    // Thread t1 and attachment a2 give api/v1/email/threads/t1/attachments/a2.
    return threadPath(threadID) + QStringLiteral("/attachments/") + APIClient::pathSegment(attachmentID);
}

QCoro::Task<ServiceConnection> AssistantEmailAPI::mailboxConnection(QString token)
{
    auto pending = api_.get<ServiceConnection>(connectionPath, {}, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<AssistantEmailPage> AssistantEmailAPI::emailThreads(std::optional<QString> pageToken, QString token)
{
    APIClient::QueryItems items;
    if (pageToken)
        items.append({QStringLiteral("page_token"), *pageToken});
    auto pending = api_.get<AssistantEmailPage>(QStringLiteral("/api/v1/email/threads"), items, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<AssistantEmailThread> AssistantEmailAPI::emailThread(QString id, QString token)
{
    auto pending = api_.get<AssistantEmailThread>(threadPath(id), {}, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<QByteArray> AssistantEmailAPI::emailAttachmentThumbnail(QString threadID, QString attachmentID,
                                                                    QString token)
{
    HTTPRequest request;
    request.url = api_.url(attachmentPath(threadID, attachmentID) + QStringLiteral("/thumbnail"));
    request.timeout = thumbnailDeadline;
    request.setBearer(token);
    // The reply must outlive the body read, because the status and headers are taken from it
    // afterwards.
    ReplyPtr reply(sendWithoutCookies(api_, request));
    QByteArray body;
    try {
        // One byte past the limit tells a body that is too long from one that fits.
        auto reading = readWholeReply(reply.get(), {AssistantEmailFiles::maxThumbnailBytes + 1, thumbnailDeadline});
        body = co_await std::move(reading);
    } catch (const APIError& error) {
        // A body one byte over the limit is caught by the size check below, a longer one here;
        // both end as the same invalidURL.
        if (isAnswerTooLarge(error))
            throw APIError::invalidURL();
        throw;
    }
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        throw APIError::invalidURL();
    const HTTPResponse response = APIClient::responseOf(*reply);
    // This comes before the range check, which would turn a 401 into a plain invalidURL without
    // the session handler hearing of it. The handler is awaited first, then the caller gets
    // unauthorized.
    if (response.statusCode == 401) {
        auto handling = api_.handleUnauthorized(token, false, response);
        co_await std::move(handling);
        throw APIError::unauthorized();
    }
    if (response.statusCode < 200 || response.statusCode > 299 || body.size() > AssistantEmailFiles::maxThumbnailBytes)
        throw APIError::invalidURL();
    co_return body;
}

QCoro::Task<QByteArray> AssistantEmailAPI::downloadEmailAttachment(QString threadID, QString attachmentID,
                                                                   QString token, CancellationToken cancel)
{
    // The token is moved into the link request, the one step here that needs it; the file request
    // below sets no bearer.
    auto asking = api_.get<AssistantEmailDownload>(attachmentPath(threadID, attachmentID), {}, std::move(token));
    const AssistantEmailDownload link = co_await std::move(asking);
    const std::optional<QUrl> url = AssistantEmailFiles::validatedDownloadURL(link.download_url);
    if (!url)
        throw APIError::invalidURL();
    // The link request isn't given the cancel token, so a cancel made while it ran is noticed
    // here, before the file is requested.
    if (cancel.isCancelled())
        throw cancelled();
    HTTPRequest request;
    request.url = *url;
    request.timeout = fileDeadline;
    QNetworkRequest raw = request.toNetworkRequest();
    leaveSessionOut(raw);
    if (fileTLS_)
        raw.setSslConfiguration(*fileTLS_);
    // The exchange is given the deadline and the cancel token together, and the reply is reached
    // through it from here on.
    BoundedExchange exchange(files_.get(raw), fileDeadline, cancel);
    QByteArray body;
    try {
        // Counted as the bytes arrive: a body that never ends, or lies about its length, stops at the cap.
        auto reading = readWholeReply(exchange.reply(), {AssistantEmailFiles::maxFileBytes, fileDeadline});
        body = co_await std::move(reading);
    } catch (const APIError&) {
        // A cancel in the middle of the read can surface as some other APIError, so the exchange
        // is asked first and the cancel wins over the error.
        if (exchange.isCancelled())
            throw cancelled();
        throw;
    }
    // The read may also end normally although a cancel came in; its bytes are then dropped.
    if (exchange.isCancelled())
        throw cancelled();
    // Redirects aren't followed, so a 302 arrives here as the final answer and is refused like a
    // 404, and its body is never returned as the file.
    const QVariant status = exchange.reply()->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() < 200 || status.toInt() > 299)
        throw APIError::invalidURL();
    co_return body;
}

QCoro::Task<AssistantUsername> AssistantEmailAPI::assistantUsername(QString token)
{
    auto pending = api_.get<AssistantUsername>(QStringLiteral("/auth/assistant-username"), {}, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<AssistantUsername> AssistantEmailAPI::saveAssistantUsername(QString username, QString token)
{
    auto pending = api_.patch<AssistantUsername>(QStringLiteral("/auth/assistant-username"),
                                                 Username{std::move(username)}, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<> AssistantEmailAPI::enableMailbox(QString address, QString token)
{
    auto pending = api_.post(connectionPath + QStringLiteral("/enable"), Address{std::move(address)}, std::move(token));
    co_await std::move(pending);
}

QCoro::Task<> AssistantEmailAPI::deleteMailboxInbox(QString address, QString token)
{
    // Removing the inbox is a POST that names the address, unlike disableMailbox, which sends a
    // DELETE for the connection and names none.
    auto pending =
        api_.post(connectionPath + QStringLiteral("/delete-inbox"), Address{std::move(address)}, std::move(token));
    co_await std::move(pending);
}

QCoro::Task<> AssistantEmailAPI::disableMailbox(QString token)
{
    auto pending = api_.deletePath(connectionPath, std::move(token));
    co_await std::move(pending);
}

QCoro::Task<std::vector<NativeContactIdentityResult>>
AssistantEmailAPI::contactIdentities(std::vector<NativeContactIdentityQuery> queries, QString token,
                                     CancellationToken cancel)
{
    auto pending = identities_.contactIdentities(std::move(queries), std::move(token), std::move(cancel));
    co_return co_await std::move(pending);
}

} // namespace tessary
