#include "Tessary/api/PhoneCallAPI.h"

#include "Tessary/api/BoundedExchange.h"
#include "Tessary/api/ReplyWait.h"

#include <QRegularExpression>
#include <QTimer>

#include <deque>
#include <memory>

namespace tessary {

namespace {

constexpr qint64 callReadChunkBytes = 64 * 1024;

// Only 200 is a success; a redirect is refused like any other status.
QCoro::Task<> validate(APIClient& api, const BoundedExchange& exchange, QString token)
{
    if (!exchange.reply()->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        throw exchange.transportFailure();
    const HTTPResponse response = APIClient::responseOf(*exchange.reply());
    if (response.statusCode == 401) {
        auto pending = api.handleUnauthorized(token, false, response);
        co_await std::move(pending);
        throw APIError::unauthorized();
    }
    if (response.statusCode != 200)
        throw APIError::httpError(response.statusCode, QStringLiteral("Call unavailable."));
}

class PhoneCallAPIStream final : public PhoneCallEventStream {
public:
    explicit PhoneCallAPIStream(std::unique_ptr<BoundedExchange> exchange)
        : m_exchange(std::move(exchange))
    {
    }

    QCoro::Task<std::optional<PhoneCallEvent>> next() override
    {
        QNetworkReply* reply = m_exchange->reply();
        for (;;) {
            if (m_exchange->isCancelled())
                co_return std::nullopt;
            // Events completed before a failure are delivered first.
            if (!m_events.empty()) {
                PhoneCallEvent event = std::move(m_events.front());
                m_events.pop_front();
                co_return event;
            }
            if (m_failure)
                std::rethrow_exception(m_failure);
            if (m_ended)
                co_return std::nullopt;

            co_await ReplyWait(reply, ReplyWait::Until::dataOrEnd);
            const QByteArray chunk = reply->isOpen() ? reply->read(callReadChunkBytes) : QByteArray();
            if (!chunk.isEmpty()) {
                std::vector<PhoneCallEvent> completed;
                try {
                    m_reader.feed(chunk, completed);
                } catch (...) {
                    m_failure = std::current_exception();
                    reply->abort();
                }
                for (PhoneCallEvent& event : completed)
                    m_events.push_back(std::move(event));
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
    PhoneCallStreamReader m_reader;
    std::deque<PhoneCallEvent> m_events;
    std::exception_ptr m_failure;
    bool m_ended = false;
};

} // namespace

PhoneCallAPI::PhoneCallAPI(APIClient& api, Limits limits)
    : api_(api)
    , limits_(limits)
{
}

PhoneCallAPI& PhoneCallAPI::shared()
{
    static PhoneCallAPI* client = new PhoneCallAPI(APIClient::shared());
    return *client;
}

HTTPRequest PhoneCallAPI::makeRequest(const QString& id, const QString& token, bool stream) const
{
    static const QRegularExpression idPattern(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{1,120}")));
    if (!idPattern.match(id).hasMatch())
        throw APIError::invalidURL();
    // The token goes into a cookie: a line break or ";" would change what the header says.
    if (token.contains(u'\r') || token.contains(u'\n') || token.contains(u';'))
        throw APIError::invalidURL();

    HTTPRequest request;
    request.url = api_.url(QStringLiteral("phone-calls/") + id + (stream ? QStringLiteral("/stream") : QString()));
    request.method = "POST";
    request.body = R"({"token":null})";
    request.setHeader("Cookie", "tessary_web_session=" + token.toUtf8());
    request.setHeader("Content-Type", "application/json");
    request.setHeader("Accept", stream ? "text/event-stream" : "application/json");
    request.timeout = limits_.idleTimeout;
    api_.addVersionHeaders(request);
    return request;
}

QCoro::Task<PhoneCallDetail> PhoneCallAPI::detail(QString token, QString id, CancellationToken cancel)
{
    const HTTPRequest request = makeRequest(id, token, false);
    const BoundedExchange exchange(sendWithoutCookies(api_, request), limits_.detailDeadline, cancel);
    QNetworkReply* reply = exchange.reply();
    limitReadBuffer(reply, callReadChunkBytes);

    co_await ReplyWait(reply, ReplyWait::Until::head);
    auto validating = validate(api_, exchange, token);
    co_await std::move(validating);

    auto reading = readWholeReply(
        reply, {std::min(api_.transferLimits().maxAnswerBytes, APIClient::answerCap<PhoneCallDetail>()), limits_.detailDeadline});
    QByteArray body = co_await std::move(reading);
    auto decoding = APIClient::decodeAnswer<PhoneCallDetail>(std::move(body));
    co_return co_await std::move(decoding);
}

QCoro::Task<std::unique_ptr<PhoneCallEventStream>> PhoneCallAPI::events(QString token, QString id,
                                                                        CancellationToken cancel)
{
    const HTTPRequest request = makeRequest(id, token, true);
    auto exchange = std::make_unique<BoundedExchange>(sendWithoutCookies(api_, request), limits_.streamDeadline,
                                               cancel);
    limitReadBuffer(exchange->reply(), streamReadBufferBytes);
    co_await awaitHead(exchange->reply(), api_.transferLimits().streamHeadDeadline);
    auto validating = validate(api_, *exchange, token);
    co_await std::move(validating);
    co_return std::make_unique<PhoneCallAPIStream>(std::move(exchange));
}

QCoro::Task<PhoneCallLink::Redirect> PhoneCallAPI::fetchShortLink(QUrl link, CancellationToken cancel)
{
    HTTPRequest request;
    request.url = std::move(link);
    request.timeout = limits_.shortLinkDeadline;
    const BoundedExchange exchange(sendWithoutCookies(api_, request), limits_.shortLinkDeadline, cancel);
    co_await ReplyWait(exchange.reply(), ReplyWait::Until::head);
    if (!exchange.reply()->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        throw exchange.transportFailure();
    // The body is never read; the exchange closes the connection.
    const HTTPResponse response = APIClient::responseOf(*exchange.reply());
    co_return PhoneCallLink::Redirect{response.statusCode, response.header("Location")};
}

QCoro::Task<std::optional<QString>> PhoneCallAPI::resolveLink(QUrl link, AppEnvironment environment)
{
    auto resolving = PhoneCallLink::resolve(std::move(link), environment,
                                            [this](QUrl shortLink) { return fetchShortLink(std::move(shortLink)); });
    co_return co_await std::move(resolving);
}

} // namespace tessary
