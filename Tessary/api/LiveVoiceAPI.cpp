/*
 * Starts a live voice session, opens its event stream, closes it and uploads its diagnostics. The
 * call's QUuid ties these together: the session request carries it in the offer, the others in
 * their path. An event stream is handed out only after the head of its answer has been accepted;
 * from then on each chunk read goes through a parser that yields the events.
 */
#include "Tessary/api/LiveVoiceAPI.h"

#include "Tessary/api/BoundedExchange.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/conversation/ConversationSSEParser.h"
#include "TessaryCore/voice/LiveVoiceRequests.h"

#include <QTimeZone>

namespace tessary {

namespace {

class LiveVoiceAPIStream final : public LiveVoiceEventStream {
public:
    // The lambda keeps this, so the object must not be copied or moved; callers hold it by
    // unique_ptr.
    explicit LiveVoiceAPIStream(std::unique_ptr<BoundedExchange> exchange)
        : reader_(std::move(exchange), [this](QByteArrayView chunk, std::vector<ConversationEvent>& events) {
              // A chunk may complete several events or none, hence the vector; the parser is kept
              // from one chunk to the next.
              parser_.append(chunk, [&events](ConversationEvent event) { events.push_back(std::move(event)); });
          })
    {
    }

    QCoro::Task<std::optional<ConversationEvent>> next() override { return reader_.next(); }

private:
    // Declared before the reader, so it is built first and destroyed last, and the reader's lambda
    // never meets a dead parser.
    ConversationSSEParser parser_;
    BoundedEventReader<ConversationEvent> reader_;
};

} // namespace

LiveVoiceAPI::LiveVoiceAPI(APIClient& api) : api_(api) { }

LiveVoiceAPI& LiveVoiceAPI::shared()
{
    // Never deleted, so it stays usable while other statics are destroyed at exit.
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
    // Throws for an unusable token before anything is sent.
    request.setBearer(token);
    request.setHeader("Accept", "text/event-stream");
    // Limits the silence between data, while streamDeadline below is given to the exchange as a
    // whole.
    request.timeout = streamIdleTimeout;
    api_.addVersionHeaders(request);

    // The exchange takes the reply before the first await, so a failure further down releases it
    // with the exchange.
    auto exchange = std::make_unique<BoundedExchange>(api_.track(api_.session().get(request.toNetworkRequest())),
                                                      streamDeadline, cancel);
    limitReadBuffer(exchange->reply(), streamReadBufferBytes);
    // The head has its own deadline, and must be there before it can be judged.
    co_await awaitHead(exchange->reply(), api_.transferLimits().streamHeadDeadline);
    auto accepting = acceptAnswerHead(api_, *exchange, token, QStringLiteral("Unable to connect to your assistant."));
    co_await std::move(accepting);
    co_return std::make_unique<LiveVoiceAPIStream>(std::move(exchange));
}

QCoro::Task<> LiveVoiceAPI::close(QUuid id, QString token)
{
    // Awaited, so a failed post reaches the caller as an exception.
    auto task = api_.post(callPath(id, QStringLiteral("close")), EmptyRequestBody{}, token);
    co_await std::move(task);
}

QCoro::Task<> LiveVoiceAPI::uploadDiagnostics(QUuid id, std::vector<VoiceDiagnosticEvent> events, QString token)
{
    // A refused post must never sign the user out or show the waitlist.
    auto task =
        api_.post(callPath(id, QStringLiteral("diagnostics")), VoiceDiagnosticBatch{std::move(events)}, token, true);
    co_await std::move(task);
}

} // namespace tessary
