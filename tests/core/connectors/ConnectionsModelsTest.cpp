/*
 * Checks the fixed tables of services and launcher connectors and the way server data is laid over
 * them. Helpers build a valid summary or presentation, and the tests then spoil one field at a
 * time to see that decoding refuses the whole. Services and connectors are separate tables with
 * ids of their own, so several tests follow the mapping between them, for instance from the
 * connector wallet to the service link. The last test uses real QSettings in a temporary folder,
 * where bad stored values must fall back to a default.
 */
#include "TessaryCore/connectors/ConnectionsModels.h"
#include "TessaryCore/connectors/NativeConnector.h"

#include "tests/support/Decodes.h"
#include "tests/support/ScopedLocale.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tessary;

namespace {

// Looks through the Google list, the others and native(), and returns health for whatever is left.
// A misspelt id therefore shows up as a mismatch against health, not as a failed lookup.
const ConnectionService& service(QStringView id)
{
    for (const auto* list : {&ConnectionService::google(), &ConnectionService::others()})
        for (const ConnectionService& s : *list)
            if (s.id == id)
                return s;
    if (id == ConnectionService::native().id)
        return ConnectionService::native();
    return ConnectionService::health();
}

// Without a second argument capabilities stays unset, as when the server sends no list.
ServiceConnection connection(const char* status, std::optional<std::vector<QString>> capabilities = std::nullopt)
{
    ServiceConnection c = ServiceConnection::withStatus(QString::fromLatin1(status));
    c.capabilities = std::move(capabilities);
    return c;
}

// Builds a summary with thirteen connected providers. The object is kept open until the end, so
// extra must begin with a comma; omit leaves one provider out. Used together they replace an
// entry: omitting natural and adding it again as null gives a null in place of the real one.
QByteArray summaryJSON(const char* extra = "", const char* omit = "")
{
    QByteArray text =
        R"({"launcher_order":["gmail"],"connector_statuses":{"gmail":"connected"},"launcher_connector_ids":[])";
    for (const char* provider : {"google", "link", "health", "contacts", "granola", "outlook", "github", "notion",
                                 "linear", "quickbooks", "monday", "todoist", "natural"})
        if (QByteArray(provider) != omit)
            text += QByteArray(R"(,")") + provider + R"(":{"status":"connected"})";
    return text + extra + "}";
}

// The tests below replace exact pieces of this text, so its spacing and values matter. Light has a
// launch tint and dark has none, and the empty background occurs only in dark.
const char* presentationJSON =
    R"({"id":"gmail","name":"Mail","aliases":["inbox"],"symbol":{"kind":"image","scale":2,"light_url":"/l.png",)"
    R"("dark_url":"/d.png"},"light":{"background":["#ffffff"],"foreground":"#000000","launch_tint":"#ff0000"},)"
    R"("dark":{"background":[],"foreground":"#ffffff"}})";

} // namespace

// A service with a capability is connected only if the connection is and its list names that
// capability exactly: drive with a list of gmail, with Drive or with no list reads as
// disconnected. Other statuses pass through untouched, even an unfamiliar one such as
// paused_by_admin, and no connection at all reads as unavailable.
TEST(ConnectionService, StatusFollowsConnectionAndGrantedCapability)
{
    const struct {
        const char* service;
        std::optional<ServiceConnection> connection;
        const char* status;
    } cases[] = {
        {"drive", std::nullopt, "unavailable"},
        {"link", std::nullopt, "unavailable"},
        {"drive", connection("unavailable", std::vector<QString>{"drive"}), "unavailable"},
        {"drive", connection("connected", std::vector<QString>{"gmail", "drive"}), "connected"},
        {"drive", connection("connected", std::vector<QString>{"gmail"}), "disconnected"},
        {"drive", connection("connected"), "disconnected"},
        {"drive", connection("connected", std::vector<QString>{"Drive"}), "disconnected"},
        {"gmail", connection("reconnect_required", std::vector<QString>{"gmail"}), "reconnect_required"},
        {"link", connection("reconnect_required"), "reconnect_required"},
        {"link", connection("Unavailable"), "Unavailable"},
        {"notion", connection("paused_by_admin"), "paused_by_admin"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(service(QString::fromLatin1(c.service)).status(c.connection), QString::fromLatin1(c.status))
            << c.service << " " << c.status;
}

// A capital, a trailing blank or a hyphen for the underscore is enough to miss. A word that misses
// is neither connected nor in need of reconnection.
TEST(ServiceConnection, OnlyTheExactWordsReadAsConnectedOrAsNeedingReconnection)
{
    const struct {
        const char* status;
        bool connected;
        bool reconnect;
    } cases[] = {{"connected", true, false},           {"reconnect_required", false, true},
                 {"disconnected", false, false},       {"unavailable", false, false},
                 {"Connected", false, false},          {"connected ", false, false},
                 {"reconnect-required", false, false}, {"", false, false}};
    for (const auto& c : cases) {
        const ServiceConnection connection = ServiceConnection::withStatus(QString::fromLatin1(c.status));
        EXPECT_EQ(connection.isConnected(), c.connected) << c.status;
        EXPECT_EQ(connection.needsReconnect(), c.reconnect) << c.status;
        EXPECT_EQ(isConnected(connection.status), c.connected) << c.status;
    }
}

TEST(ConnectionService, TablesPathsNamesAndOrders)
{
    EXPECT_EQ(ConnectionService::google().size(), 8u);
    EXPECT_EQ(ConnectionService::others().size(), 10u);
    // Google services share one connection, so the path of gmail and the connection name of sheets
    // are those of Google. Link has a path outside /api/v1/connections.
    EXPECT_EQ(service(u"gmail").path(), QStringLiteral("/api/v1/connections/google"));
    EXPECT_EQ(service(u"link").path(), QStringLiteral("/link/connection"));
    EXPECT_EQ(service(u"notion").path(), QStringLiteral("/api/v1/connections/notion"));
    EXPECT_EQ(ConnectionService::health().path(), QStringLiteral("/api/v1/connections/apple-health"));
    EXPECT_EQ(service(u"sheets").connectionName(), QStringLiteral("Google"));
    EXPECT_EQ(service(u"outlook").connectionName(), QStringLiteral("Outlook"));
    // The two on-device services are apart from contacts, which is the Google one.
    EXPECT_TRUE(ConnectionService::native().onDevice());
    EXPECT_TRUE(ConnectionService::health().onDevice());
    EXPECT_FALSE(service(u"contacts").onDevice());

    // Ten providers from others() and then google once, although eight services share it: eleven
    // in all.
    std::vector<QString> providers;
    for (const char* p : {"link", "outlook", "granola", "github", "notion", "linear", "quickbooks", "monday", "todoist",
                          "natural", "google"})
        providers.push_back(QString::fromLatin1(p));
    EXPECT_EQ(ConnectionService::providers(), providers);

    const QStringList expected{"Desktop Contacts", "Desktop Health", "GitHub",       "Gmail",         "Google Calendar",
                               "Google Contacts",  "Google Docs",    "Google Drive", "Google Sheets", "Google Slides",
                               "Google Tasks",     "Granola",        "Linear",       "Link",          "Monday",
                               "Natural",          "Notion",         "Outlook",      "QuickBooks",    "Todoist"};
    // The order must not follow the system's locale, so it is checked under three of them. The
    // pinned object lasts for one turn of the loop.
    for (const char* locale : {"en_US", "de_DE", "ja_JP"}) {
        test::ScopedLocale pinned(locale);
        QStringList names;
        for (const ConnectionService& s : ConnectionService::all())
            names.append(s.name);
        EXPECT_EQ(names, expected) << locale;
    }

    ConnectionService changed = service(u"gmail");
    EXPECT_EQ(changed, service(u"gmail"));
    EXPECT_EQ(qHash(changed), qHash(service(u"gmail")));
    // Equality looks at more than the id: clearing the capability alone makes the copy differ.
    changed.capability.reset();
    EXPECT_NE(changed, service(u"gmail"));
}

TEST(NativeConnectionSummary, DecodesStrictlyAndListsThirteenProviders)
{
    const auto summary = json::decode<NativeConnectionSummary>(summaryJSON());
    EXPECT_FALSE(summary.capabilities);
    EXPECT_FALSE(summary.connector_catalog);
    const auto providers = summary.providers();
    // The count matches the provider keys in the JSON; the names native-contacts and apple-health
    // are not added to them.
    EXPECT_EQ(providers.size(), 13u);
    EXPECT_FALSE(providers.count(QStringLiteral("native-contacts")));
    EXPECT_FALSE(providers.count(QStringLiteral("apple-health")));
    EXPECT_EQ(providers.at(QStringLiteral("natural")).status, QStringLiteral("connected"));

    // The joined bytes are a temporary that lives until the whole expression ends, long enough for
    // summaryJSON() to copy them through the pointer.
    const auto full = json::decode<NativeConnectionSummary>(summaryJSON(
        (QByteArray(R"(,"capabilities":{"sms":true},"connector_catalog":{"gmail":)") + presentationJSON + "}")
            .constData()));
    EXPECT_EQ(full.capabilities->at(QStringLiteral("sms")), true);
    EXPECT_EQ(full.connector_catalog->at(QStringLiteral("gmail")).name, QStringLiteral("Mail"));

    using test::decodes;
    // A missing provider and a null one both refuse the summary. So does a wrong type inside an
    // optional part: such a part may be absent but not malformed.
    EXPECT_FALSE(decodes<NativeConnectionSummary>(summaryJSON("", "natural")));
    EXPECT_FALSE(decodes<NativeConnectionSummary>(summaryJSON(R"(,"natural":null)", "natural")));
    EXPECT_FALSE(decodes<NativeConnectionSummary>(summaryJSON(R"(,"capabilities":{"sms":"yes"})")));
    EXPECT_FALSE(decodes<NativeConnectionSummary>(summaryJSON(R"(,"connector_catalog":{"gmail":{"id":"gmail"}})")));

    // Status alone is enough, and the unknown key x is ignored.
    const auto onlyStatus = json::decode<ServiceConnection>(QByteArray(R"({"status":"connected","x":[1]})"));
    EXPECT_FALSE(onlyStatus.email || onlyStatus.account || onlyStatus.capabilities || onlyStatus.proposed_address
                 || onlyStatus.financial_insights_available || onlyStatus.financial_actions
                 || onlyStatus.payment_access);
    // Null counts as absent for an optional field; the list below shows that it does not for
    // status.
    EXPECT_TRUE(
        decodes<ServiceConnection>(R"({"status":"x","email":null,"payment_access":false,"financial_actions":[]})"));
    for (const char* bad :
         {R"({})", R"({"status":null})", R"({"status":1})", R"({"status":"x","capabilities":"drive"})",
          R"({"status":"x","capabilities":[1]})", R"({"status":"x","payment_access":"true"})"})
        EXPECT_FALSE(decodes<ServiceConnection>(bad)) << bad;
}

TEST(ConnectorPresentation, CodingAndCatalogueIDs)
{
    const auto presentation = json::decode<ConnectorPresentation>(QByteArray(presentationJSON));
    EXPECT_EQ(presentation.symbol.scale, 2.0);
    // Comparing the two encodings would miss a field that encoding drops, since it would be gone
    // from both. The tint is therefore checked on its own.
    const auto again = json::decode<ConnectorPresentation>(json::encodeBytes(presentation));
    EXPECT_EQ(json::encode(again), json::encode(presentation));
    EXPECT_EQ(again.light.launch_tint, QStringLiteral("#ff0000"));
    EXPECT_FALSE(again.dark.launch_tint);
    EXPECT_TRUE(again.dark.background.empty());

    QByteArray bare(presentationJSON);
    // An explicit null decodes like a missing key, and encoding then leaves the key out instead of
    // writing null.
    bare.replace(R"("aliases":["inbox"],)", R"("aliases":null,)");
    const auto withoutAliases = json::decode<ConnectorPresentation>(bare);
    EXPECT_FALSE(withoutAliases.aliases);
    EXPECT_FALSE(json::encode(withoutAliases).toObject().contains(QStringLiteral("aliases")));
    EXPECT_FALSE(json::encode(withoutAliases)
                     .toObject()[QStringLiteral("dark")]
                     .toObject()
                     .contains(QStringLiteral("launch_tint")));

    // Every pair spoils one value. If a piece were not found, replace() would change nothing, the
    // text would decode and the check would fail, so a stale pair does not pass unnoticed.
    for (const auto& [from, to] :
         std::vector<std::pair<QByteArray, QByteArray>>{{R"("aliases":["inbox"])", R"("aliases":"inbox")"},
                                                        {R"("scale":2)", R"("scale":"2")"},
                                                        {R"("dark_url":"/d.png")", R"("dark_url":null)"},
                                                        {R"("foreground":"#000000")", R"("foreground":0)"},
                                                        {R"("background":[])", R"("background":null)"}}) {
        QByteArray broken(presentationJSON);
        broken.replace(from, to);
        EXPECT_FALSE(test::decodes<ConnectorPresentation>(broken.constData())) << to.constData();
    }

    // In these rows contacts is the id whose result depends on the provider: google and contacts
    // lead to google-contacts, while outlook or none leaves it as it is. native-contacts,
    // apple-health and link are renamed; wallet and gmail stay.
    const struct {
        const char* id;
        std::optional<QString> provider;
        const char* catalog;
    } ids[] = {{"contacts", QStringLiteral("google"), "google-contacts"},
               {"contacts", QStringLiteral("contacts"), "google-contacts"},
               {"contacts", std::nullopt, "contacts"},
               {"contacts", QStringLiteral("outlook"), "contacts"},
               {"native-contacts", QStringLiteral("anything"), "iphone-contacts"},
               {"apple-health", std::nullopt, "health"},
               {"link", QStringLiteral("link"), "wallet"},
               {"wallet", std::nullopt, "wallet"},
               {"gmail", QStringLiteral("google"), "gmail"}};
    for (const auto& c : ids)
        EXPECT_EQ(ConnectorPresentation::catalogID(QString::fromLatin1(c.id), c.provider),
                  QString::fromLatin1(c.catalog))
            << c.id;
}

TEST(NativeConnector, ConnectedEntriesLookupAndServices)
{
    const auto connected = NativeConnector::connected();
    // Asserted, because the loop below indexes a list of exactly twenty ids.
    ASSERT_EQ(connected.size(), 20u);
    const char* order[] = {"gmail",   "calendar", "docs",   "drive",  "sheets",          "slides",         "tasks",
                           "outlook", "granola",  "github", "notion", "linear",          "quickbooks",     "monday",
                           "todoist", "natural",  "wallet", "health", "iphone-contacts", "google-contacts"};
    for (size_t i = 0; i < connected.size(); ++i)
        EXPECT_EQ(connected[i].id, QString::fromLatin1(order[i]));
    // The connector wallet carries the name Link. Looking up link further down finds nothing, as
    // that is the service's id.
    EXPECT_EQ(connected[16], (NativeConnector{"wallet", "Link", "wallet.bifold"}));
    EXPECT_EQ(connected[0].symbol, QStringLiteral("app"));

    // The connector contacts is an entry without a service; the Google service contacts belongs to
    // google-contacts.
    const auto contacts = NativeConnector::find(u"contacts");
    ASSERT_TRUE(contacts);
    EXPECT_EQ(*contacts, (NativeConnector{"contacts", "Contacts", "person.crop.rectangle"}));
    EXPECT_FALSE(contacts->service());
    EXPECT_EQ(NativeConnector::find(u"google-contacts")->service(), service(u"contacts"));
    EXPECT_EQ(NativeConnector::find(u"calendar")->name, QStringLiteral("Google Calendar"));
    EXPECT_FALSE(NativeConnector::find(u"link"));
    EXPECT_FALSE(NativeConnector::find(u"money"));
    // money is not in the table, yet a connector built with that id still leads to the same
    // service as wallet.
    EXPECT_EQ((NativeConnector{"money", "", ""}).service(), service(u"link"));
    EXPECT_EQ(NativeConnector::find(u"wallet")->service(), service(u"link"));
    EXPECT_EQ(NativeConnector::find(u"health")->service(), ConnectionService::health());
    EXPECT_EQ(NativeConnector::find(u"iphone-contacts")->service(), ConnectionService::native());
    EXPECT_EQ(NativeConnector::find(u"notion")->service(), service(u"notion"));
    // Here the lookup must succeed, as its result is dereferenced; what scheduled lacks is a
    // service.
    EXPECT_FALSE(NativeConnector::find(u"scheduled")->service());
    EXPECT_FALSE((NativeConnector{"unknown", "", ""}).service());
}

TEST(NativeConnector, LauncherIDsAndSearch)
{
    const auto ids = [](std::initializer_list<const char*> list) {
        std::vector<QString> out;
        for (const char* id : list)
            out.push_back(QString::fromLatin1(id));
        return out;
    };
    std::vector<QString> builtins;
    for (const NativeConnector& c : NativeConnector::builtins())
        builtins.push_back(c.id);
    EXPECT_EQ(NativeConnector::launcherIDs({}), builtins);
    // money becomes wallet and takes first place, the later wallet and the second gmail are
    // dropped as repeats, and invites is added at the end because it was missing. In the next
    // check it is present and keeps its place.
    EXPECT_EQ(NativeConnector::launcherIDs(ids({"money", "gmail", "wallet", "gmail"})),
              ids({"wallet", "gmail", "invites"}));
    EXPECT_EQ(NativeConnector::launcherIDs(ids({"invites", "gmail"})), ids({"invites", "gmail"}));
    // unifiedIDs() does the renaming and drops repeats but adds nothing, and it keeps the
    // unfamiliar id a.
    EXPECT_EQ(NativeConnector::unifiedIDs(ids({"a", "money", "a", "wallet"})), ids({"a", "wallet"}));

    const NativeConnector gmail = *NativeConnector::find(u"gmail");
    auto mail = json::decode<ConnectorPresentation>(QByteArray(presentationJSON));
    // A query of blanks matches. Otherwise blanks at the ends and differences of case are ignored.
    EXPECT_TRUE(gmail.matchesSearch(u"   "));
    EXPECT_TRUE(gmail.matchesSearch(u" gMail\n"));
    EXPECT_TRUE(gmail.matchesSearch(u"INBOX", mail));
    mail.aliases.reset();
    EXPECT_FALSE(gmail.matchesSearch(u"gmail", mail)) << "the id and own name are not searched with a presentation";
    EXPECT_TRUE(gmail.matchesSearch(u"mai", mail));
    // The name has its accented letter as one character. The search finds it without the accent,
    // and also when written as E plus a combining accent and followed by the start of the next
    // word.
    const NativeConnector accented{"x", QStringLiteral("Caf\u00E9 Notes"), "app"};
    EXPECT_TRUE(accented.matchesSearch(u"cafe"));
    EXPECT_TRUE(accented.matchesSearch(u"CAFE\u0301 n"));
}

TEST(NativeConnectorCaches, CatalogueAndLauncherCountLiveInSettings)
{
    // Declared before the settings so that it is destroyed after them, with the folder still in
    // place when they write.
    QTemporaryDir folder;
    QSettings defaults(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    const QUrl production(QStringLiteral("https://api.tessary.app"));
    const QUrl local(QStringLiteral("http://127.0.0.1:8000"));

    EXPECT_TRUE(NativeConnectorCatalogCache::read(production, defaults).empty());
    ConnectorCatalog catalog{
        {QStringLiteral("gmail"), json::decode<ConnectorPresentation>(QByteArray(presentationJSON))}};
    NativeConnectorCatalogCache::save(catalog, production, defaults);
    // Entries are kept per backend, so the local one sees nothing of what was saved for
    // production.
    EXPECT_TRUE(NativeConnectorCatalogCache::read(local, defaults).empty());
    // Writes the entry to the file before a second QSettings opens it.
    defaults.sync();
    QSettings reopened(folder.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    const auto read = NativeConnectorCatalogCache::read(production, reopened);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read.at(QStringLiteral("gmail")).aliases, std::vector<QString>{QStringLiteral("inbox")});
    // An entry that does not decode reads as an empty catalogue and stays in the settings as it
    // was.
    reopened.setValue(NativeConnectorCatalogCache::key(production), QByteArray(R"({"gmail":{"id":1}})"));
    EXPECT_TRUE(NativeConnectorCatalogCache::read(production, reopened).empty());
    EXPECT_EQ(reopened.value(NativeConnectorCatalogCache::key(production)).toByteArray(),
              QByteArray(R"({"gmail":{"id":1}})"))
        << "nothing is repaired";
    reopened.setValue(NativeConnectorCatalogCache::key(production), 42);
    EXPECT_TRUE(NativeConnectorCatalogCache::read(production, reopened).empty());

    const QUuid account = QUuid::fromString(QStringLiteral("1b4e28ba-2fa1-11d2-883f-0016d3cca427"));
    // There is one count per environment and account, with the account id in capitals and without
    // braces.
    const QString key = NativeLauncherCount::key(account, AppEnvironment::production);
    EXPECT_EQ(key, QStringLiteral("launcher-count:production:1B4E28BA-2FA1-11D2-883F-0016D3CCA427"));
    EXPECT_EQ(NativeLauncherCount::maximum(), 33);
    // 12 is the default, given without an account and before anything is saved.
    EXPECT_EQ(NativeLauncherCount::read(std::nullopt, AppEnvironment::production, reopened), 12);
    EXPECT_EQ(NativeLauncherCount::read(account, AppEnvironment::production, reopened), 12);
    NativeLauncherCount::save(5, account, AppEnvironment::production, reopened);
    EXPECT_EQ(NativeLauncherCount::read(account, AppEnvironment::production, reopened), 5);
    EXPECT_EQ(NativeLauncherCount::read(account, AppEnvironment::staging, reopened), 12);
    // Bad values are stopped twice. save() ignores them, so the 5 from before stays; written past
    // save(), they read as 12. 34 is one above maximum().
    for (const int bad : {0, -3, 34}) {
        NativeLauncherCount::save(bad, account, AppEnvironment::production, reopened);
        EXPECT_EQ(NativeLauncherCount::read(account, AppEnvironment::production, reopened), 5) << bad;
        reopened.setValue(key, bad);
        EXPECT_EQ(NativeLauncherCount::read(account, AppEnvironment::production, reopened), 12) << bad;
        // Puts a good count back, so that the next round can tell an ignored save from the
        // default.
        reopened.setValue(key, 5);
    }
    reopened.setValue(key, QStringLiteral("many"));
    EXPECT_EQ(NativeLauncherCount::read(account, AppEnvironment::production, reopened), 12);
    // Without an account nothing is stored: the two keys are still the catalogue and the one
    // launcher count.
    NativeLauncherCount::save(33, std::nullopt, AppEnvironment::production, reopened);
    EXPECT_EQ(reopened.allKeys().size(), 2);
}
