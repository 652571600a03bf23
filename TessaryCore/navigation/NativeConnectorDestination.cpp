/*
 * Gives a connector destination its app id, equality and hash, each by switching on the kind.
 * Equality and hash use only the fields that matter for the kind, so leftover values in the others
 * make no difference. The two must change together, or equal destinations could hash differently
 * and be missed in a hash table.
 */
#include "TessaryCore/navigation/NativeConnectorDestination.h"

namespace tessary {

QString NativeConnectorDestination::appID() const
{
    switch (kind) {
    case Kind::store: return QStringLiteral("connector-store");
    case Kind::feature: return identifier;
    // The identifier of a saved live destination isn't part of its app id, though equality and the
    // hash do tell such destinations apart by it.
    case Kind::savedLive: return QStringLiteral("calls");
    case Kind::customMCP: return QStringLiteral("custom-mcp");
    }
    return {};
}

bool operator==(const NativeConnectorDestination& a, const NativeConnectorDestination& b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case NativeConnectorDestination::Kind::store: return true;
    case NativeConnectorDestination::Kind::feature:
    case NativeConnectorDestination::Kind::savedLive: return a.identifier == b.identifier;
    case NativeConnectorDestination::Kind::customMCP: return a.mcpID == b.mcpID && a.signIn == b.signIn;
    }
    return false;
}

size_t qHash(const NativeConnectorDestination& d, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, int(d.kind));
    switch (d.kind) {
    case NativeConnectorDestination::Kind::store: break;
    case NativeConnectorDestination::Kind::feature:
    case NativeConnectorDestination::Kind::savedLive: seed = combine(seed, d.identifier); break;
    case NativeConnectorDestination::Kind::customMCP:
        // Whether there is an id is mixed in before the id itself, so an absent one is hashed
        // without being dereferenced.
        seed = combine(seed, d.mcpID ? 1 : 0);
        if (d.mcpID)
            seed = combine(seed, *d.mcpID);
        seed = combine(seed, d.signIn ? 1 : 0);
        break;
    }
    return seed;
}

} // namespace tessary
