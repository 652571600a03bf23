/*
 * Fetches a phone call's details, follows its live events and looks up where a short link
 * redirects. Call requests come from makeRequest() and carry the session token in a cookie written
 * by hand. Each exchange is bounded by a deadline, and its head is awaited before anything else is
 * read. Details are then read whole and decoded, while for events the open exchange passes into a
 * stream that the caller drains with next().
 */
#include "Tessary/api/PhoneCallAPI.h"

#include "Tessary/api/BoundedExchange.h"
#include "Tessary/api/ReplyWait.h"

#include <QRegularExpression>
#include <QTimer>

#include <memory>

namespace tessary {

namespace {

// Joins the exchange to a parser: reader_ pulls chunks and lines_ turns them into events, so one
// chunk may yield several events or none.
class PhoneCallAPIStream final : public PhoneCallEventStream {
public:
    // The callback captures this, so the object must stay at one address; events() creates it on
    // the heap.
    explicit PhoneCallAPIStream(std::unique_ptr<BoundedExchange> exchange)
        : reader_(std::move(exchange),
                  [this](QByteArrayView chunk, std::vector<PhoneCallEvent>& events) { lines_.feed(chunk, events); })
    {
    }

    QCoro::Task<std::optional<PhoneCallEvent>> next() override { return reader_.next(); }

private:
    // Declared before reader_ so that it is built first and destroyed last, since the reader's
    // callback uses it.
    PhoneCallStreamReader lines_;
    BoundedEventReader<PhoneCallEvent> reader_;
};

} // namespace

PhoneCallAPI::PhoneCallAPI(APIClient& api, Limits limits) : api_(api), limits_(limits) { }

PhoneCallAPI& PhoneCallAPI::shared()
{
    static PhoneCallAPI* client = new PhoneCallAPI(APIClient::shared());
    return *client;
}

HTTPRequest PhoneCallAPI::makeRequest(const QString& id, const QString& token, bool stream) const
{
    // The id enters the path without encoding, so this pattern is what keeps it one segment:
    // "ab_1" passes, while "", "a/b" and 121 characters are refused. It is compiled once and
    // shared by later calls.
    static const QRegularExpression idPattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9_-]{1,120}")));
    if (!idPattern.match(id).hasMatch())
        throw APIError::invalidURL();
    // The token goes into a cookie: a line break or ";" would change what the header says.
    if (token.contains(u'\r') || token.contains(u'\n') || token.contains(u';'))
        throw APIError::invalidURL();

    HTTPRequest request;
    // For the id "ab_1" this gives "phone-calls/ab_1", or "phone-calls/ab_1/stream" for events.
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
    // A local, so the exchange ends with this coroutine, whether it returns or throws.
    const BoundedExchange exchange(sendWithoutCookies(api_, request), limits_.detailDeadline, cancel);
    QNetworkReply* reply = exchange.reply();
    limitReadBuffer(reply, 64 * 1024);

    // Waits for the head alone, so that a refusal is raised before the body is read as call
    // details.
    co_await ReplyWait(reply, ReplyWait::Until::head);
    auto accepting = acceptAnswerHead(api_, exchange, token, QStringLiteral("Call unavailable."));
    co_await std::move(accepting);

    // The smaller of the transport's cap and the cap for this answer type applies.
    auto reading =
        readWholeReply(reply, {std::min(api_.transferLimits().maxAnswerBytes, APIClient::answerCap<PhoneCallDetail>()),
                               limits_.detailDeadline});
    QByteArray body = co_await std::move(reading);
    auto decoding = APIClient::decodeAnswer<PhoneCallDetail>(std::move(body));
    co_return co_await std::move(decoding);
}

QCoro::Task<std::unique_ptr<PhoneCallEventStream>> PhoneCallAPI::events(QString token, QString id,
                                                                        CancellationToken cancel)
{
    const HTTPRequest request = makeRequest(id, token, true);
    // On the heap because it must outlive this coroutine on success; if a later step throws, the
    // pointer destroys it.
    auto exchange =
        std::make_unique<BoundedExchange>(sendWithoutCookies(api_, request), limits_.streamDeadline, cancel);
    limitReadBuffer(exchange->reply(), streamReadBufferBytes);
    // The head has its own deadline apart from streamDeadline, so a server that never answers need
    // not hold the caller for a whole stream's length.
    co_await awaitHead(exchange->reply(), api_.transferLimits().streamHeadDeadline);
    auto accepting = acceptAnswerHead(api_, *exchange, token, QStringLiteral("Call unavailable."));
    co_await std::move(accepting);
    co_return std::make_unique<PhoneCallAPIStream>(std::move(exchange));
}

QCoro::Task<PhoneCallLink::Redirect> PhoneCallAPI::fetchShortLink(QUrl link, CancellationToken cancel)
{
    // Built directly, not by makeRequest(), so neither the session token nor the version headers
    // are added for the link's host.
    HTTPRequest request;
    request.url = std::move(link);
    request.timeout = limits_.shortLinkDeadline;
    const BoundedExchange exchange(sendWithoutCookies(api_, request), limits_.shortLinkDeadline, cancel);
    co_await ReplyWait(exchange.reply(), ReplyWait::Until::head);
    // Without a status there was no HTTP answer to take a redirect from.
    if (!exchange.reply()->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        throw exchange.transportFailure();
    // The body is never read; the exchange closes the connection.
    const HTTPResponse response = APIClient::responseOf(*exchange.reply());
    // Status and "Location" are returned unjudged, even when the answer is no redirect.
    co_return PhoneCallLink::Redirect{response.statusCode, response.header("Location")};
}

QCoro::Task<std::optional<QString>> PhoneCallAPI::resolveLink(QUrl link, AppEnvironment environment)
{
    // The callback uses this object, so it must live until the task ends. It passes no
    // cancellation token, which leaves shortLinkDeadline as the bound on each fetch.
    auto resolving = PhoneCallLink::resolve(std::move(link), environment,
                                            [this](QUrl shortLink) { return fetchShortLink(std::move(shortLink)); });
    co_return co_await std::move(resolving);
}

} // namespace tessary
