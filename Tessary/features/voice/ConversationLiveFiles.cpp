#include "Tessary/features/voice/ConversationLiveFiles.h"

#include "Tessary/api/ConversationAPI.h"
#include "TessaryCore/conversation/ConversationLibraryItem.h"
#include "TessaryCore/conversation/ConversationLiveResults.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <qcoro/qcorosignal.h>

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
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(10000);
    std::unique_ptr<QNetworkReply> reply(session.get(request));
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply.get(), &QNetworkReply::abort);
    deadline.start(10000);
    QByteArray body;
    bool tooLarge = false;
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] {
        body += reply->readAll();
        if (body.size() > maxAnonymousBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    if (!reply->isFinished()) {
        auto finished = qCoro(reply.get(), &QNetworkReply::finished);
        co_await std::move(finished);
    }
    body += reply->readAll();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (tooLarge || body.size() > maxAnonymousBytes)
        throw APIError::invalidURL();
    if (!status.isValid() && reply->error() != QNetworkReply::NoError)
        throw APIError::networkError(ErrorValue::fromNetworkReply(*reply));
    if (!status.isValid() || status.toInt() < 200 || status.toInt() > 299 || reply->error() != QNetworkReply::NoError)
        throw APIError::invalidURL();
    co_return body;
}

} // namespace tessary
