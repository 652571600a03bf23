#pragma once

#include "Tessary/api/APIClient.h"
#include "TessaryCore/calls/PhoneCallLink.h"
#include "TessaryCore/net/PhoneCallClient.h"

#include <chrono>

namespace tessary {

// Bounds on every read of the phone-call requests.
struct PhoneCallAPILimits {
    // No bytes for this long ends a request or stream.
    std::chrono::milliseconds idleTimeout{45000};
    // A detail request is over after this long, whatever arrives.
    std::chrono::milliseconds detailDeadline{45000};
    // A stream is closed after this long; the store then opens a new one.
    std::chrono::milliseconds streamDeadline{std::chrono::hours(1)};
    // A short link must have answered within this long.
    std::chrono::milliseconds shortLinkDeadline{60000};
};

// One call's detail and live event stream over the application's transport. These requests
// carry the session as the web-session cookie, not as a bearer token, so they are built and
// read here; the transport lends its network session, URL builder, version headers and
// session-invalid handling; a detail is read within the transport's answer size limit.
// Redirects are never followed.
class PhoneCallAPI : public PhoneCallClient {
public:
    using Limits = PhoneCallAPILimits;

    // Bytes the network layer may hold for a slow stream reader before it stops reading.
    static constexpr qint64 streamReadBufferBytes = 256 * 1024;

    explicit PhoneCallAPI(APIClient& api, Limits limits = {});
    // Over the process-wide transport, APIClient::shared().
    static PhoneCallAPI& shared();

    // POST "phone-calls/<id>"; only 200 succeeds.
    QCoro::Task<PhoneCallDetail> detail(QString token, QString id, CancellationToken cancel = {}) override;
    // POST "phone-calls/<id>/stream"; answers once the response head is accepted.
    QCoro::Task<std::unique_ptr<PhoneCallEventStream>> events(QString token, QString id,
                                                              CancellationToken cancel = {}) override;

    // The request of either call; throws APIError invalidURL for an id out of form or a token
    // that could break the cookie header, before anything is sent.
    HTTPRequest makeRequest(const QString& id, const QString& token, bool stream) const;

    // The call a link opened in a chat names (PhoneCallLink::resolve over the network).
    QCoro::Task<std::optional<QString>> resolveLink(QUrl link, AppEnvironment environment);
    // GET of a short link with nothing of ours on it (no headers, no cookies, no session), read
    // up to its head; the redirect it answers with is not followed. Throws APIError
    // networkError when no answer comes.
    QCoro::Task<PhoneCallLink::Redirect> fetchShortLink(QUrl link, CancellationToken cancel = {});

private:
    APIClient& api_;
    Limits limits_;
};

} // namespace tessary
