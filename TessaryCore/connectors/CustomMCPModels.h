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

    TESSARY_JSON_FIELDS(CustomMCPTool, name, title, description)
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

    TESSARY_JSON_FIELDS(CustomMCPConnection, id, name, url, status, tools, oauth_available, authorization_url)
};

struct CustomMCPConnections {
    bool available = false;
    std::vector<CustomMCPConnection> connections;

    TESSARY_JSON_FIELDS(CustomMCPConnections, available, connections)
};

struct CustomMCPCreateBody {
    QString url;
    QString name;

    TESSARY_JSON_FIELDS(CustomMCPCreateBody, url, name)
};

struct CustomMCPCredentialBody {
    QString header;
    QString token;

    TESSARY_JSON_FIELDS(CustomMCPCredentialBody, header, token)
};

struct AuthorizationURLAnswer {
    QString authorization_url;
    std::optional<QString> attempt_id{};

    TESSARY_JSON_FIELDS(AuthorizationURLAnswer, authorization_url, attempt_id)
};

// The id as one path segment: lower-case canonical text.
QString customMCPPathID(const QUuid& id);

} // namespace tessary
