/*
 * Builds the requests for listing, adding, authorizing, giving a credential to and removing a
 * server record under one root path, and leaves sending and decoding to the transport. The calls
 * that name a server get their path from serverPath, so a null id ends them before a request
 * exists. Adding, authorizing and saving a credential take the request in hand to replace its
 * timeout before performing it; listing and removing use the transport's ready-made calls.
 */
#include "Tessary/api/CustomMCPAPI.h"

#include "Tessary/api/APIClient.h"
#include "TessaryCore/connectors/ConnectionLaunchURL.h"
#include "TessaryCore/net/CodedError.h"

namespace tessary {

namespace {

const QString mcpRoot = QStringLiteral("/api/v1/custom-mcp");

QString serverPath(const QUuid& id)
{
    // The exception is kept in the calling coroutine's task and reaches the caller when that task
    // is awaited.
    if (id.isNull())
        throw APIError::invalidURL();
    return mcpRoot + u'/' + customMCPPathID(id);
}

const APIClient::QueryItems returnSurface{{QStringLiteral("return_surface"), QStringLiteral("ios")}};

} // namespace

QCoro::Task<CustomMCPConnections> CustomMCPAPI::list(QString token)
{
    auto pending = api_.get<CustomMCPConnections>(mcpRoot, {}, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<CustomMCPConnection> CustomMCPAPI::create(QString url, QString name, QString token)
{
    HTTPRequest request = api_.makeRequest(
        mcpRoot, returnSurface, "POST", json::encodeBytes(CustomMCPCreateBody{std::move(url), std::move(name)}), token);
    // Set after makeRequest and before the request is moved away, since perform sends whatever
    // timeout the request then carries.
    request.timeout = slowRequestTimeout;
    auto pending = api_.perform<CustomMCPConnection>(std::move(request), std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<QUrl> CustomMCPAPI::authorize(QUuid id, QString token)
{
    HTTPRequest request =
        api_.makeRequest(serverPath(id) + QStringLiteral("/authorize"), returnSurface, "POST", std::nullopt, token);
    request.timeout = slowRequestTimeout;
    // The token is moved here and not into makeRequest above, because both need it.
    auto pending = api_.perform<AuthorizationURLAnswer>(std::move(request), std::move(token));
    const AuthorizationURLAnswer answer = co_await std::move(pending);
    // An answer that decodes well can still carry an unsuitable address, so it is checked against
    // the base URL and the custom-mcp kind before a QUrl is handed out.
    if (!ConnectionLaunchURL::isValid(answer.authorization_url, api_.baseURL(), QStringLiteral("custom-mcp")))
        throw CodedError(QString::fromLatin1(URLError::domain), badServerResponse,
                         QStringLiteral("The server's answer could not be used."));
    co_return QUrl(answer.authorization_url, QUrl::StrictMode);
}

QCoro::Task<CustomMCPConnection> CustomMCPAPI::saveCredential(QUuid id, QString header, QString credential,
                                                              QString token)
{
    HTTPRequest request =
        api_.makeRequest(serverPath(id) + QStringLiteral("/credential"), {}, "POST",
                         json::encodeBytes(CustomMCPCredentialBody{std::move(header), std::move(credential)}), token);
    request.timeout = slowRequestTimeout;
    auto pending = api_.perform<CustomMCPConnection>(std::move(request), std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<CustomMCPConnection> CustomMCPAPI::remove(QUuid id, QString token)
{
    auto pending = api_.deleteRecord<CustomMCPConnection>(serverPath(id), std::move(token));
    co_return co_await std::move(pending);
}

} // namespace tessary
