#pragma once

#include <QHashFunctions>
#include <QString>
#include <QUuid>

#include <optional>

namespace tessary {

// What a mini app shows: the connector store, a feature, a saved voice conversation or a custom MCP server.
struct NativeConnectorDestination {
    enum class Kind { store, feature, savedLive, customMCP };

    Kind kind = Kind::store;
    QString identifier; // feature id or saved conversation id
    std::optional<QUuid> mcpID; // customMCP: none adds a new server
    bool signIn = false; // customMCP: start its sign-in at once

    static NativeConnectorDestination store() { return {}; }
    static NativeConnectorDestination feature(QString id) { return {Kind::feature, std::move(id)}; }
    static NativeConnectorDestination savedLive(QString id) { return {Kind::savedLive, std::move(id)}; }
    static NativeConnectorDestination customMCP(std::optional<QUuid> id, bool signIn)
    {
        return {Kind::customMCP, {}, id, signIn};
    }

    // The app the launch screen names.
    QString appID() const;

    friend bool operator==(const NativeConnectorDestination& a, const NativeConnectorDestination& b);
};

size_t qHash(const NativeConnectorDestination& destination, size_t seed = 0);

} // namespace tessary
