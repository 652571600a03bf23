/*
 * Serves provider connections, sign-in pages, connector artwork and custom MCP servers, with all
 * state kept in memory. A sign-in begins in authorize, linkAuthorize or authorizeServer, which
 * store an Attempt through startAttempt and answer with a launch address. launchPage shows that
 * attempt; decide ends it, records the outcome in the account and redirects to the app. summary
 * and the status routes read the same account. Attempts and servers book room with AccountRoom, so
 * the byte count stored with each must equal what was booked. install has to run before the
 * handlers, which reach the server through server_.
 */
#include "StandInBackend/modules/ConnectionsModule.h"

#include "StandInBackend/AccountRoom.h"

#include "StandInBackend/modules/PngBytes.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/connectors/NativeConnector.h"

#include <QCryptographicHash>
#include <QColor>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace tessary::standin {

namespace {

// The providers an account can hold a connection for. A fresh account gets an entry for each,
// summary reports each, and the provider routes answer 404 for a name outside the list. Custom
// servers are kept apart and have no entry here.
const QStringList providers{QStringLiteral("google"),     QStringLiteral("link"),    QStringLiteral("health"),
                            QStringLiteral("contacts"),   QStringLiteral("granola"), QStringLiteral("outlook"),
                            QStringLiteral("github"),     QStringLiteral("notion"),  QStringLiteral("linear"),
                            QStringLiteral("quickbooks"), QStringLiteral("monday"),  QStringLiteral("todoist"),
                            QStringLiteral("natural")};

// Has to agree with the artwork route that install registers, since summary builds its image
// addresses from it.
const QString artworkPath = QStringLiteral("/api/v1/connections/artwork/");

QJsonObject disconnected()
{
    return QJsonObject{{QStringLiteral("status"), QStringLiteral("disconnected")}};
}

QColor colourOf(const QString& id, int shift)
{
    // Hashing the id gives the same colour on every run without a stored table. The cast keeps the
    // hue from going negative where char is signed; the saturation lands between 61 and 179 either
    // way. With a first byte of 100 and a shift of 180, the hue is 480 % 360 = 120.
    const QByteArray digest = QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha1);
    return QColor::fromHsv((static_cast<unsigned char>(digest[0]) * 3 + shift) % 360, 120 + digest[1] % 60, 200);
}

QJsonObject palette(const QString& id, bool dark)
{
    // The two background colours lie 40 degrees of hue apart, and the dark pair is turned by a
    // further 20. A base hue of 300 gives 300 and 340 in light, 320 and 0 in dark.
    const QColor a = colourOf(id, dark ? 20 : 0);
    const QColor b = colourOf(id, dark ? 60 : 40);
    return QJsonObject{{QStringLiteral("background"), QJsonArray{a.name(), b.name()}},
                       {QStringLiteral("foreground"), dark ? QStringLiteral("#F0F5F0") : QStringLiteral("#182F3A")}};
}

// Half the catalogue is drawn as PNG and half as SVG, so both decoders are exercised.
bool drawnAsSVG(const QString& id)
{
    // The lowest bit of the third digest byte decides, so an id keeps its format between calls and
    // summary can name the file without drawing it.
    return QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha1)[2] & 1;
}

// Each connector's own simple drawing: one of a few shapes in its colour, its initial in white on it. The
// stand-in's own artwork, made up here; no provider's marks.
int shapeOf(const QString& id)
{
    // The cast matters: as a signed char, a byte of 251 would be -5, and -5 % 4 is -1, which is no
    // index into svgArtwork's table. Unsigned, it gives 3. The 4 must match the number of shapes
    // in both shapePath and svgArtwork.
    return static_cast<unsigned char>(QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha1)[3]) % 4;
}

QString initialOf(const QString& id)
{
    const auto connector = NativeConnector::find(id);
    // google has its name spelled out here, as in summary and launchPage. An id with no connector
    // falls back to the id itself, which lets drawnArtwork take any seed.
    const QString name = id == u"google" ? QStringLiteral("Google") : connector ? connector->name : id;
    return name.left(1).toUpper();
}

QPainterPath shapePath(int shape)
{
    // Coordinates are for the 96 by 96 canvas of pngArtwork and repeat svgArtwork's shapes in the
    // same order, so an id has the same shape in either format. The ellipse from 10 to 86 is the
    // SVG circle of radius 38 around 48. A change to one needs the same change in the other.
    QPainterPath path;
    switch (shape) {
    case 0: path.addEllipse(QRectF(10, 10, 76, 76)); break;
    case 1: path.addRoundedRect(QRectF(12, 12, 72, 72), 18, 18); break;
    case 2:
        path.moveTo(48, 6);
        path.lineTo(90, 48);
        path.lineTo(48, 90);
        path.lineTo(6, 48);
        path.closeSubpath();
        break;
    // Number 3, the hexagon, and whatever else falls outside 0 to 2.
    default:
        path.moveTo(48, 8);
        path.lineTo(83, 28);
        path.lineTo(83, 68);
        path.lineTo(48, 88);
        path.lineTo(13, 68);
        path.lineTo(13, 28);
        path.closeSubpath();
        break;
    }
    return path;
}

QByteArray pngArtwork(const QString& id)
{
    QImage image(96, 96, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so it is cleared before anything is drawn.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The shape gets no outline. The pen is set again further down because drawText draws with it.
    p.setPen(Qt::NoPen);
    // Half a turn of hue from the first light background colour, which uses shift 0, so the shape
    // stands out from it.
    p.setBrush(colourOf(id, 180));
    p.drawPath(shapePath(shapeOf(id)));
    QFont font = p.font();
    font.setPixelSize(40);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRectF(0, 0, 96, 96), Qt::AlignCenter, initialOf(id));
    // Painting has to be finished before pngBytes reads the image.
    p.end();
    return pngBytes(image);
}

QByteArray svgArtwork(const QString& id)
{
    // Indexed by shapeOf, so order and number follow shapePath. Each entry has its own %1 for the
    // fill colour.
    static const char* const shapes[] = {
        "<circle cx=\"48\" cy=\"48\" r=\"38\" fill=\"%1\"/>",
        "<rect x=\"12\" y=\"12\" width=\"72\" height=\"72\" rx=\"18\" fill=\"%1\"/>",
        "<path d=\"M48 6 L90 48 L48 90 L6 48 Z\" fill=\"%1\"/>",
        "<path d=\"M48 8 L83 28 L83 68 L48 88 L13 68 L13 28 Z\" fill=\"%1\"/>",
    };
    // The colour goes into the shape and the initial into the text while they are still separate
    // strings, so each %1 gets its own value. The initial is escaped because a character such as &
    // or < would break the markup.
    return (QStringLiteral(
                "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 96 96\" width=\"96\" height=\"96\">")
            + QString::fromLatin1(shapes[shapeOf(id)]).arg(colourOf(id, 180).name())
            + QStringLiteral(
                  "<text x=\"48\" y=\"62\" text-anchor=\"middle\" font-family=\"sans-serif\" font-size=\"40\" "
                  "font-weight=\"bold\" fill=\"#ffffff\">%1</text></svg>")
                  .arg(initialOf(id).toHtmlEscaped()))
        .toUtf8();
}

QJsonArray tools()
{
    QJsonArray out;
    // A null title is left out of the object, so the list holds both kinds of tool: create_issue
    // has a title, the others a name alone.
    const auto tool = [](const char* name, const char* title = nullptr) {
        QJsonObject t{{QStringLiteral("name"), QString::fromLatin1(name)}};
        if (title)
            t.insert(QStringLiteral("title"), QString::fromLatin1(title));
        return t;
    };
    out << tool("search_docs") << tool("list_open_issues") << tool("create_issue", "Create an issue")
        << tool("get_page") << tool("update_page") << tool("list_projects") << tool("summarize_thread");
    return out;
}

QString html(const QString& text)
{
    return text.toHtmlEscaped();
}

// decide uses this to hand the browser back to the app through the app's own URL scheme.
Response redirect(const QString& location)
{
    Response r;
    r.status = 302;
    r.headers.append(qMakePair(QByteArray("Location"), location.toUtf8()));
    return r;
}

} // namespace

QStringList ConnectionsModule::catalogueIDs()
{
    // google is added by hand, ahead of the connectors that NativeConnector lists. summary builds
    // its catalogue from these ids, and artwork draws pictures on request for no others.
    QStringList ids{QStringLiteral("google")};
    for (const NativeConnector& c : NativeConnector::builtins())
        ids << c.id;
    for (const NativeConnector& c : NativeConnector::connected())
        ids << c.id;
    return ids;
}

void ConnectionsModule::install(StandInServer& server)
{
    // The handlers below capture this, so the module must live for as long as the server may call
    // them.
    server_ = &server;
    const QString base = QStringLiteral("/api/v1/connections");
    server.route("GET", base + QStringLiteral("/summary"), [this](const Request& r) { return summaryRoute(r); });
    server.streamRoute("GET", base + QStringLiteral("/artwork/{name}"),
                       [this](const Request& r, std::shared_ptr<StreamWriter> w) { artwork(r, std::move(w)); });
    // launchPage serves three routes: here and under custom-mcp the attempt id comes from the
    // query, under /link/connect from the path.
    server.route("GET", base + QStringLiteral("/native/launch"),
                 [this](const Request& r) { return launchPage(r, r.query.queryItemValue(QStringLiteral("attempt"))); });
    server.route("GET", base + QStringLiteral("/native/decide"), [this](const Request& r) { return decide(r); });
    server.route("GET", base + QStringLiteral("/{provider}"),
                 [this](const Request& r) { return providerRoute(r, r.params.value(QStringLiteral("provider"))); });
    server.route("POST", base + QStringLiteral("/{provider}/authorize"),
                 [this](const Request& r) { return authorize(r); });
    server.route("DELETE", base + QStringLiteral("/{provider}"),
                 [this](const Request& r) { return disconnect(r, r.params.value(QStringLiteral("provider"))); });

    // Link's own paths carry no provider part, so the name is passed in and the general handlers
    // do the rest. Authorizing has a separate handler because its options come in a JSON body.
    server.route("GET", QStringLiteral("/link/connection"),
                 [this](const Request& r) { return providerRoute(r, QStringLiteral("link")); });
    server.route("POST", QStringLiteral("/link/connection/authorize"),
                 [this](const Request& r) { return linkAuthorize(r); });
    server.route("DELETE", QStringLiteral("/link/connection"),
                 [this](const Request& r) { return disconnect(r, QStringLiteral("link")); });
    server.route("GET", QStringLiteral("/link/connect/{attempt}"),
                 [this](const Request& r) { return launchPage(r, r.params.value(QStringLiteral("attempt"))); });

    const QString mcp = QStringLiteral("/api/v1/custom-mcp");
    server.route("GET", mcp, [this](const Request& r) { return listServers(r); });
    server.route("POST", mcp, [this](const Request& r) { return createServer(r); });
    server.route("GET", mcp + QStringLiteral("/launch"),
                 [this](const Request& r) { return launchPage(r, r.query.queryItemValue(QStringLiteral("attempt"))); });
    server.route("POST", mcp + QStringLiteral("/{id}/authorize"),
                 [this](const Request& r) { return authorizeServer(r); });
    server.route("POST", mcp + QStringLiteral("/{id}/credential"),
                 [this](const Request& r) { return serverCredential(r); });
    server.route("DELETE", mcp + QStringLiteral("/{id}"), [this](const Request& r) { return deleteServer(r); });
}

void ConnectionsModule::putArtwork(const QString& name, const QByteArray& contentType, QByteArray bytes)
{
    // Replaces what is stored under the name. artwork looks here before it draws, so a picture put
    // in takes the place of the generated one.
    artwork_.insert(name, Artwork{contentType, std::move(bytes)});
}

void ConnectionsModule::setConnection(const QUuid& user, const QString& provider, const QJsonObject& connection)
{
    // Replaces the whole connection object without merging, so fields missing from the new one are
    // gone.
    account(user).connections[provider] = connection;
}

QJsonObject ConnectionsModule::connection(const QUuid& user, const QString& provider) const
{
    // Only reads: a user not seen before is reported as disconnected and no account is made,
    // unlike in account().
    const auto found = accounts_.constFind(user);
    if (found == accounts_.cend())
        return disconnected();
    const auto it = found->connections.find(provider);
    return it == found->connections.end() ? disconnected() : it->second;
}

// Makes the account on first use with every listed provider disconnected, so callers can index
// connections by a listed provider and find a status there.
ConnectionsModule::Account& ConnectionsModule::account(const QUuid& user)
{
    auto found = accounts_.find(user);
    if (found == accounts_.end()) {
        Account fresh;
        for (const QString& provider : providers)
            fresh.connections[provider] = disconnected();
        found = accounts_.insert(user, fresh);
    }
    return *found;
}

QString ConnectionsModule::origin() const
{
    // An override is used exactly as given. The server's own address loses its trailing slashes,
    // because the callers append paths that begin with one.
    if (launchOrigin)
        return *launchOrigin;
    QString text = server_->baseUrl().toString();
    while (text.endsWith(u'/'))
        text.chop(1);
    return text;
}

QString ConnectionsModule::statusOf(const QUuid& user, const QString& catalogID)
{
    const auto connector = NativeConnector::find(catalogID);
    const auto service = connector ? connector->service() : std::nullopt;
    // Without a connector, or with one that has no service, there is no provider connection to
    // look up.
    if (!service)
        return QStringLiteral("unavailable");
    // A connector's service can name its provider differently from the key its connection is
    // stored under, so two names are translated before the lookup.
    QString provider = service->provider;
    if (provider == u"native-contacts")
        provider = QStringLiteral("contacts");
    else if (provider == u"apple-health")
        provider = QStringLiteral("health");
    const QJsonObject c = account(user).connections[provider];
    const QString status = c.value(QStringLiteral("status")).toString();
    // Being connected to the provider is not enough for a connector that needs a capability. If
    // the connection was granted only A, a connector that needs B is reported as disconnected.
    // Statuses other than these two pass through unchanged.
    if (service->capability && (status == u"connected" || status == u"reconnect_required")) {
        const QJsonArray granted = c.value(QStringLiteral("capabilities")).toArray();
        if (!granted.contains(*service->capability))
            return QStringLiteral("disconnected");
    }
    return status;
}

QJsonObject ConnectionsModule::summary(const QUuid& user)
{
    Account& a = account(user);
    QJsonObject out;
    for (const QString& provider : providers)
        out.insert(provider, a.connections[provider]);
    QJsonObject catalogue;
    for (const QString& id : catalogueIDs()) {
        const auto connector = NativeConnector::find(id);
        const QString name = id == u"google" ? QStringLiteral("Google") : connector ? connector->name : id;
        // Both themes point to the same file. Nothing is drawn here; artwork does that when the
        // file is first asked for.
        const QString file = artworkPath + id + (drawnAsSVG(id) ? QStringLiteral(".svg") : QStringLiteral(".png"));
        catalogue.insert(
            id, QJsonObject{{QStringLiteral("id"), id},
                            {QStringLiteral("name"), name},
                            {QStringLiteral("aliases"), QJsonArray{id}},
                            {QStringLiteral("symbol"), QJsonObject{{QStringLiteral("kind"), QStringLiteral("image")},
                                                                   {QStringLiteral("scale"), 0.7},
                                                                   {QStringLiteral("light_url"), file},
                                                                   {QStringLiteral("dark_url"), file}}},
                            {QStringLiteral("light"), palette(id, false)},
                            {QStringLiteral("dark"), palette(id, true)}});
    }
    out.insert(QStringLiteral("connector_catalog"), catalogue);
    QJsonObject statuses;
    QJsonArray order;
    QJsonArray launcher;
    // order takes every connector, while launcher takes the built-ins and then those connected or
    // in need of reconnecting. invites is held back here and added after both loops, so it comes
    // last: with built-ins a and invites and a connected x, launcher becomes a, x, invites.
    for (const NativeConnector& c : NativeConnector::builtins()) {
        order << c.id;
        if (c.id != u"invites")
            launcher << c.id;
    }
    for (const NativeConnector& c : NativeConnector::connected()) {
        // connector_statuses covers these connectors alone; the built-ins get no status.
        const QString status = statusOf(user, c.id);
        statuses.insert(c.id, status);
        order << c.id;
        if (status == u"connected" || status == u"reconnect_required")
            launcher << c.id;
    }
    launcher << QStringLiteral("invites");
    out.insert(QStringLiteral("connector_statuses"), statuses);
    out.insert(QStringLiteral("launcher_order"), order);
    out.insert(QStringLiteral("launcher_connector_ids"), launcher);
    out.insert(QStringLiteral("capabilities"),
               QJsonObject{{QStringLiteral("custom_mcp"), true}, {QStringLiteral("vault_cards"), vaultCards}});
    return out;
}

Response ConnectionsModule::summaryRoute(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    return Response::json(summary(*user));
}

Response ConnectionsModule::providerRoute(const Request& request, const QString& provider)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    // Checked before the lookup below, because indexing with an unknown name would add an entry to
    // the account.
    if (!providers.contains(provider))
        return Response::error(404, QStringLiteral("Unknown provider"));
    return Response::json(account(*user).connections[provider]);
}

// Books room for a sign-in and stores it, returning its new id, or else the refusal for the caller
// to send. bytes and order are set here, so callers need not fill them in.
std::variant<QString, Response> ConnectionsModule::startAttempt(Attempt attempt)
{
    // The fixed cost per item plus the stored strings. endAttempt releases this same number, so it
    // must not change once booked.
    attempt.bytes = AccountRoom::itemBytes + storedBytes(attempt.provider);
    for (const QString& capability : attempt.capabilities)
        attempt.bytes += storedBytes(capability);
    // The account's oldest sign-in under way makes way past the number it may have.
    auto oldest = attempts_.end();
    int under = 0;
    for (auto it = attempts_.begin(); it != attempts_.end(); ++it) {
        if (it->user != attempt.user)
            continue;
        ++under;
        // order rises with each sign-in started, so the smallest is the oldest. The hash itself
        // keeps no order of insertion.
        if (oldest == attempts_.end() || it->order < oldest->order)
            oldest = it;
    }
    // At the limit the oldest sign-in will go, so its bytes already count as free: if it holds 300
    // and the new one needs 500, only 200 more have to fit. The check comes before the oldest is
    // ended, so a refusal leaves the sign-ins as they were.
    const bool ends = under >= maxAttempts;
    if (!server_->room().canHold(attempt.user, attempt.bytes - (ends ? oldest->bytes : 0)))
        return Response::error(413, QStringLiteral("There is no room for another sign-in."));
    if (ends)
        endAttempt(oldest);
    // Booked after endAttempt has released the oldest one's share, so the total stays within what
    // canHold agreed to.
    server_->room().addHeld(attempt.user, attempt.bytes);
    attempt.order = ++attemptsStarted_;
    const QString id = uuidLower(QUuid::createUuid());
    attempts_.insert(id, std::move(attempt));
    return id;
}

void ConnectionsModule::endAttempt(QHash<QString, Attempt>::iterator attempt)
{
    // Release comes first, because erasing destroys the entry that holds the user and the byte
    // count. The caller's iterator is invalid afterwards.
    server_->room().release(attempt->user, attempt->bytes);
    attempts_.erase(attempt);
}

Response ConnectionsModule::authorize(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    const QString provider = request.params.value(QStringLiteral("provider"));
    // link is a listed provider but signs in through linkAuthorize, which takes its own options.
    if (!providers.contains(provider) || provider == u"link")
        return Response::error(404, QStringLiteral("Unknown provider"));
    const QStringList capabilities = request.query.allQueryItemValues(QStringLiteral("capabilities"));
    // Checked before startAttempt, so an oversized request neither books room nor pushes out an
    // older sign-in.
    if (capabilities.size() > maxCapabilities
        || std::any_of(capabilities.begin(), capabilities.end(),
                       [](const QString& c) { return !fitsBound(c, maxCapabilityCharacters); }))
        return Response::error(422, QStringLiteral("Ask for at most 32 capabilities of at most 64 characters."));
    auto started = startAttempt(Attempt{*user, provider, capabilities, false, false, {}});
    if (auto* refused = std::get_if<Response>(&started))
        return *refused;
    return Response::json(QJsonObject{
        {QStringLiteral("authorization_url"),
         origin() + QStringLiteral("/api/v1/connections/native/launch?attempt=") + std::get<QString>(started)}});
}

Response ConnectionsModule::linkAuthorize(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    if (auto refused = bodyTooLarge(request, smallBodyBytes))
        return *refused;
    const auto body = request.jsonObject();
    if (!body)
        return Response::error(400, QStringLiteral("Expected a JSON body"));
    // toBool gives false for a field that is missing or not a boolean, so an empty object asks for
    // neither option.
    Attempt attempt{*user,
                    QStringLiteral("link"),
                    {},
                    body->value(QStringLiteral("financial_insights")).toBool(),
                    body->value(QStringLiteral("payment_access")).toBool(),
                    {}};
    auto started = startAttempt(std::move(attempt));
    if (auto* refused = std::get_if<Response>(&started))
        return *refused;
    const QString id = std::get<QString>(started);
    return Response::json(
        QJsonObject{{QStringLiteral("authorization_url"), origin() + QStringLiteral("/link/connect/") + id},
                    {QStringLiteral("attempt_id"), id}});
}

Response ConnectionsModule::disconnect(const Request& request, const QString& provider)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    if (!providers.contains(provider))
        return Response::error(404, QStringLiteral("Unknown provider"));
    // Drops the whole object, capabilities included, so a later google or outlook sign-in builds
    // its grants from nothing. Disconnecting twice answers 204 both times.
    account(*user).connections[provider] = disconnected();
    return Response::empty(204);
}

Response ConnectionsModule::launchPage(const Request&, const QString& attemptID)
{
    // Showing the page leaves the attempt in place, so it can be reloaded until decide ends it or
    // startAttempt drops it for a newer one.
    const auto found = attempts_.constFind(attemptID);
    if (found == attempts_.cend())
        return Response::error(404, QStringLiteral("This sign-in has ended."));
    QString name = found->provider;
    if (const auto connector = NativeConnector::find(found->provider))
        name = connector->name;
    if (found->provider == u"google")
        name = QStringLiteral("Google");
    // A custom server's attempt has custom-mcp as its provider, so the name to show comes from the
    // account's entry instead. account() can add to accounts_ but leaves attempts_ alone, so found
    // stays valid.
    if (found->server) {
        for (const Server& s : account(found->user).servers) {
            if (s.id == *found->server)
                name = s.name;
        }
    }
    // Link names what it grants: payment access, financial insights, or both.
    QStringList asked = found->capabilities;
    if (found->provider == u"link") {
        if (found->paymentAccess)
            asked << QStringLiteral("payment access");
        if (found->financialInsights)
            asked << QStringLiteral("financial insights");
    }
    // Every kind of sign-in is decided through this one route; decide tells them apart by the
    // stored attempt.
    const QString decide = QStringLiteral("/api/v1/connections/native/decide?attempt=") + attemptID;
    Response r;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/html; charset=utf-8")));
    // An arg call with several strings fills %1, %2 and %3 in one pass, so a %2 inside a server's
    // name stays plain text. All three values are escaped for HTML first.
    r.body = QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>Connect %1</title></head><body>"
                            "<h1>Connect %1 to Quibb</h1><p>This is the local stand-in's sign-in page. %2</p>"
                            "<p><a id=\"allow\" href=\"%3&amp;choice=allow\">Allow</a> "
                            "<a id=\"deny\" href=\"%3&amp;choice=deny\">Deny</a></p></body></html>")
                 .arg(html(name),
                      asked.isEmpty() ? QString() : html(QStringLiteral("Access asked for: ") + asked.join(u", ")),
                      html(decide))
                 .toUtf8();
    return r;
}

Response ConnectionsModule::decide(const Request& request)
{
    const QString attemptID = request.query.queryItemValue(QStringLiteral("attempt"));
    const auto found = attempts_.find(attemptID);
    if (found == attempts_.end())
        return Response::error(404, QStringLiteral("This sign-in has ended."));
    // Copied because endAttempt erases the entry. Ending it here, for allow and deny alike, means
    // an attempt is decided once: a second visit gets the 404 above.
    const Attempt attempt = *found;
    endAttempt(found);
    // Anything but allow, a missing choice included, counts as a refusal and leaves connections
    // and servers unchanged.
    const bool allowed = request.query.queryItemValue(QStringLiteral("choice")) == u"allow";
    Account& a = account(attempt.user);
    if (allowed && attempt.server) {
        for (Server& s : a.servers) {
            if (s.id == *attempt.server) {
                s.status = QStringLiteral("connected");
                s.toolsKnown = true;
            }
        }
    } else if (allowed) {
        QJsonObject c{{QStringLiteral("status"), QStringLiteral("connected")}};
        if (attempt.provider == u"google" || attempt.provider == u"outlook") {
            // These two providers gather grants over several sign-ins: with mail held, and mail
            // and calendar asked for, the result is mail and calendar. The old grants must be read
            // before c replaces the connection below.
            QJsonArray granted = a.connections[attempt.provider].value(QStringLiteral("capabilities")).toArray();
            for (const QString& capability : attempt.capabilities) {
                if (!granted.contains(capability))
                    granted << capability;
            }
            c.insert(QStringLiteral("capabilities"), granted);
            c.insert(QStringLiteral("email"), QStringLiteral("you@example.com"));
        } else if (attempt.provider == u"link") {
            c.insert(QStringLiteral("payment_access"), attempt.paymentAccess);
            // Every new connection is a new generation: what Link held before does not carry over.
            c.insert(QStringLiteral("generation"), uuidLower(QUuid::createUuid()));
            // Each Link connection reports insights as available, but the action to read balances
            // is granted only if this sign-in asked for it.
            c.insert(QStringLiteral("financial_insights_available"), true);
            c.insert(QStringLiteral("financial_actions"),
                     attempt.financialInsights ? QJsonArray{QStringLiteral("read_balances")} : QJsonArray{});
        } else {
            c.insert(QStringLiteral("account"), QStringLiteral("Stand-in workspace"));
        }
        a.connections[attempt.provider] = c;
    }
    // A refusal redirects too, with status canceled. callbackProvider, when set, changes only the
    // name sent back, not where the connection was stored.
    QString callback =
        QStringLiteral("tessaryhq://connections?provider=%1&status=%2")
            .arg(callbackProvider.value_or(attempt.server ? QStringLiteral("custom-mcp") : attempt.provider),
                 allowed ? QStringLiteral("connected") : QStringLiteral("canceled"));
    // The provider custom-mcp does not tell servers apart, so the id is added, on refusal as well.
    if (attempt.server)
        callback += QStringLiteral("&connection=") + uuidLower(*attempt.server);
    return redirect(callback);
}

// The seed need not be a catalogue id, as colour, shape and initial are all worked out from its
// text.
QByteArray ConnectionsModule::drawnArtwork(const QString& seed, bool svg)
{
    return svg ? svgArtwork(seed) : pngArtwork(seed);
}

void ConnectionsModule::artwork(const Request& request, std::shared_ptr<StreamWriter> writer)
{
    const QString name = request.params.value(QStringLiteral("name"));
    if (name == endlessArtwork || name == tricklingArtwork) {
        // Sends for as long as the client reads: large pieces fast, or a byte now and then.
        const bool trickles = name == tricklingArtwork;
        writer->begin(200, {qMakePair(QByteArray("Content-Type"), QByteArray("image/png"))});
        // The server owns the timer, so the stream ends with it at the latest. Otherwise the first
        // tick after the client has gone removes the timer, and with it the callback's hold on the
        // writer. finish is never called on this path.
        auto* timer = new QTimer(server_);
        QObject::connect(timer, &QTimer::timeout, timer, [timer, writer, trickles] {
            if (!writer->isOpen()) {
                timer->deleteLater();
                return;
            }
            writer->write(trickles ? QByteArray(1, '\x89') : QByteArray(64 * 1024, '\x89'));
        });
        // At 5 ms a tick and 64 KiB a piece, the fast stream offers at most about 12.5 MiB a
        // second.
        timer->start(trickles ? trickleIntervalMs : 5);
        return;
    }
    auto found = artwork_.constFind(name);
    if (found == artwork_.cend()) {
        // The last dot splits the name: google.png gives google and png. With no dot the index is
        // -1, and with a leading dot it is 0; both end in the 404 below. Either extension works
        // for a known id, whichever one summary names.
        const qsizetype dot = name.lastIndexOf(u'.');
        const QString id = name.left(dot);
        const QString kind = name.mid(dot + 1);
        if (dot > 0 && catalogueIDs().contains(id) && (kind == u"png" || kind == u"svg")) {
            // Stored under the full name, so later requests for it find the bytes without drawing
            // again.
            found = artwork_.insert(name, kind == u"png" ? Artwork{"image/png", pngArtwork(id)}
                                                         : Artwork{"image/svg+xml", svgArtwork(id)});
        }
    }
    if (found == artwork_.cend()) {
        // A stream handler returns nothing, so the error's status, headers and body go out through
        // the writer.
        const Response missing = Response::error(404, QStringLiteral("Not found"));
        writer->begin(missing.status, missing.headers);
        writer->write(missing.body);
        writer->finish();
        return;
    }
    writer->begin(200, {qMakePair(QByteArray("Content-Type"), found->contentType)});
    writer->write(found->bytes);
    writer->finish();
}

QJsonObject ConnectionsModule::serverJson(const Server& server) const
{
    QJsonObject out{{QStringLiteral("id"), uuidLower(server.id)},
                    {QStringLiteral("name"), server.name},
                    {QStringLiteral("url"), server.url},
                    {QStringLiteral("status"), server.status}};
    // What is not known is left out of the object, not sent as null. Tools appear once the server
    // has been connected, and oauth_available only where a value was set.
    if (server.toolsKnown)
        out.insert(QStringLiteral("tools"), tools());
    if (server.oauthAvailable)
        out.insert(QStringLiteral("oauth_available"), *server.oauthAvailable);
    return out;
}

QJsonArray ConnectionsModule::servers(const QUuid& user)
{
    QJsonArray list;
    // Servers that deleteServer marked as disconnected are still in the account, so they are
    // listed too.
    for (const Server& s : account(user).servers)
        list << serverJson(s);
    return list;
}

Response ConnectionsModule::listServers(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    const QJsonArray list = servers(*user);
    return Response::json(QJsonObject{{QStringLiteral("available"), true}, {QStringLiteral("connections"), list}});
}

Response ConnectionsModule::createServer(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    if (auto refused = bodyTooLarge(request, smallBodyBytes))
        return *refused;
    const auto body = request.jsonObject();
    // name must be present as a string but may be empty; the host is shown in that case.
    if (!body || !body->value(QStringLiteral("url")).isString() || !body->value(QStringLiteral("name")).isString())
        return Response::error(400, QStringLiteral("Expected url and name"));
    const QString url = body->value(QStringLiteral("url")).toString();
    const QString name = body->value(QStringLiteral("name")).toString();
    if (!fitsBound(url, maxAddressCharacters) || !fitsBound(name, maxServerNameCharacters))
        return Response::error(422, QStringLiteral("The server's address or name is too long."));
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme() != u"https" || parsed.host().isEmpty())
        return Response::error(422, QStringLiteral("The server address must be an HTTPS address."));
    Account& a = account(*user);
    Server* server = nullptr;
    // The address is the key: adding the same one again updates the entry and keeps its id. The
    // exact text is compared, so a trailing slash makes a different server.
    for (Server& s : a.servers) {
        if (s.url == url)
            server = &s;
    }
    const QString shown = name.isEmpty() ? parsed.host() : name;
    // Counts shown and not name, because shown is what gets stored.
    const qsizetype bytes = AccountRoom::itemBytes + storedBytes(url) + storedBytes(shown);
    const QString noRoom = QStringLiteral("There is no room for more servers.");
    // The limit holds for new entries alone, so a known address can still be updated at the limit.
    // Disconnected servers count towards it.
    if (!server && qsizetype(a.servers.size()) >= maxServers)
        return Response::error(413, noRoom);
    // An update books only the difference: going from 300 bytes to 340 asks for 40 more. Nothing
    // in the account has changed yet, so a refusal leaves it as it was.
    if (auto refused = server_->room().hold(*user, bytes - (server ? server->bytes : 0), noRoom))
        return *refused;
    if (!server) {
        a.servers.push_back(Server{QUuid::createUuid(), {}, url, {}, {}, false});
        // Taken after push_back, so the pointer is to the stored entry and not to the temporary.
        server = &a.servers.back();
    }
    server->name = shown;
    // The next update subtracts this number, so it has to equal what has just been booked.
    server->bytes = bytes;
    // "open" servers need no sign-in; "key-only" ones take a credential and no web sign-in.
    const bool open = parsed.host().startsWith(u"open.");
    // This also resets a known entry: adding a connected server again puts it back to pending_auth
    // unless its host begins with "open.".
    server->status = open ? QStringLiteral("connected") : QStringLiteral("pending_auth");
    server->toolsKnown = open;
    if (parsed.host().startsWith(u"key-only."))
        server->oauthAvailable = false;
    return Response::json(serverJson(*server));
}

Response ConnectionsModule::authorizeServer(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    const auto id = parseUuid(request.params.value(QStringLiteral("id")));
    for (const Server& s : account(*user).servers) {
        // An id that does not parse matches nothing and ends in the same 404 as an unknown one.
        if (id && s.id == *id) {
            // The server id stored in the attempt makes decide update this entry instead of a
            // provider connection.
            auto started = startAttempt(Attempt{*user, QStringLiteral("custom-mcp"), {}, false, false, s.id});
            if (auto* refused = std::get_if<Response>(&started))
                return *refused;
            return Response::json(
                QJsonObject{{QStringLiteral("authorization_url"),
                             origin() + QStringLiteral("/api/v1/custom-mcp/launch?connection_id=") + uuidLower(s.id)
                                 + QStringLiteral("&attempt=") + std::get<QString>(started)}});
        }
    }
    return Response::error(404, QStringLiteral("Unknown server"));
}

Response ConnectionsModule::serverCredential(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    const auto id = parseUuid(request.params.value(QStringLiteral("id")));
    if (auto refused = bodyTooLarge(request, smallBodyBytes))
        return *refused;
    const auto body = request.jsonObject();
    if (!body)
        return Response::error(400, QStringLiteral("Expected header and token"));
    const QString header = body->value(QStringLiteral("header")).toString();
    const QString token = body->value(QStringLiteral("token")).toString();
    for (Server& s : account(*user).servers) {
        if (id && s.id == *id) {
            // Only whether a usable credential came is kept, never the credential itself.
            if (!header.isEmpty() && !token.trimmed().isEmpty() && !token.startsWith(u"bad")) {
                s.status = QStringLiteral("connected");
                s.toolsKnown = true;
            }
            // An unusable credential still answers with the server, its status unchanged: a token
            // of bad-key leaves pending_auth in place, so the client has to read status to learn
            // the outcome.
            return Response::json(serverJson(s));
        }
    }
    return Response::error(404, QStringLiteral("Unknown server"));
}

Response ConnectionsModule::deleteServer(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return Response::unauthenticated(request);
    const auto id = parseUuid(request.params.value(QStringLiteral("id")));
    for (Server& s : account(*user).servers) {
        if (id && s.id == *id) {
            // The entry stays in the account with its id and its booked room. Adding the same
            // address again through createServer brings it back under that id.
            s.status = QStringLiteral("disconnected");
            return Response::json(serverJson(s));
        }
    }
    return Response::error(404, QStringLiteral("Unknown server"));
}

} // namespace tessary::standin
