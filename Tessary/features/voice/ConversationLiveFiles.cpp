#include "Tessary/features/voice/ConversationLiveFiles.h"

#include "Tessary/api/ConversationAPI.h"
#include "Tessary/api/ReplyWait.h"
#include "TessaryCore/conversation/ConversationLibraryItem.h"
#include "TessaryCore/conversation/ConversationLiveResults.h"
#include "TessaryCore/net/SessionFreeRequest.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <memory>

namespace tessary {

QCoro::Task<QByteArray> ConversationLiveFiles::loadFileData(ConversationAPI& api, ConversationFile file, QString token)
{
    const auto url = ConversationLiveResult::safeURL(file.url);
    if (!url)
        throw APIError::invalidURL();
    if (api.conversationFileURL(*url)) {
        auto download = api.downloadFile(*url, token, QUuid::createUuid());
        co_return co_await std::move(download);
    }
    if (!ConversationLibraryItem::isImageFilename(file.filename))
        throw APIError::invalidURL();

    // A private session per fetch: nothing of the user's travels, nothing stays behind.
    QNetworkAccessManager session;
    session.setCookieJar(nullptr);
    session.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkRequest request(*url);
    leaveSessionOut(request);
    request.setTransferTimeout(10000);
    ReplyPtr reply(session.get(request));
    QByteArray body;
    try {
        auto reading = readWholeReply(reply.get(), ReadLimits{maxAnonymousBytes, std::chrono::milliseconds(10000)});
        body = co_await std::move(reading);
    } catch (const APIError&) {
        // Without an answer the failure is the network's; an answer cut short, too slow or too
        // large is refused like a bad link.
        if (!reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
            throw;
        throw APIError::invalidURL();
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() < 200 || status.toInt() > 299)
        throw APIError::invalidURL();
    co_return body;
}

} // namespace tessary
