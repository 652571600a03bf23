#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace tessary {

// One tool a user-added MCP server offers.
struct CustomMCPTool {
    QString name;
    std::optional<QString> title{};
    std::optional<QString> description{};

    bool operator==(const CustomMCPTool&) const = default;

    // The title, else the name with underscores as spaces, each word capitalised.
    QString label() const;

    static constexpr auto jsonFields()
    {
        using S = CustomMCPTool;
        return std::tuple{json::field("name", &S::name), json::field("title", &S::title),
                          json::field("description", &S::description)};
    }
};

// A user-added MCP server as the backend reports it. "connected" and "disconnected" are the
// statuses the client compares; any other means it waits for a sign-in or a credential.
struct CustomMCPConnection {
    QUuid id;
    QString name;
    QString url;
    QString status;
    std::optional<std::vector<CustomMCPTool>> tools{};
    std::optional<bool> oauth_available{};
    std::optional<QString> authorization_url{};

    bool operator==(const CustomMCPConnection&) const = default;

    // Whether the web sign-in is offered: absent counts as yes.
    bool offersSignIn() const { return oauth_available.value_or(true); }
    // The line under the name: the address's host, none when it equals the name, the whole
    // address when it has no host.
    std::optional<QString> hostLine() const;
    // The host, else the whole address.
    QString host() const;

    static constexpr auto jsonFields()
    {
        using S = CustomMCPConnection;
        return std::tuple{json::field("id", &S::id),
                          json::field("name", &S::name),
                          json::field("url", &S::url),
                          json::field("status", &S::status),
                          json::field("tools", &S::tools),
                          json::field("oauth_available", &S::oauth_available),
                          json::field("authorization_url", &S::authorization_url)};
    }
};

struct CustomMCPConnections {
    bool available = false;
    std::vector<CustomMCPConnection> connections;

    static constexpr auto jsonFields()
    {
        using S = CustomMCPConnections;
        return std::tuple{json::field("available", &S::available), json::field("connections", &S::connections)};
    }
};

struct CustomMCPCreateBody {
    QString url;
    QString name;

    static constexpr auto jsonFields()
    {
        using S = CustomMCPCreateBody;
        return std::tuple{json::field("url", &S::url), json::field("name", &S::name)};
    }
};

struct CustomMCPCredentialBody {
    QString header;
    QString token;

    static constexpr auto jsonFields()
    {
        using S = CustomMCPCredentialBody;
        return std::tuple{json::field("header", &S::header), json::field("token", &S::token)};
    }
};

struct AuthorizationURLAnswer {
    QString authorization_url;
    std::optional<QString> attempt_id{};

    static constexpr auto jsonFields()
    {
        using S = AuthorizationURLAnswer;
        return std::tuple{json::field("authorization_url", &S::authorization_url),
                          json::field("attempt_id", &S::attempt_id)};
    }
};

// The id as one path segment: lower-case canonical text.
QString customMCPPathID(const QUuid& id);

} // namespace tessary
