/*
 * Keeps headers as an ordered list of pairs and turns a finished request into a QNetworkRequest.
 * That conversion carries the URL, headers and time-out; method, body, sentOnce, cancel and
 * maxAnswerBytes are left for the sender to apply.
 */
#include "Tessary/api/HTTPRequest.h"

#include "TessaryCore/net/APIError.h"
#include "TessaryCore/net/BearerToken.h"

namespace tessary {

namespace {

template <typename List>
std::optional<QByteArray> findHeader(const List& headers, const QByteArray& name)
{
    // The first match wins, so a later header of the same name is not seen.
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace

void HTTPRequest::setHeader(const QByteArray& name, const QByteArray& value)
{
    for (auto& [key, existing] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            // Replaced in place: the header keeps its position and first spelling, so setting
            // "accept" after "Accept" changes just the value.
            existing = value;
            return;
        }
    }
    headers.append(qMakePair(name, value));
}

std::optional<QByteArray> HTTPRequest::header(const QByteArray& name) const
{
    return findHeader(headers, name);
}

void HTTPRequest::setBearer(const QString& token)
{
    if (!isBearerToken(token))
        throw APIError::unauthorized();
    setHeader("Authorization", "Bearer " + token.toUtf8());
}

QNetworkRequest HTTPRequest::toNetworkRequest() const
{
    QNetworkRequest request(url);
    for (const auto& [key, value] : headers) {
        request.setRawHeader(key, value);
    }
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Qt counts this as time without any transfer, not as a limit on the whole exchange.
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    return request;
}

std::optional<QByteArray> HTTPResponse::header(const QByteArray& name) const
{
    return findHeader(headers, name);
}

} // namespace tessary
