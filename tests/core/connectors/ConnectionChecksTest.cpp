/*
 * Checks the guards that a connector sign-in passes through: the address to launch, the callback
 * that returns from it, artwork addresses, diagnostic lines, custom MCP records and links to a
 * custom server's screen. The address tests are tables of near misses, with the expected outcome
 * in the row. ConnectionDiagnostics takes its line sink and bundle through static setters, so what
 * one test sets would reach the next; its test runs in a fixture that sets and clears both.
 */
#include "TessaryCore/analytics/Analytics.h"
#include "TessaryCore/connectors/ConnectionDiagnostics.h"
#include "TessaryCore/connectors/ConnectionLaunchURL.h"
#include "TessaryCore/connectors/CustomMCPLaunchLink.h"
#include "TessaryCore/connectors/CustomMCPModels.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace tessary {
namespace {

const QUrl base(QStringLiteral("https://api.tessary.app"));

// The provider picks the path: custom-mcp and link have their own, google goes to the native
// launch path. Exchanging provider and path refuses the address, while a query may follow. Link
// takes addresses below /link/connect/, but not that path alone.
TEST(ConnectionLaunchURL, OnlyHttpsOnTheAPIOriginWithTheProvidersPath)
{
    // The rows with dot segments start like a link address, yet
    // /link/connect/../../api/v1/custom-mcp/launch resolves to /api/v1/custom-mcp/launch. Writing
    // the dots as %2e%2e is refused too.
    const struct {
        const char* url;
        const char* provider;
        bool valid;
    } cases[] = {
        {"https://api.tessary.app/api/v1/connections/native/launch?attempt=1", "google", true},
        {"https://api.tessary.app/api/v1/custom-mcp/launch?connection_id=x", "custom-mcp", true},
        {"https://api.tessary.app/link/connect/abc", "link", true},
        {"https://api.tessary.app/link/connect", "link", false},
        {"https://api.tessary.app/link/connect/../../api/v1/custom-mcp/launch", "link", false},
        {"https://api.tessary.app/link/connect/%2e%2e/x", "link", false},
        {"http://api.tessary.app/api/v1/connections/native/launch", "google", false},
        {"HTTPS://api.tessary.app/api/v1/connections/native/launch", "google", false},
        {"https://user@api.tessary.app/api/v1/connections/native/launch", "google", false},
        {"https://@api.tessary.app/api/v1/connections/native/launch", "google", false},
        {"https://u:p@api.tessary.app/api/v1/connections/native/launch", "google", false},
        {"https://evil.test/api/v1/connections/native/launch", "google", false},
        {"https://api.tessary.app:8443/api/v1/connections/native/launch", "google", false},
        {"https://api.tessary.app/api/v1/custom-mcp/launch", "google", false},
        {"https://api.tessary.app/api/v1/connections/native/launch", "custom-mcp", false},
        {"https://api.tessary.app/api/v1/custom-mcp/launch/", "custom-mcp", false},
        {"https://api.tessary.app/api/v1/connections/native/launch/", "notion", false},
        {"not a url", "google", false},
    };
    for (const auto& c : cases) {
        // The address goes in as text, since a QUrl would already have lower-cased HTTPS and
        // hidden what that row is about.
        EXPECT_EQ(ConnectionLaunchURL::isValid(QString::fromLatin1(c.url), base, QString::fromLatin1(c.provider)),
                  c.valid)
            << c.url << " for " << c.provider;
    }
    // The base decides the scheme too: an http backend accepts no launch address at all.
    EXPECT_FALSE(ConnectionLaunchURL::isValid(QStringLiteral("http://127.0.0.1:8000/api/v1/connections/native/launch"),
                                              QUrl(QStringLiteral("http://127.0.0.1:8000")), QStringLiteral("google")));
    // A port is fine when the base has the same one; 8443 is refused in the table because that
    // base names no port.
    EXPECT_TRUE(ConnectionLaunchURL::isValid(QStringLiteral("https://127.0.0.1:8443/api/v1/connections/native/launch"),
                                             QUrl(QStringLiteral("https://127.0.0.1:8443")), QStringLiteral("google")));
}

// Provider and status must each occur once, in either order, and the provider must be the one
// whose sign-in is running. A repeated item is refused even if both copies say the same.
TEST(ConnectionCallback, StatusOnlyForAWellFormedCallbackOfThisSignIn)
{
    // Compared as an id and not as text: the accepted custom-mcp row writes it in capitals.
    const QUuid server = QUuid::fromString(QStringLiteral("{6b1f7a52-98c4-4c5e-9a35-0d2f4a8e11aa}"));
    const struct {
        const char* url;
        const char* provider;
        // Whether a server id is expected. It works both ways: a missing or different connection
        // is refused when one is expected, and a correct one is refused when none is.
        bool withServer;
        const char* status; // nullptr: refused
    } cases[] = {
        {"tessaryhq://connections?provider=google&status=connected", "google", false, "connected"},
        {"tessaryhq://connections?status=canceled&provider=notion", "notion", false, "canceled"},
        {"tessaryhq://connections?provider=google&status=failed", "google", false, "failed"},
        {"tessaryhq://connections?provider=notion&status=connected", "google", false, nullptr},
        {"tessaryhq://connections?provider=google&status=unknown", "google", false, nullptr},
        {"tessaryhq://connections?provider=google&status=connected&status=connected", "google", false, nullptr},
        {"tessaryhq://connections?provider=google&provider=google&status=connected", "google", false, nullptr},
        {"tessaryhq://connections?provider=google", "google", false, nullptr},
        {"tessaryhq://connections/?provider=google&status=connected", "google", false, nullptr},
        {"tessaryhq://connections:1?provider=google&status=connected", "google", false, nullptr},
        {"tessaryhq://me@connections?provider=google&status=connected", "google", false, nullptr},
        {"tessaryhq://chat?provider=google&status=connected", "google", false, nullptr},
        {"https://connections?provider=google&status=connected", "google", false, nullptr},
        {"tessaryhq://connections?provider=custom-mcp&status=connected&connection=6B1F7A52-98C4-4C5E-9A35-0D2F4A8E11AA",
         "custom-mcp", true, "connected"},
        {"tessaryhq://connections?provider=custom-mcp&status=connected", "custom-mcp", true, nullptr},
        {"tessaryhq://connections?provider=custom-mcp&status=connected&connection=6b1f7a52-98c4-4c5e-9a35-0d2f4a8e11aa",
         "custom-mcp", false, nullptr},
        {"tessaryhq://connections?provider=custom-mcp&status=connected&connection=00000000-98c4-4c5e-9a35-0d2f4a8e11aa",
         "custom-mcp", true, nullptr},
        {"tessaryhq://connections?provider=custom-mcp&status=connected&connection=nope", "custom-mcp", true, nullptr},
    };
    for (const auto& c : cases) {
        const auto status = ConnectionCallback::parse(QUrl(QString::fromLatin1(c.url)), QString::fromLatin1(c.provider),
                                                      c.withServer ? std::optional<QUuid>(server) : std::nullopt);
        if (c.status)
            EXPECT_EQ(status, QString::fromLatin1(c.status)) << c.url;
        else
            EXPECT_FALSE(status) << c.url;
    }
}

// The result takes scheme, host and port from the backend but not its path, so /base does not
// appear.
TEST(ConnectorArtwork, StaysInTheArtworkFolderOfTheBackend)
{
    const QUrl backend(QStringLiteral("https://api.tessary.app:8443/base"));
    EXPECT_EQ(ConnectorArtwork::url(QStringLiteral("/api/v1/connections/artwork/gmail.png"), backend),
              QUrl(QStringLiteral("https://api.tessary.app:8443/api/v1/connections/artwork/gmail.png")));
    // A subfolder and an encoded space are allowed. Decoding the path fully lets the test compare
    // the real file name, with its blank.
    EXPECT_EQ(ConnectorArtwork::url(QStringLiteral("/api/v1/connections/artwork/dark/notion%20mark.svg"), backend)
                  ->path(QUrl::FullyDecoded),
              QStringLiteral("/api/v1/connections/artwork/dark/notion mark.svg"));
    // Encoding must not hide a character that changes the meaning of the path: %3F, %23 and %5C
    // stand for ?, # and the backslash. %252e decodes to %2e, which a second decoding would turn
    // into a dot. The folder by itself, a doubled slash and an address that brings its own host
    // are refused as well.
    for (const char* hostile : {
             "/api/v1/connections/artwork/../../v1/session",
             "/api/v1/connections/artwork/%2e%2e/%2E%2E/v1/session",
             "/api/v1/connections/artwork/.%2e/x",
             "/api/v1/connections/artwork/%252e%252e/x",
             "/api/v1/connections/artwork/a.png?x=1",
             "/api/v1/connections/artwork/a.png#frag",
             "/api/v1/connections/artwork/a%3Fb.png",
             "/api/v1/connections/artwork/a%23b.png",
             "/api/v1/connections/artwork/..%5Cx",
             "/api/v1/connections/artwork/",
             "/api/v1/connections/artwork//evil.test/a.png",
             "https://evil.test/api/v1/connections/artwork/a.png",
             "//evil.test/api/v1/connections/artwork/a.png",
             "/api/v1/connections/artworks/a.png",
             "api/v1/connections/artwork/a.png",
             "/api/v1/connections/artwork/a b[.png",
         }) {
        EXPECT_FALSE(ConnectorArtwork::url(QString::fromLatin1(hostile), backend)) << hostile;
    }
}

// Collects the lines that ConnectionDiagnostics writes, in order, so that the test can index them.
class Diagnostics : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sink captures this fixture, so TearDown has to take it out before the fixture is
        // gone; otherwise a later log call would write into a dead list.
        ConnectionDiagnostics::setLineSink([this](const QString& line) { lines << line; });
        // The build is a number here and not text, which the last check of the test relies on.
        ConnectionDiagnostics::setBundle(
            AppBundle{QVariantMap{{"CFBundleShortVersionString", "2.1"}, {"CFBundleVersion", 7}}});
    }
    void TearDown() override
    {
        ConnectionDiagnostics::setLineSink({});
        ConnectionDiagnostics::setBundle(std::nullopt);
    }
    QStringList lines;
};

// A line needs an attempt id: the first call has none and leaves no trace.
TEST_F(Diagnostics, LinesAndPropertiesOnlyWithAnAttempt)
{
    const QUuid attempt = QUuid::fromString(QStringLiteral("{ABCDEF01-2345-6789-ABCD-EF0123456789}"));
    ConnectionDiagnostics::log(QStringLiteral("authorize_requested"), std::nullopt);
    EXPECT_TRUE(lines.isEmpty());
    ConnectionDiagnostics::log(QStringLiteral("status_refresh_completed"), attempt,
                               QStringLiteral("reconnect_required"));
    // made_up and weird are not known words, and both come out as unknown instead of being copied
    // into the line.
    ConnectionDiagnostics::log(QStringLiteral("made_up"), attempt, QStringLiteral("weird"), -5);
    // Two lines from three calls. Asserted, because the next checks index the list.
    ASSERT_EQ(lines.size(), 2) << "written while analytics is not configured";
    // The id is written in lower case without braces, and the duration left out of the call
    // appears as 0.
    EXPECT_EQ(lines[0], QStringLiteral("[LinkOAuth] event=status_refresh_completed attempt_id=abcdef01-2345-6789-abcd-"
                                       "ef0123456789 status=reconnect_required elapsed_ms=0"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("[LinkOAuth] event=unknown "))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral(" status=unknown "))) << lines[1].toStdString();

    // The properties have no gaps either: a missing status becomes unknown, and the duration -3 is
    // raised to 0.
    const auto props =
        ConnectionDiagnostics::analyticsProperties(QStringLiteral("browser_started"), attempt, std::nullopt, -3);
    EXPECT_EQ(props.at(AnalyticsPropertyKey::stage).stringValue(), QStringLiteral("browser_started"));
    EXPECT_EQ(props.at(AnalyticsPropertyKey::status).stringValue(), QStringLiteral("unknown"));
    EXPECT_EQ(props.at(AnalyticsPropertyKey::attemptID).stringValue(),
              QStringLiteral("abcdef01-2345-6789-abcd-ef0123456789"));
    EXPECT_EQ(props.at(AnalyticsPropertyKey::elapsedMS).jsonValue(), AnalyticsValue::fromInt(0).jsonValue());
    EXPECT_EQ(props.at(AnalyticsPropertyKey::appVersion).stringValue(), QStringLiteral("2.1"));
    EXPECT_EQ(props.at(AnalyticsPropertyKey::appBuild).stringValue(), QStringLiteral("unknown"))
        << "a number is no text";
}

// The first record has its required fields and none of the optional ones, so sign-in must be
// offered for the status pending without a tool list or an authorization address.
TEST(CustomMCPRecords, DecodingLabelsAndHostLines)
{
    const auto record = json::decode<CustomMCPConnection>(QByteArray(
        R"({"id":"6B1F7A52-98C4-4C5E-9A35-0D2F4A8E11AA","name":"Docs","url":"https://mcp.example.com/mcp","status":"pending"})"));
    EXPECT_FALSE(record.tools || record.oauth_available || record.authorization_url);
    EXPECT_TRUE(record.offersSignIn());
    // The id arrives in capitals but goes into paths in lower case.
    EXPECT_EQ(customMCPPathID(record.id), QStringLiteral("6b1f7a52-98c4-4c5e-9a35-0d2f4a8e11aa"));
    EXPECT_EQ(record.hostLine(), QStringLiteral("mcp.example.com"));
    // Status is required: leaving it out throws rather than giving a record with an empty status.
    EXPECT_THROW(json::decode<CustomMCPConnection>(
                     QByteArray(R"({"id":"6B1F7A52-98C4-4C5E-9A35-0D2F4A8E11AA","name":"a","url":"b"})")),
                 json::DecodeError);

    CustomMCPConnection named = record;
    named.name = QStringLiteral("mcp.example.com");
    EXPECT_FALSE(named.hostLine()) << "the host says nothing more than the name";
    // With no host to take from the text, the line falls back to the whole text.
    named.url = QStringLiteral("not an address");
    EXPECT_EQ(named.hostLine(), QStringLiteral("not an address"));

    // Underscores become blanks and each word gets one capital, with the rest lowered: SEARCH_docs
    // turns into Search Docs.
    EXPECT_EQ(CustomMCPTool{QStringLiteral("list_open_issues")}.label(), QStringLiteral("List Open Issues"));
    EXPECT_EQ(CustomMCPTool{QStringLiteral("SEARCH_docs")}.label(), QStringLiteral("Search Docs"));
    // A title wins over the name and is shown untouched, underscore included. The extra
    // parentheses keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ((CustomMCPTool{QStringLiteral("x"), QStringLiteral("my_Title")}.label()), QStringLiteral("my_Title"));

    const auto list = json::decode<CustomMCPConnections>(QByteArray(R"({"available":false,"connections":[]})"));
    EXPECT_FALSE(list.available);
    // A null name is sent as an empty string and not left out. The url is given first, but the
    // keys come out sorted, so name is written before it.
    EXPECT_EQ(json::encodeBytes(CustomMCPCreateBody{QStringLiteral("https://x"), QString()}),
              QByteArray(R"({"name":"","url":"https://x"})"));
}

} // namespace
} // namespace tessary

namespace tessary {
namespace {

// Two kinds of address lead to the same screen. The API host with connection_id asks for sign-in,
// the web host with connection does not, and neither accepts the other's path or parameter name.
// An extra item such as x=1 is allowed; a repeated connection_id or a fragment is not.
TEST(CustomMCPLaunchLink, LaunchAndWebLinksOpenTheServersScreen)
{
    const QString id = QStringLiteral("6b1f7a52-98c4-4c5e-9a35-0d2f4a8e11aa");
    const struct {
        const char* url;
        AppEnvironment environment;
        std::optional<bool> signIn; // none: refused
    } cases[] = {
        {"https://api.tessary.app/api/v1/custom-mcp/launch?connection_id=%1", AppEnvironment::production, true},
        {"https://api.tessary.app:443/api/v1/custom-mcp/launch?connection_id=%1&x=1", AppEnvironment::production, true},
        {"https://api.tessary.app:8443/api/v1/custom-mcp/launch?connection_id=%1", AppEnvironment::production, {}},
        {"https://app.tessary.app/connectors/custom-mcp?connection=%1", AppEnvironment::production, false},
        {"https://app.tessary.app/connectors/custom-mcp?connection=%1", AppEnvironment::staging, {}},
        {"https://staging-app.tessary.app/connectors/custom-mcp?connection=%1", AppEnvironment::staging, false},
        {"https://api.tessary.app/api/v1/custom-mcp/launch?connection=%1", AppEnvironment::production, {}},
        {"https://app.tessary.app/connectors/custom-mcp?connection_id=%1", AppEnvironment::production, {}},
        {"https://api.tessary.app/api/v1/custom-mcp/launch/?connection_id=%1", AppEnvironment::production, {}},
        {"https://api.tessary.app/api/v1/custom-mcp/launch/x?connection_id=%1", AppEnvironment::production, {}},
        {"https://api.tessary.app/api/v1/custom-mcp/launch?connection_id=%1&connection_id=%1",
         AppEnvironment::production,
         {}},
        {"https://api.tessary.app/api/v1/custom-mcp/launch?connection_id=%1#x", AppEnvironment::production, {}},
        {"https://me@api.tessary.app/api/v1/custom-mcp/launch?connection_id=%1", AppEnvironment::production, {}},
        {"https://api.tessary.app/api/v1/custom-mcp/launch?connection_id=nope", AppEnvironment::production, {}},
        {"https://api.tessary.app/api/v1/custom-mcp/launch?connection_id", AppEnvironment::production, {}},
        {"http://api.tessary.app/api/v1/custom-mcp/launch?connection_id=%1", AppEnvironment::production, {}},
        {"https://api.tessary.app/connectors/custom-mcp?connection=%1", AppEnvironment::production, {}},
        {"https://app.tessary.app/api/v1/custom-mcp/launch?connection_id=%1", AppEnvironment::production, {}},
    };
    for (const auto& c : cases) {
        // arg() fills every %1, so the row with connection_id twice gets the same valid id in both
        // places and is refused for the repetition alone. Rows without %1 come back unchanged,
        // with a warning from Qt.
        const QUrl url(QString::fromLatin1(c.url).arg(id));
        const auto destination = CustomMCPLaunchLink::parse(url, c.environment);
        // Presence is settled first, so signIn has a value wherever it is read below.
        ASSERT_EQ(destination.has_value(), c.signIn.has_value()) << c.url;
        if (destination) {
            EXPECT_EQ(*destination, NativeConnectorDestination::customMCP(QUuid::fromString(id), *c.signIn)) << c.url;
        }
    }
}

} // namespace
} // namespace tessary
