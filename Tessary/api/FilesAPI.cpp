/*
 * Serves the file library's pages, mutations, whole files and thumbnails. Ids become path segments
 * through filePath, while addresses found in file records go through resolve and are then checked
 * before the token is sent to them. Whole files are delegated to ConversationAPI; thumbnails are
 * streamed here under a size cap, a deadline and a cancellation token.
 */
#include "Tessary/api/FilesAPI.h"

#include "Tessary/api/BoundedExchange.h"
#include "Tessary/api/ConversationAPI.h"
#include "Tessary/api/ReplyWait.h"
#include "TessaryCore/files/NativeFilesRules.h"

namespace tessary {

QString FilesAPI::filePath(const QString& id)
{
    // A server-given id must never change which endpoint is hit.
    if (id.isEmpty() || id == u"." || id == u"..")
        throw APIError::invalidURL();
    // Percent-encoding turns a slash into %2F, so the id "a/b" becomes the single segment "a%2Fb".
    // Dots are left as they are by the encoding, which is why "." and ".." are refused above.
    return QStringLiteral("/api/v1/files/") + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QUrl FilesAPI::resolve(const QString& reference) const
{
    const QUrl parsed(reference, QUrl::StrictMode);
    if (!parsed.isValid())
        throw APIError::invalidURL();
    // A relative reference takes its scheme and host from the base URL, but an absolute one keeps
    // its own. The result may therefore point to another host, and callers must check it before
    // attaching a token.
    const QUrl resolved = api_.baseURL().resolved(parsed);
    if (!resolved.isValid())
        throw APIError::invalidURL();
    return resolved;
}

QCoro::Task<AccountFilePage> FilesAPI::filePage(QString token, QString query, QString kind,
                                                std::optional<QString> cursor)
{
    APIClient::QueryItems items{qMakePair(QStringLiteral("query"), query), qMakePair(QStringLiteral("kind"), kind)};
    if (cursor)
        items.append(qMakePair(QStringLiteral("cursor"), *cursor));
    auto task = api_.get<AccountFilePage>(QStringLiteral("/api/v1/files"), items, token);
    co_return co_await std::move(task);
}

QCoro::Task<FileMutationResult> FilesAPI::mutateFile(QString id, QString token, bool remove)
{
    const QString path = filePath(id);
    if (remove) {
        auto task = api_.deleteRecord<FileMutationResult>(path, token);
        co_return co_await std::move(task);
    }
    auto task = api_.send<FileMutationResult>(path + QStringLiteral("/retry"), EmptyRequestBody{}, token);
    co_return co_await std::move(task);
}

QCoro::Task<QByteArray> FilesAPI::accountFileData(NativeRetainedFile file, QString token)
{
    const QUrl url = resolve(file.url);
    // This local object lives in the coroutine frame, so it outlasts the download awaited below.
    ConversationAPI conversation(api_);
    auto task = conversation.downloadFile(url, token, QUuid::createUuid());
    co_return co_await std::move(task);
}

QCoro::Task<QByteArray> FilesAPI::fileThumbnail(NativeRetainedFile file, QString token, CancellationToken cancel)
{
    const qint64 cap = NativeFilesRules::thumbnailCapFor(file);
    // Without a separate thumbnail the file's own address is used, under the same cap.
    const QUrl url = resolve(file.thumbnail ? file.thumbnail->url : file.url);
    // Text thumbnails and other files have different URL rules; both are tested on the resolved
    // address, before the bearer token is set.
    const bool allowed = file.isTextThumbnail() ? NativeFilesRules::isTextThumbnailURL(url, api_.baseURL())
                                                : ConversationAPI(api_).conversationFileURL(url);
    if (!allowed)
        throw APIError::invalidURL();

    HTTPRequest request;
    request.url = url;
    request.setBearer(token);
    const BoundedExchange exchange(sendWithoutCookies(api_, request), thumbnailDeadline, cancel);
    QNetworkReply* reply = exchange.reply();
    limitReadBuffer(reply, 64 * 1024);
    const auto cancelled = [] {
        return APIError::networkError(
            ErrorValue::fromNetworkError(QNetworkReply::OperationCanceledError, QStringLiteral("cancelled")));
    };

    // Waiting for the head first lets the status and declared length be judged before any of the
    // body is read.
    co_await ReplyWait(reply, ReplyWait::Until::head);
    if (exchange.isCancelled())
        throw cancelled();
    // No status means no HTTP answer came: a transport error is reported as such, anything else as
    // invalidURL.
    if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        if (reply->error() != QNetworkReply::NoError)
            throw exchange.transportFailure();
        throw APIError::invalidURL();
    }
    const HTTPResponse response = APIClient::responseOf(*reply);
    if (response.statusCode == 401) {
        auto pending = api_.handleUnauthorized(token, false, response);
        co_await std::move(pending);
        // Thrown even after the handler has finished; the thumbnail is not requested again here.
        throw APIError::unauthorized();
    }
    // A redirect is an answer outside 2xx like any other: never followed.
    if (response.statusCode < 200 || response.statusCode > 299)
        throw APIError::invalidURL();
    // This is an early exit for a declared oversize. A missing or too small declaration passes,
    // and the read loop enforces the cap on the actual bytes.
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
    if (declared.isValid() && declared.toLongLong() > cap)
        throw APIError::invalidURL();

    // Never more than the cap in memory: the read stops one byte past it.
    QByteArray body;
    for (;;) {
        // Waits only when nothing is buffered and more may come; bytes left in a finished reply
        // are still drained.
        if (!reply->isFinished() && reply->bytesAvailable() == 0)
            co_await ReplyWait(reply, ReplyWait::Until::dataOrEnd);
        if (exchange.isCancelled())
            throw cancelled();
        // The extra byte tells a full body from an oversized one. With a cap of 100 and 60 bytes
        // held, up to 41 are read: 40 complete the body, 41 make 101 and throw.
        const QByteArray chunk = reply->isOpen() ? reply->read(cap - body.size() + 1) : QByteArray();
        if (body.size() + chunk.size() > cap)
            throw APIError::invalidURL();
        body += chunk;
        // An empty chunk alone is not the end, since the reply may still be running. Once it has
        // finished, a transport error discards the partial body instead of returning it.
        if (chunk.isEmpty() && reply->isFinished()) {
            if (reply->error() != QNetworkReply::NoError)
                throw exchange.transportFailure();
            co_return body;
        }
    }
}

} // namespace tessary
