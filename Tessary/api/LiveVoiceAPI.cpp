#include "Tessary/api/LiveVoiceAPI.h"

#include "Tessary/api/BoundedExchange.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/conversation/ConversationSSEParser.h"
#include "TessaryCore/voice/LiveVoiceRequests.h"

#include <QTimeZone>

#include <deque>

namespace tessary {

namespace {

constexpr qint64 readChunkBytes = 64 * 1024;

class LiveVoiceAPIStream final : public LiveVoiceEventStream {
public:
    explicit LiveVoiceAPIStream(std::unique_ptr<BoundedExchange> exchange) : m_exchange(std::move(exchange)) {}

    QCoro::Task<std::optional<ConversationEvent>> next() override
    {
        QNetworkReply* reply = m_exchange->reply();
        for (;;) {
            if (m_exchange->isCancelled())
                co_return std::nullopt;
            // Events completed before a failure are delivered first.
            if (!m_events.empty()) {
                ConversationEvent event = std::move(m_events.front());
                m_events.pop_front();
                co_return event;
            }
            if (m_failure)
                std::rethrow_exception(m_failure);
            if (m_ended)
                co_return std::nullopt;

            co_await ReplyWait(reply, ReplyWait::Until::dataOrEnd);
            const QByteArray chunk = reply->isOpen() ? reply->read(readChunkBytes) : QByteArray();
            if (!chunk.isEmpty()) {
                try {
                    m_parser.append(QByteArrayView(chunk), [this](ConversationEvent event) {
                        m_events.push_back(std::move(event));
                    });
                } catch (...) {
                    m_failure = std::current_exception();
                    reply->abort();
                }
            } else if (reply->isFinished()) {
                // A body cut off before its end is a failure, never a normal end.
                if (reply->error() == QNetworkReply::NoError)
                    m_ended = true;
                else
                    m_failure = std::make_exception_ptr(m_exchange->transportFailure());
            }
        }
    }

private:
    std::unique_ptr<BoundedExchange> m_exchange;
    ConversationSSEParser m_parser;
    std::deque<ConversationEvent> m_events;
    std::exception_ptr m_failure;
    bool m_ended = false;
};

} // namespace

LiveVoiceAPI::LiveVoiceAPI(APIClient& api) : api_(api) {}

LiveVoiceAPI& LiveVoiceAPI::shared()
{
    static LiveVoiceAPI* client = new LiveVoiceAPI(APIClient::shared());
    return *client;
}

QString LiveVoiceAPI::callPath(const QUuid& id, const QString& action)
{
    return QStringLiteral("api/v1/conversations/voice/") + uuidUpper(id) + u'/' + action;
}

QCoro::Task<LiveVoiceAnswer> LiveVoiceAPI::createSession(QUuid id, QString sessionID, QString sdp, QString token)
{
    const VoiceOffer offer{id, std::move(sessionID), std::move(sdp), QString::fromUtf8(QTimeZone::systemTimeZoneId())};
    auto task = api_.send<LiveVoiceAnswer>(QStringLiteral("api/v1/conversations/voice/session"), offer, token);
    co_return co_await std::move(task);
}

QCoro::Task<std::unique_ptr<LiveVoiceEventStream>> LiveVoiceAPI::events(QUuid id, QString token,
                                                                        CancellationToken cancel)
{
    HTTPRequest request;
    request.url = api_.url(callPath(id, QStringLiteral("events")));
    request.setHeader("Authorization", "Bearer " + token.toUtf8());
    request.setHeader("Accept", "text/event-stream");
    request.timeout = streamIdleTimeout;
    api_.addVersionHeaders(request);

    auto exchange = std::make_unique<BoundedExchange>(api_.track(api_.session().get(request.toNetworkRequest())),
                                                      streamDeadline, cancel);
    limitReadBuffer(exchange->reply(), streamReadBufferBytes);
    co_await awaitHead(exchange->reply(), api_.transferLimits().streamHeadDeadline);
    if (!exchange->reply()->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        throw exchange->transportFailure();
    const HTTPResponse response = APIClient::responseOf(*exchange->reply());
    if (response.statusCode == 401) {
        auto pending = api_.handleUnauthorized(token, false, response);
        co_await std::move(pending);
        throw APIError::unauthorized();
    }
    if (response.statusCode != 200)
        throw APIError::httpError(response.statusCode, QStringLiteral("Unable to connect to your assistant."));
    co_return std::make_unique<LiveVoiceAPIStream>(std::move(exchange));
}

QCoro::Task<> LiveVoiceAPI::close(QUuid id, QString token)
{
    auto task = api_.post(callPath(id, QStringLiteral("close")), EmptyRequestBody{}, token);
    co_await std::move(task);
}

QCoro::Task<> LiveVoiceAPI::uploadDiagnostics(QUuid id, std::vector<VoiceDiagnosticEvent> events, QString token)
{
    // A refused post must never sign the user out or show the waitlist.
    auto task = api_.post(callPath(id, QStringLiteral("diagnostics")), VoiceDiagnosticBatch{std::move(events)}, token,
                          true);
    co_await std::move(task);
}

} // namespace tessary
