/*
 * Holds the built-in table of connectable services and derives their lists, names, paths and
 * states from it. google() and others() feed both all() and providers(), so a service added to
 * others() reaches both. An entry's provider is the key that finds its connection in
 * NativeConnectionSummary::providers(), and status() then turns that connection into the state of
 * the single service. The two on-device entries have no key in that map.
 */
#include "TessaryCore/connectors/ConnectionsModels.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace tessary {

namespace {

// The id doubles as the icon and, with hasCapability, as the capability: "gmail" serves as all
// three, while "link" gets no capability. Texts are read as Latin-1, so characters beyond ASCII in
// a UTF-8 source would come out garbled.
ConnectionService service(const char* id, const char* provider, const char* name, const char* description,
                          bool hasCapability)
{
    const QString text = QString::fromLatin1(id);
    return ConnectionService{text,
                             QString::fromLatin1(provider),
                             QString::fromLatin1(name),
                             QString::fromLatin1(description),
                             text,
                             hasCapability ? std::optional<QString>(text) : std::nullopt};
}

} // namespace

QString ConnectorPresentation::catalogID(QStringView serviceID, const std::optional<QString>& provider)
{
    // The id "contacts" is renamed only for these two providers; with no provider given it passes
    // through unchanged.
    if (serviceID == u"contacts") {
        const QString p = provider.value_or(QString());
        if (p == u"google" || p == u"contacts")
            return QStringLiteral("google-contacts");
    }
    if (serviceID == u"native-contacts")
        return QStringLiteral("iphone-contacts");
    if (serviceID == u"apple-health")
        return QStringLiteral("health");
    if (serviceID == u"link")
        return QStringLiteral("wallet");
    return serviceID.toString();
}

// The keys must equal the provider texts of the service table. The "contacts" entry is not the
// Google Contacts service, whose provider is "google". The map holds copies, so changing it leaves
// the summary as it was.
std::map<QString, ServiceConnection> NativeConnectionSummary::providers() const
{
    return {{QStringLiteral("google"), google},   {QStringLiteral("link"), link},
            {QStringLiteral("health"), health},   {QStringLiteral("contacts"), contacts},
            {QStringLiteral("granola"), granola}, {QStringLiteral("outlook"), outlook},
            {QStringLiteral("github"), github},   {QStringLiteral("notion"), notion},
            {QStringLiteral("linear"), linear},   {QStringLiteral("quickbooks"), quickbooks},
            {QStringLiteral("monday"), monday},   {QStringLiteral("todoist"), todoist},
            {QStringLiteral("natural"), natural}};
}

const std::vector<ConnectionService>& ConnectionService::google()
{
    // Built on the first call and kept for the rest of the program, so callers may hold references
    // to the entries.
    static const std::vector<ConnectionService> list{
        service("gmail", "google", "Gmail", "Email and messages", true),
        service("calendar", "google", "Google Calendar", "Events and availability", true),
        service("contacts", "google", "Google Contacts", "Your Google contacts", true),
        service("docs", "google", "Google Docs", "Documents", true),
        service("drive", "google", "Google Drive", "Files and documents", true),
        service("sheets", "google", "Google Sheets", "Spreadsheets", true),
        service("slides", "google", "Google Slides", "Presentations", true),
        service("tasks", "google", "Google Tasks", "Tasks and reminders", true),
    };
    return list;
}

const std::vector<ConnectionService>& ConnectionService::others()
{
    static const std::vector<ConnectionService> list{
        service("link", "link", "Link", "Wallet and financial insights", false),
        service("outlook", "outlook", "Outlook", "Mail, calendar and contacts", false),
        service("granola", "granola", "Granola", "Meeting notes and transcripts", false),
        service("github", "github", "GitHub", "Code and projects", false),
        service("notion", "notion", "Notion", "Notes and workspace content", false),
        service("linear", "linear", "Linear", "Issues and projects", false),
        service("quickbooks", "quickbooks", "QuickBooks", "Your accounting records", false),
        service("monday", "monday", "Monday", "Boards and tasks", false),
        service("todoist", "todoist", "Todoist", "Tasks and reminders", false),
        service("natural", "natural", "Natural", "Balances and payments", false),
    };
    return list;
}

const ConnectionService& ConnectionService::native()
{
    static const ConnectionService entry =
        service("native-contacts", "native-contacts", "Desktop Contacts", "Find people you know", false);
    return entry;
}

const ConnectionService& ConnectionService::health()
{
    static const ConnectionService entry =
        service("apple-health", "apple-health", "Desktop Health", "Health records and summaries", false);
    return entry;
}

std::vector<ConnectionService> ConnectionService::all()
{
    // Works on a copy, so sorting leaves the shared table in its own order.
    std::vector<ConnectionService> remote = google();
    remote.insert(remote.end(), others().begin(), others().end());
    QCollator collator{QLocale()};
    // Digits compare as numbers, so a name ending in 2 sorts before the same name ending in 10.
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // The stable sort keeps table order for names that compare equal.
    std::stable_sort(remote.begin(), remote.end(), [&collator](const ConnectionService& a, const ConnectionService& b) {
        return collator.compare(a.name, b.name) < 0;
    });
    // The on-device services are put in front only after sorting, so their names play no part in
    // the order.
    std::vector<ConnectionService> out{native(), health()};
    out.insert(out.end(), remote.begin(), remote.end());
    return out;
}

std::vector<QString> ConnectionService::providers()
{
    std::vector<QString> out;
    for (const ConnectionService& s : others())
        out.push_back(s.provider);
    // Added once by hand, because looping over google() would repeat the same provider for each of
    // its services.
    out.push_back(QStringLiteral("google"));
    return out;
}

// Goes by these two provider texts alone, so another on-device entry must be named here too.
bool ConnectionService::onDevice() const
{
    return provider == u"native-contacts" || provider == u"apple-health";
}

QString ConnectionService::connectionName() const
{
    return provider == u"google" ? QStringLiteral("Google") : name;
}

QString ConnectionService::path() const
{
    if (provider == u"link")
        return QStringLiteral("/link/connection");
    // Built from the provider, not the id: Gmail and Google Drive both give
    // "/api/v1/connections/google", so disconnecting one acts on the connection they share.
    return QStringLiteral("/api/v1/connections/") + provider;
}

QString ConnectionService::status(const std::optional<ServiceConnection>& connection) const
{
    static const QString unavailable = QStringLiteral("unavailable");
    // This test must come before the capability test, or an unavailable connection without
    // capabilities would read as "disconnected".
    if (!connection || connection->status == unavailable)
        return unavailable;
    // With status "connected" and capabilities holding only "gmail", Gmail reads "connected" and
    // Google Calendar "disconnected". A missing list counts as nothing granted, and a service
    // without the capability reads "disconnected" even when the connection says
    // "reconnect_required".
    if (capability) {
        const auto& granted = connection->capabilities;
        if (!granted || std::find(granted->begin(), granted->end(), *capability) == granted->end())
            return QStringLiteral("disconnected");
    }
    return connection->status;
}

// Covers the same fields as the defaulted operator==; a field hashed here but left out of the
// comparison would let equal services hash differently.
size_t qHash(const ConnectionService& service, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, service.id);
    seed = combine(seed, service.provider);
    seed = combine(seed, service.name);
    seed = combine(seed, service.description);
    seed = combine(seed, service.icon);
    // Hashed separately because an absent capability and an empty one give the same text below,
    // yet compare as different.
    seed = combine(seed, service.capability.has_value());
    return combine(seed, service.capability.value_or(QString()));
}

} // namespace tessary
