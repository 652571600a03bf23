/*
 * Talks to the conversation API for one share: lists chats, creates a chat and submits a turn.
 * Each of these goes through send, which checks the account, builds the request, has perform carry
 * it out, checks the account again and only then looks at the status. The bytes that come back are
 * decoded by the calling method. Requests go either through the transport given at construction or
 * through a network manager the client owns. Failures leave as exceptions, and nothing here
 * retries.
 */
#include "TessaryShare/client/ShareClient.h"

#include "Tessary/api/APIClient.h"
#include "Tessary/api/ReplyWait.h"
#include "TessaryCore/account/APIDTOs.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/conversation/ConversationReceipt.h"
#include "TessaryCore/conversation/ConversationTurnPayload.h"
#include "TessaryCore/json/JsonCodec.h"
#include "TessaryCore/net/BearerToken.h"
#include "TessaryShare/content/ShareContent.h"
#include "TessaryCore/net/SessionFreeRequest.h"

#include <QNetworkReply>
#include <QTimeZone>
#include <QUrlQuery>

namespace tessary {

namespace {

using Kind = ShareError::Kind;

// The outer object of the chat list's answer; chats() hands on only its items.
struct ChatList {
    std::vector<ConversationChat> items;
    TESSARY_JSON_FIELDS(ChatList, items)
};

} // namespace

ShareClient::ShareClient(QuibbWidgetSession account, APIOrigin origin, SessionLoader loadSession, Transport transport)
    : account_(std::move(account)), origin_(std::move(origin)), loadSession_(std::move(loadSession)),
      transport_(std::move(transport))
{
    // Either transport_ or network_ serves the client; perform relies on the manager existing
    // whenever the transport is empty.
    if (!transport_) {
        network_ = std::make_unique<QNetworkAccessManager>();
        // A redirect comes back with its own 3xx status, which send refuses. Following it would
        // repeat the request at an address origin_ hasn't checked.
        network_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
}

ShareClient::~ShareClient()
{
    // Requests still waiting end now, while the manager they belong to is still here.
    if (network_)
        abortReplies(*network_);
}

// Static, because ShareModel::start asks before it creates a client; false is treated there like
// having no session.
bool ShareClient::usable(const QuibbWidgetSession& session, const APIOrigin& origin)
{
    return origin.isBase(session.baseURL) && isBearerToken(session.token);
}

QCoro::Task<> ShareClient::checkAccount() const
{
    // Stays empty without a loader, so a client built without one fails this check and sends
    // nothing.
    std::optional<QuibbWidgetSession> published;
    if (loadSession_) {
        auto loading = loadSession_();
        published = co_await std::move(loading);
    }
    // The revision is not compared: the application republishes the same session with a new one.
    if (!published || published->token != account_.token || published->baseURL != account_.baseURL)
        throw ShareError(Kind::accountChanged);
}

QCoro::Task<ShareClient::Response> ShareClient::perform(HTTPRequest request)
{
    if (transport_) {
        auto sending = transport_(std::move(request));
        co_return co_await std::move(sending);
    }
    QNetworkRequest raw = request.toNetworkRequest();
    // Nothing of the share is kept on disk, and no cookie is sent or stored.
    leaveSessionOut(raw);
    ReplyPtr reply(network_->sendCustomRequest(raw, request.method, request.body));
    // The limits cap the answer at 4 MiB and the transfer at two minutes.
    auto reading = readWholeReply(reply.get(), ReadLimits{largestAnswer, timeout});
    Response response;
    response.body = co_await std::move(reading);
    // Without an HTTP status the attribute is an invalid variant, which converts to 0; send
    // refuses that as below 200.
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    co_return response;
}

QCoro::Task<QByteArray> ShareClient::send(QString path, std::optional<QByteArray> body, QString contentType,
                                          std::optional<QUuid> chatID)
{
    auto checking = checkAccount();
    co_await std::move(checking);
    // The token leaves for the API's own origin only, whatever base the session names.
    if (!origin_.isBase(account_.baseURL))
        throw ShareError(Kind::accountChanged);
    QString base = account_.baseURL.toString();
    // Exactly one slash must join base and path: a base ending in "//" loses both before one is
    // added back.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QUrl url(base + QLatin1Char('/') + path, QUrl::StrictMode);
    if (chatID) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("chat_id"), uuidUpper(*chatID));
        url.setQuery(query);
    }
    if (!url.isValid() || url.isRelative())
        throw ShareError(Kind::failed);

    HTTPRequest request;
    request.url = url;
    // The presence of a body picks the method, not its length: an empty array still makes a POST,
    // and only nullopt makes a GET.
    request.method = body ? "POST" : "GET";
    request.body = body.value_or(QByteArray());
    request.timeout = timeout;
    request.setHeader("Content-Type", contentType.toUtf8());
    request.setHeader("Accept", "application/json");
    request.setBearer(account_.token);
    request.setHeader("X-Tessary-Client-Platform", "ios");
    const APIClientAppVersionHeaders versions = APIClientAppVersionHeaders::current();
    if (versions.version)
        request.setHeader("X-Tessary-App-Version", versions.version->toUtf8());
    if (versions.build)
        request.setHeader("X-Tessary-App-Build", versions.build->toUtf8());

    auto performing = perform(std::move(request));
    const Response response = co_await std::move(performing);
    // Signed out or into another account meanwhile: the answer is not this sheet's any more.
    auto checkingAgain = checkAccount();
    // This comes before the status is read, so a 401 that arrives after an account switch reports
    // accountChanged, not signIn.
    co_await std::move(checkingAgain);
    if (response.status == 401)
        throw ShareError(Kind::signIn);
    if (response.status < 200 || response.status > 299)
        throw ShareError(Kind::failed); // redirects included, and answers that are not HTTP
    co_return response.body;
}

QCoro::Task<std::vector<ConversationChat>> ShareClient::chats()
{
    auto sending = send(QStringLiteral("api/v1/conversations/chats"), std::nullopt, QStringLiteral("application/json"),
                        std::nullopt);
    QByteArray body = co_await std::move(sending);
    // Decoded on the transport's threads, never on the sheet's.
    auto decoding = APIClient::decodeAnswer<ChatList>(std::move(body));
    co_return (co_await std::move(decoding)).items;
}

// The request carries no id of its own, so repeating it can't be told from asking for a second
// chat. ShareModel::send therefore doesn't repeat it after a failure but reloads the list.
QCoro::Task<ConversationChat> ShareClient::createChat()
{
    auto sending = send(QStringLiteral("api/v1/conversations/chats"), QByteArray("{}"),
                        QStringLiteral("application/json"), std::nullopt);
    QByteArray body = co_await std::move(sending);
    auto decoding = APIClient::decodeAnswer<ConversationChat>(std::move(body));
    co_return co_await std::move(decoding);
}

QCoro::Task<> ShareClient::submitTurn(ShareSubmission submission)
{
    // A fresh boundary every time; the turn's id stays, so a retry repeats the same turn.
    const ConversationTurnPayload payload(submission.id, submission.text, submission.files, std::nullopt,
                                          QString::fromUtf8(QTimeZone::systemTimeZoneId()),
                                          QStringLiteral("Quibb-") + uuidUpper(QUuid::createUuid()));
    // Without a chatID the address gets no chat_id query, which stands for the main chat.
    auto sending =
        send(QStringLiteral("api/v1/conversations/turns"), payload.data(), payload.contentType(), submission.chatID);
    QByteArray body = co_await std::move(sending);
    auto decoding = APIClient::decodeAnswer<ConversationReceipt>(std::move(body));
    // A 2xx status isn't enough: the turn counts as sent only when the receipt says "accepted".
    // Any other receipt is a failure, and the caller can repeat the turn under the same id.
    if ((co_await std::move(decoding)).status != u"accepted")
        throw ShareError(Kind::failed);
}

} // namespace tessary
