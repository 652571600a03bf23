/*
 * Defines the launcher's entries and links them to the connection services behind them.
 * connected() builds entries from the service lists and builtins() holds the fixed ones; find()
 * searches both, and service() goes the other way, from an entry's id to its service. Some ids
 * differ between the two sides, such as "wallet" for the "link" provider, so connected(),
 * unifiedIDs() and service() have to agree on them. The catalogue cache and the launcher count are
 * stored in the settings under keys that separate backends, environments and accounts.
 */
#include "TessaryCore/connectors/NativeConnector.h"

#include "TessaryCore/base/TextSearch.h"
#include "TessaryCore/base/TextTrim.h"
#include "TessaryCore/base/UuidText.h"

#include <QSettings>

#include <algorithm>
#include <QSet>

namespace tessary {

namespace {

NativeConnector make(const char* id, const char* name, const char* symbol)
{
    return {QString::fromUtf8(id), QString::fromUtf8(name), QString::fromUtf8(symbol)};
}

// The result points into the list passed in, so it is valid only as long as that list; copy()
// turns it into a value and null into nullopt.
const ConnectionService* firstWhere(const std::vector<ConnectionService>& list,
                                    bool (*test)(const ConnectionService&, QStringView), QStringView value)
{
    for (const ConnectionService& s : list)
        if (test(s, value))
            return &s;
    return nullptr;
}

bool hasID(const ConnectionService& s, QStringView id)
{
    return s.id == id;
}

bool hasProvider(const ConnectionService& s, QStringView provider)
{
    return s.provider == provider;
}

std::optional<ConnectionService> copy(const ConnectionService* s)
{
    return s ? std::optional<ConnectionService>(*s) : std::nullopt;
}

} // namespace

const std::vector<NativeConnector>& NativeConnector::builtins()
{
    // The order matters: launcherIDs() takes it over when no ids are given. The ids also matter to
    // service(), which reports no service for them.
    static const std::vector<NativeConnector> list{
        make("scheduled", "Scheduled", "clock"),   make("sms", "SMS", "message"),
        make("calls", "Calls", "phone"),           make("quibb-calendar", "Calendar", "calendar"),
        make("email", "Email", "envelope"),        make("contacts", "Contacts", "person.crop.rectangle"),
        make("files", "Files", "folder"),          make("browser", "Browser", "globe"),
        make("passwords", "Vault", "lock"),        make("trips", "Trips", "airplane"),
        make("settings", "Settings", "gearshape"), make("connector-store", "Connect Store", "plus.app"),
        make("invites", "Invites", "gift"),
    };
    return list;
}

std::vector<NativeConnector> NativeConnector::connected()
{
    std::vector<NativeConnector> list;
    // Google's "contacts" is left out because a built-in already uses that id; it is added below
    // as "google-contacts". The "link" provider is likewise left out of the next loop and added as
    // "wallet".
    for (const ConnectionService& s : ConnectionService::google())
        if (s.id != u"contacts")
            list.push_back({s.id, s.name, QStringLiteral("app")});
    for (const ConnectionService& s : ConnectionService::others())
        if (s.provider != u"link")
            list.push_back({s.id, s.name, QStringLiteral("app")});
    list.push_back(make("wallet", "Link", "wallet.bifold"));
    list.push_back(make("health", "Desktop Health", "heart"));
    list.push_back(make("iphone-contacts", "Desktop Contacts", "person.crop.rectangle"));
    list.push_back(make("google-contacts", "Google Contacts", "person.crop.rectangle"));
    return list;
}

std::optional<NativeConnector> NativeConnector::find(QStringView id)
{
    for (const NativeConnector& connector : connected())
        if (connector.id == id)
            return connector;
    for (const NativeConnector& connector : builtins())
        if (connector.id == id)
            return connector;
    return std::nullopt;
}

std::vector<QString> NativeConnector::unifiedIDs(const std::vector<QString>& ids)
{
    std::vector<QString> out;
    QSet<QString> seen;
    for (const QString& raw : ids) {
        // The rename comes before the duplicate check, so {"money", "trips", "wallet"} gives
        // {"wallet", "trips"}.
        const QString id = raw == u"money" ? QStringLiteral("wallet") : raw;
        if (!seen.contains(id)) {
            seen.insert(id);
            out.push_back(id);
        }
    }
    return out;
}

std::vector<QString> NativeConnector::launcherIDs(const std::vector<QString>& ids)
{
    std::vector<QString> start = ids;
    if (start.empty())
        for (const NativeConnector& connector : builtins())
            start.push_back(connector.id);
    // Appended without a check, since unifiedIDs() drops the second occurrence. {"files"} gives
    // {"files", "invites"}, while an empty list gives the 13 built-ins with "invites" still last.
    start.push_back(QStringLiteral("invites"));
    return unifiedIDs(start);
}

std::optional<ConnectionService> NativeConnector::service() const
{
    // These ids are not the ids of their services, so they are resolved before the general lookup.
    // Both "wallet" and "money" lead to the "link" provider.
    if (id == u"wallet" || id == u"money")
        return copy(firstWhere(ConnectionService::others(), hasProvider, u"link"));
    if (id == u"health")
        return ConnectionService::health();
    if (id == u"iphone-contacts")
        return ConnectionService::native();
    if (id == u"google-contacts")
        return copy(firstWhere(ConnectionService::google(), hasID, u"contacts"));
    // This must come before the Google lookup: the built-in "contacts" would otherwise match
    // Google's service of the same id and appear to be an outside connection.
    for (const NativeConnector& builtin : builtins())
        if (builtin.id == id)
            return std::nullopt;
    if (const ConnectionService* s = firstWhere(ConnectionService::google(), hasID, id))
        return *s;
    return copy(firstWhere(ConnectionService::others(), hasID, id));
}

bool NativeConnector::matchesSearch(QStringView query, const std::optional<ConnectorPresentation>& presentation) const
{
    // A blank query keeps every entry.
    const QStringView trimmed = trimmedWhitespaceAndNewlines(query);
    if (trimmed.isEmpty())
        return true;
    // Once a presentation exists, the entry's own name no longer counts; only the presented name
    // and its aliases are searched.
    if (!presentation)
        return containsIgnoringCaseAndDiacritics(name, trimmed);
    if (containsIgnoringCaseAndDiacritics(presentation->name, trimmed))
        return true;
    if (presentation->aliases)
        for (const QString& alias : *presentation->aliases)
            if (containsIgnoringCaseAndDiacritics(alias, trimmed))
                return true;
    return false;
}

QString NativeConnectorCatalogCache::key(const QUrl& baseURL)
{
    return QStringLiteral("connector-catalog:v1:") + baseURL.toString();
}

ConnectorCatalog NativeConnectorCatalogCache::read(const QUrl& baseURL, const QSettings& defaults)
{
    const QVariant stored = defaults.value(key(baseURL));
    // A value of another type is treated like a missing one, so only bytes reach the decoder.
    if (!stored.isValid() || stored.typeId() != QMetaType::QByteArray)
        return {};
    try {
        // Data that no longer decodes gives an empty catalogue, which the next answer carrying a
        // catalogue replaces through save().
        return json::decode<ConnectorCatalog>(stored.toByteArray());
    } catch (const json::DecodeError&) {
        return {};
    }
}

void NativeConnectorCatalogCache::save(const ConnectorCatalog& catalog, const QUrl& baseURL, QSettings& defaults)
{
    defaults.setValue(key(baseURL), json::encodeBytes(catalog));
}

// The environment is part of the key, so one account id can have a separate count in each
// environment.
QString NativeLauncherCount::key(const QUuid& accountID, AppEnvironment environment)
{
    return QStringLiteral("launcher-count:") + environment.rawValue() + u':' + uuidUpper(accountID);
}

int NativeLauncherCount::maximum()
{
    return int(NativeConnector::connected().size() + NativeConnector::builtins().size());
}

int NativeLauncherCount::read(const std::optional<QUuid>& accountID, AppEnvironment environment,
                              const QSettings& defaults)
{
    if (!accountID)
        return fallback;
    bool ok = false;
    const int stored = defaults.value(key(*accountID, environment)).toInt(&ok);
    // A missing or non-numeric value leaves ok false and gives 12. The range is checked again on
    // reading because maximum() follows the current lists: a count saved when they were longer may
    // now be too large.
    return ok && stored >= 1 && stored <= maximum() ? stored : fallback;
}

void NativeLauncherCount::save(int count, const std::optional<QUuid>& accountID, AppEnvironment environment,
                               QSettings& defaults)
{
    // A refused count leaves the previously saved one in place.
    if (!accountID || count < 1 || count > maximum())
        return;
    defaults.setValue(key(*accountID, environment), count);
}

} // namespace tessary
