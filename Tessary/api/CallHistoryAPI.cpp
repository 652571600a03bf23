/*
 * Each history request becomes one awaited call: the JSON reads go to the shared client, contact
 * look-ups are passed to the identities member, and a shared file is routed by its address. An
 * address that the conversation member recognises as the backend's own is downloaded with the
 * bearer token; another one goes through a separate network manager, and only if its file name is
 * that of a picture. The client is held by reference, so it must outlive this object.
 */
#include "Tessary/api/CallHistoryAPI.h"

#include "Tessary/api/ReplyWait.h"
#include "TessaryCore/conversation/ConversationLibraryItem.h"
#include "TessaryCore/conversation/ConversationLiveResults.h"
#include "TessaryCore/net/SessionFreeRequest.h"

namespace tessary {

CallHistoryAPI::CallHistoryAPI(APIClient& api) : api_(api), conversation_(api), identities_(api)
{
    // A redirect comes back as a plain 3xx answer, which the status check in sharedFile refuses,
    // so the fetch stays at the address that was checked.
    foreign_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

CallHistoryAPI::~CallHistoryAPI()
{
    // The destructor body runs before the members are destroyed, so foreign_ still exists here.
    abortReplies(foreign_);
}

CallHistoryAPI& CallHistoryAPI::shared()
{
    // Created on first use and never deleted, so it is not torn down among the other statics at
    // exit.
    static CallHistoryAPI* client = new CallHistoryAPI(APIClient::shared());
    return *client;
}

QCoro::Task<SavedPhoneCallPage> CallHistoryAPI::phoneCalls(QString token, QString query, int offset)
{
    auto pending = api_.get<SavedPhoneCallPage>(QStringLiteral("phone-calls"),
                                                {{QStringLiteral("query"), query},
                                                 {QStringLiteral("offset"), QString::number(offset)},
                                                 {QStringLiteral("limit"), QString::number(phonePageSize)}},
                                                token);
    co_return co_await std::move(pending);
}

QCoro::Task<NativeVoiceSummaryPage> CallHistoryAPI::voiceSummaries(QString token, std::optional<QString> cursor)
{
    APIClient::QueryItems items{{QStringLiteral("summaries"), QStringLiteral("true")}};
    APIClient::addCursor(items, cursor);
    auto pending = api_.get<NativeVoiceSummaryPage>(QStringLiteral("/api/v1/conversations/voice"), items, token);
    co_return co_await std::move(pending);
}

QCoro::Task<std::vector<NativeContactIdentityResult>>
CallHistoryAPI::contactIdentities(std::vector<NativeContactIdentityQuery> queries, QString token,
                                  CancellationToken cancel)
{
    auto pending = identities_.contactIdentities(std::move(queries), std::move(token), std::move(cancel));
    co_return co_await std::move(pending);
}

QString CallHistoryAPI::voiceDetailPath(const QString& id)
{
    // Percent-encoding leaves dots as they are, so ".." would survive it as a parent step. A slash
    // needs no such check: "a/b" becomes "a%2Fb" and stays one segment.
    if (id.isEmpty() || id == u"." || id == u"..")
        throw APIError::invalidURL();
    return QStringLiteral("/api/v1/conversations/voice/") + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QCoro::Task<NativeVoiceDetail> CallHistoryAPI::voiceDetail(QString id, QString token)
{
    auto pending = api_.get<NativeVoiceDetail>(voiceDetailPath(id), {}, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<QByteArray> CallHistoryAPI::sharedFile(ConversationFile file, QString token)
{
    const std::optional<QUrl> url = ConversationLiveResult::safeURL(file.url);
    if (!url)
        throw APIError::invalidURL();
    if (conversation_.conversationFileURL(*url)) {
        auto downloading = conversation_.downloadFile(*url, token, QUuid::createUuid());
        co_return co_await std::move(downloading);
    }
    // Elsewhere only a picture is fetched, and with nothing of the user's session.
    if (!ConversationLibraryItem::isImageFilename(file.filename))
        throw APIError::invalidURL();
    HTTPRequest request;
    request.url = *url;
    request.timeout = foreignFileDeadline;
    QNetworkRequest raw = request.toNetworkRequest();
    leaveSessionOut(raw);
    ReplyPtr reply(foreign_.get(raw));
    auto reading = readWholeReply(reply.get(), {maxForeignFileBytes, foreignFileDeadline});
    QByteArray body = co_await std::move(reading);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A reply without an HTTP status reads as 0 here, so it is refused along with redirects and
    // error statuses.
    if (status < 200 || status > 299)
        throw APIError::httpError(status, QStringLiteral("Unable to download file."));
    co_return body;
}

} // namespace tessary
