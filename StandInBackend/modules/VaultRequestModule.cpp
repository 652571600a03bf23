/*
 * Makes vault requests, short forms that a client opens and submits with an id and a token, and
 * serves the preview titles and pictures that go with them. Tests create requests through the
 * `add...` methods, and a chat message with the right words does the same and gets the link as its
 * reply. The routes all go through `answer`, which runs the handler and then applies a queued
 * script: another status, a redirect, a held answer or a slow body. `open` and `submit` move on a
 * request only while its state is "ready"; an accepted submission changes that state, so later
 * calls get a refusal or the bare state.
 */
#include "StandInBackend/modules/VaultRequestModule.h"

#include "StandInBackend/modules/ConversationModule.h"
#include "StandInBackend/modules/PngBytes.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/connectors/ConnectionsModels.h"
#include "TessaryCore/net/AppWebHost.h"

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>

namespace tessary::standin {

namespace {

QJsonObject presetField(const char* label, const char* type, bool concealed, const char* role, bool optional)
{
    QJsonObject field{{"label", label}, {"type", type}, {"concealed", concealed}, {"optional", optional}};
    if (role)
        field.insert(u"role", role);
    return field;
}

// The item's fields for a preset's fields, each with an id and an empty value.
QJsonArray fieldsOf(const QJsonArray& presetFields)
{
    // `optional` is a matter for the preset and is dropped from the item's field. The work is done
    // on copies, so the preset stays as it was. Ids are drawn anew on each call, so two requests
    // made from the same preset share no field id.
    QJsonArray out;
    for (const QJsonValue& value : presetFields) {
        QJsonObject field = value.toObject();
        field.remove(u"optional");
        field.insert(u"id", uuidLower(QUuid::createUuid()));
        field.insert(u"value", QString());
        out.append(field);
    }
    return out;
}

QString freshToken()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    QString token;
    // sizeof counts the closing zero byte, so 1 is taken off to leave the 64 characters. Each
    // stands for 6 bits, which makes 258 bits for 43 of them, and none needs escaping in a link.
    for (int i = 0; i < 43; ++i)
        token += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(int(sizeof alphabet) - 1)]);
    return token;
}

QByteArray picture(const QString& label, QColor colour)
{
    QImage image(600, 315, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    // A padlock.
    p.drawRoundedRect(QRectF(255, 150, 90, 80), 10, 10);
    // The fill is switched off and a thick pen used instead, so the shackle is drawn as an
    // outline.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 14));
    // Qt counts angles in sixteenths of a degree, so 180 * 16 is a half turn. Starting at 0 it
    // draws the upper half of the ellipse, whose ends at y = 140 stop just above the body at y =
    // 150.
    p.drawArc(QRectF(270, 95, 60, 90), 0, 180 * 16);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(26);
    p.setFont(font);
    p.drawText(QRectF(0, 250, 600, 50), Qt::AlignCenter, label);
    // The painter has to let go of the image before its pixels are encoded.
    p.end();
    return pngBytes(image);
}

Response png(const QByteArray& bytes)
{
    Response r;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("image/png")));
    r.body = bytes;
    return r;
}

} // namespace

void VaultRequestModule::install(StandInServer& server)
{
    server_ = &server;
    // Wraps a handler method as a stream route that goes through `answer`. The inner lambda may
    // hold `request` by reference because `answer` calls it before returning, even when the
    // response itself is sent later.
    const auto stream = [this](Endpoint endpoint, Response (VaultRequestModule::*handler)(const Request&)) {
        return [this, endpoint, handler](const Request& request, std::shared_ptr<StreamWriter> writer) {
            answer(
                endpoint, [this, handler, &request] { return (this->*handler)(request); }, std::move(writer));
        };
    };
    server.streamRoute("POST", QStringLiteral("/api/v1/vault/requests/{id}/open"),
                       stream(Endpoint::open, &VaultRequestModule::open));
    server.streamRoute("POST", QStringLiteral("/api/v1/vault/requests/{id}/submit"),
                       stream(Endpoint::submit, &VaultRequestModule::submit));
    server.streamRoute("GET", QStringLiteral("/api/v1/vault/requests/{id}/preview"),
                       stream(Endpoint::preview, &VaultRequestModule::preview));
    server.streamRoute("GET", QStringLiteral("/api/v1/vault/requests/{id}/image.png"),
                       stream(Endpoint::image, &VaultRequestModule::image));
    server.streamRoute("GET", QStringLiteral("/api/v1/vault/favicon"),
                       stream(Endpoint::favicon, &VaultRequestModule::favicon));
    server.streamRoute("GET", QStringLiteral("/api/v1/connections/setup/{id}/preview"),
                       stream(Endpoint::setupPreview, &VaultRequestModule::setupPreview));
    // Needs no record and so has no handler method: any id gets a picture with that id written on
    // it.
    server.streamRoute("GET", QStringLiteral("/api/v1/connections/setup/{id}/image.png"),
                       [this](const Request& request, std::shared_ptr<StreamWriter> writer) {
                           answer(
                               Endpoint::setupImage,
                               [&request] {
                                   return png(
                                       picture(QStringLiteral("Set up ") + request.params.value(QStringLiteral("id")),
                                               QColor(0x2f, 0x6f, 0x5e)));
                               },
                               std::move(writer));
                       });

    // The assistant answers a few requests with the link of a new vault request.
    server.module<ConversationModule>().replyHooks.push_back(
        [this](const QUuid&, const QString& text) -> std::optional<QString> {
            // The tests below run in order and the first match wins: a text with both "vault card"
            // and "verification code" makes a card request. Lowercasing also lets the pattern for
            // set-up links do with a-z.
            const QString said = text.toLower();
            Record* made = nullptr;
            if (said.contains(QStringLiteral("vault login")))
                made = &addLogin();
            else if (said.contains(QStringLiteral("vault card")))
                made = &addCard();
            else if (said.contains(QStringLiteral("vault membership")))
                made = &addMembership();
            else if (said.contains(QStringLiteral("verification code")))
                made = &addVerification();
            if (!made) {
                // "set up github" is answered with the set-up link of that connector on the production web
                // host, the only one whose set-up links open the set-up page (its card needs a preview the
                // stand-in cannot serve there).
                static const QRegularExpression setUp(QStringLiteral("\\bset up ([a-z0-9-]+)"));
                // "Please set up GitHub" is searched as "please set up github" and captures
                // "github", which becomes the end of the link. A text without a match returns
                // nothing, so this hook gives no reply.
                const QRegularExpressionMatch asked = setUp.match(said);
                if (!asked.hasMatch())
                    return std::nullopt;
                return QStringLiteral("Connect it here: https://%1/setup/%2")
                    .arg(QLatin1StringView(AppWebHost::production), asked.captured(1));
            }
            return QStringLiteral("Please fill in this secure form: ") + linkOf(*made);
        });
}

// Gives the record its id and token and stores it, dropping the oldest one when `maxRecords` is
// reached. `made_` keeps the order of creation and `records_` the records, so both must change
// together. The returned reference is good until that record is dropped in turn.
VaultRequestModule::Record& VaultRequestModule::add(Record record)
{
    record.id = QUuid::createUuid();
    record.token = freshToken();
    // Copied out because the record is moved away in the same call that uses the id as key.
    const QUuid id = record.id;
    if (qsizetype(made_.size()) >= maxRecords) {
        records_.erase(made_.front());
        made_.pop_front();
    }
    made_.push_back(id);
    return records_.insert_or_assign(id, std::move(record)).first->second;
}

VaultRequestModule::Record& VaultRequestModule::addLogin(const QString& site)
{
    Record r;
    r.preset = QJsonObject{{"id", "login"},
                           {"label", "Login"},
                           {"kind", "login"},
                           {"fields", QJsonArray{presetField("Website", "website", false, "website", false),
                                                 presetField("Username", "text", false, "username", false),
                                                 presetField("Password", "text", true, "password", false)}}};
    r.fields = fieldsOf(r.preset.value(u"fields").toArray());
    QJsonObject website = r.fields[0].toObject();
    website.insert(u"value", QStringLiteral("https://%1.example.com").arg(site.toLower()));
    r.fields[0] = website;
    r.title = site + QStringLiteral(" login");
    r.previewTitle = QStringLiteral("Save your %1 login").arg(site);
    return add(std::move(r));
}

VaultRequestModule::Record& VaultRequestModule::addCard()
{
    Record r;
    // The last argument of each field marks it optional. `submit` goes by it: the first four
    // fields must be filled in, while billing address, network and last four digits may stay
    // empty.
    r.preset = QJsonObject{
        {"id", "card"},
        {"label", "Card"},
        {"kind", "custom"},
        {"fields", QJsonArray{presetField("Card number", "text", true, "card_number", false),
                              presetField("Expiration", "text", false, "card_expiry", false),
                              presetField("Security code", "text", true, "card_cvv", false),
                              presetField("Name on card", "text", false, "card_name", false),
                              presetField("Billing address", "address", false, "card_billing_address", true),
                              presetField("Card network", "text", false, "card_network", true),
                              presetField("Last four digits", "text", false, "card_last_four", true)}}};
    r.fields = fieldsOf(r.preset.value(u"fields").toArray());
    r.previewTitle = QStringLiteral("Add a card to your vault");
    return add(std::move(r));
}

VaultRequestModule::Record& VaultRequestModule::addMembership()
{
    Record r;
    r.preset = QJsonObject{{"id", "membership"},
                           {"label", "Membership"},
                           {"kind", "custom"},
                           {"fields", QJsonArray{presetField("Program", "text", false, nullptr, false),
                                                 presetField("Website", "website", false, "website", true),
                                                 presetField("Member number", "text", true, nullptr, false),
                                                 presetField("Expiration date", "date", false, nullptr, true)}}};
    r.fields = fieldsOf(r.preset.value(u"fields").toArray());
    // "Program" must stay the first field of the preset, since the value is filled in by position.
    QJsonObject program = r.fields[0].toObject();
    program.insert(u"value", QStringLiteral("Skyline Rewards"));
    r.fields[0] = program;
    r.previewTitle = QStringLiteral("Save your membership");
    return add(std::move(r));
}

// Fills `verification` and leaves `preset` alone; `open` and `submit` tell the two sorts of
// request apart by which one is empty. Without a length, any code that is not empty will do.
VaultRequestModule::Record& VaultRequestModule::addVerification(std::optional<int> length, const QString& source)
{
    Record r;
    r.verification = QJsonObject{{"website", "https://bank.example.com/sign-in"},
                                 {"source", source},
                                 {"destination", "+1 ••• ••• 0142"},
                                 {"input_mode", "numeric"}};
    if (length)
        r.verification.insert(u"length", *length);
    // The state an accepted code leads to. A test can change it on the returned record to play
    // another ending.
    r.outcome = QStringLiteral("filled");
    r.previewTitle = QStringLiteral("Enter your verification code");
    return add(std::move(r));
}

// The token stands after the '#', a part that clients do not send when they fetch a link. It
// reaches the server only when the client puts it in the body, where `authorised` looks for it.
QString VaultRequestModule::linkOf(const Record& record)
{
    return QStringLiteral("https://%1/vault/fill/%2#%3")
        .arg(QLatin1StringView(AppWebHost::staging), uuidLower(record.id), record.token);
}

// Null for an id that was never made or whose record has been dropped to make room.
VaultRequestModule::Record* VaultRequestModule::record(const QUuid& id)
{
    auto it = records_.find(id);
    return it == records_.end() ? nullptr : &it->second;
}

// Takes the first queued script for the endpoint and passes over those for others. A script with
// `times` 2 serves two requests and is then removed; one with `times` 0 or less is not counted
// down and stays.
std::optional<VaultRequestModule::Script> VaultRequestModule::takeScript(Endpoint endpoint)
{
    for (auto it = scripts_.begin(); it != scripts_.end(); ++it) {
        if (it->endpoint != endpoint)
            continue;
        // Copied first, because the erase below destroys the queued one.
        Script found = *it;
        if (it->times > 0 && --it->times == 0)
            scripts_.erase(it);
        return found;
    }
    return std::nullopt;
}

void VaultRequestModule::releaseHeld()
{
    // The list is emptied before the first answer goes out, so an answer held while this loop runs
    // waits for the next release. Clients that have gone are passed over.
    for (auto& [writer, response] : std::exchange(held_, {}))
        if (writer->isOpen())
            writer->respond(response);
}

// Runs the handler for a request, applies a script if one is queued, and sends, holds or drips the
// result.
void VaultRequestModule::answer(Endpoint endpoint, const std::function<Response()>& handle,
                                std::shared_ptr<StreamWriter> writer)
{
    // Taken before the handler runs, so the request uses up one turn of the script even if the
    // handler then answers with an error.
    const std::optional<Script> script = takeScript(endpoint);
    // A scripted status stands in for the request, unless it is to take effect first.
    Response response = !script || !script->status || script->applyFirst ? handle() : Response();
    bool slow = false;
    if (script) {
        // The scripted status replaces the handler's whole response, headers included. With
        // `applyFirst` the handler has run by now and its changes to the record stay; without it,
        // not even the counts of opens and submits move.
        if (script->status) {
            response = Response();
            response.status = *script->status;
            response.body = script->body;
            if (!script->body.isEmpty())
                response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
        }
        // Applies without a scripted status too, in which case the header is added to the
        // handler's own answer.
        if (!script->location.isEmpty())
            response.headers.append(qMakePair(QByteArray("Location"), script->location));
        slow = script->slowBody;
    }
    // The request has already taken effect, only its answer waits for `releaseHeld`. That sends
    // the body in one go, so `slowBody` does nothing for a held answer.
    if (script && script->held) {
        held_.emplace_back(std::move(writer), std::move(response));
        return;
    }
    if (!slow) {
        writer->begin(response.status, response.headers);
        writer->write(response.body);
        writer->finish();
        return;
    }
    writer->begin(response.status, response.headers);
    auto* timer = new QTimer(server_);
    // The counter is shared because the lambda's captures are constant, and it has to live on from
    // tick to tick.
    auto sent = std::make_shared<qsizetype>(0);
    // The head has gone out, and each tick now adds one byte: a body of 20 bytes takes 20 ticks,
    // and the 21st finishes the answer. The body is captured by value since `response` ends with
    // this call. A client that leaves stops the timer at the next tick.
    QObject::connect(timer, &QTimer::timeout, timer, [timer, writer, sent, body = response.body] {
        if (!writer->isOpen() || *sent >= body.size()) {
            if (writer->isOpen())
                writer->finish();
            timer->deleteLater();
            return;
        }
        writer->write(body.mid(*sent, 1));
        ++*sent;
    });
    timer->start(slowIntervalMs);
}

// Finds the record that both the id in the path and the token in the body belong to. A malformed
// or unknown id, an unreadable body and a wrong token all give null, which the callers turn into
// one and the same 404.
VaultRequestModule::Record* VaultRequestModule::authorised(const Request& request)
{
    const auto id = parseUuid(request.params.value(QStringLiteral("id")));
    Record* found = id ? record(*id) : nullptr;
    const auto body = request.jsonObject();
    if (!found || !body || body->value(u"token").toString() != found->token)
        return nullptr;
    return found;
}

namespace {

// The answer for a request that is no longer "ready". Saved and expired ones get 409 and
// unavailable ones 503; any other state, such as "filled", is reported with a normal 200.
Response refusal(const VaultRequestModule::Record& record)
{
    if (record.state == u"saved")
        return Response::error(409, QStringLiteral("vault_request_saved"));
    if (record.state == u"expired")
        return Response::error(409, QStringLiteral("vault_request_expired"));
    if (record.state == u"unavailable")
        return Response::error(503, QStringLiteral("vault_request_unavailable"));
    return Response::json(QJsonObject{{"state", record.state}});
}

} // namespace

Response VaultRequestModule::open(const Request& request)
{
    Record* record = authorised(request);
    if (!record)
        return Response::error(404, QStringLiteral("Not found"));
    // Counted once the token has matched, also when the state then leads to a refusal.
    ++record->opens;
    if (record->state != u"ready")
        return refusal(*record);
    QJsonObject reply{{"state", "ready"}};
    // A preset means a form to fill in, with its title if it has one; otherwise the client is
    // asked for a verification code.
    if (!record->preset.isEmpty()) {
        reply.insert(u"preset", record->preset);
        reply.insert(u"fields", record->fields);
        if (!record->title.isEmpty())
            reply.insert(u"title", record->title);
    } else {
        reply.insert(u"verification", record->verification);
    }
    return Response::json(reply);
}

Response VaultRequestModule::submit(const Request& request)
{
    // Checked before `authorised`, which parses the body, so an oversized one is turned away
    // unparsed.
    if (request.body.size() > maxSubmissionBytes)
        return Response::error(413, QStringLiteral("The submission is too large."));
    Record* record = authorised(request);
    if (!record)
        return Response::error(404, QStringLiteral("Not found"));
    ++record->submits;
    if (record->state != u"ready")
        return refusal(*record);
    // Can be dereferenced without a check because `authorised` returns null for a body that is not
    // a JSON object.
    const QJsonObject body = *request.jsonObject();
    const QJsonObject values = body.value(u"values").toObject();
    if (!record->verification.isEmpty()) {
        const QString code = values.value(u"Code").toString();
        // An absent length is an undefined value, not a number, so the size check is skipped. With
        // length 6, "12345" gets 422; the state stays "ready" and the client can try again.
        const QJsonValue length = record->verification.value(u"length");
        if (code.isEmpty() || (length.isDouble() && code.size() != length.toInt()))
            return Response::error(422, QStringLiteral("The code does not fit."));
        record->state = record->outcome;
    } else {
        if (body.value(u"title").toString().trimmed().isEmpty())
            return Response::error(422, QStringLiteral("A name is required."));
        // The values are keyed by the field's label, not its id, and one of nothing but spaces
        // counts as missing. The first required field without a value ends the check and is named
        // in the error.
        for (const QJsonValue& field : record->preset.value(u"fields").toArray()) {
            const QJsonObject f = field.toObject();
            if (!f.value(u"optional").toBool()
                && values.value(f.value(u"label").toString()).toString().trimmed().isEmpty())
                return Response::error(422, QStringLiteral("%1 is required.").arg(f.value(u"label").toString()));
        }
        record->state = QStringLiteral("saved");
    }
    // Kept only for an accepted submission, with the whole body, token included.
    record->submitted = body;
    return Response::json(QJsonObject{{"state", record->state}});
}

// Goes by the id alone, without the token, so it gives away the preview title and nothing of the
// form.
Response VaultRequestModule::preview(const Request& request)
{
    const auto id = parseUuid(request.params.value(QStringLiteral("id")));
    Record* found = id ? record(*id) : nullptr;
    if (!found)
        return Response::error(404, QStringLiteral("Not found"));
    return Response::json(QJsonObject{{"title", found->previewTitle}});
}

Response VaultRequestModule::image(const Request& request)
{
    const auto id = parseUuid(request.params.value(QStringLiteral("id")));
    // The picture is the same for all requests; the lookup is there so that an unknown id gets
    // 404.
    if (!id || !record(*id))
        return Response::error(404, QStringLiteral("Not found"));
    return png(picture(QStringLiteral("Quibb Vault"), QColor(0x3a, 0x4f, 0x9a)));
}

Response VaultRequestModule::favicon(const Request& request)
{
    const QString domain = request.query.queryItemValue(QStringLiteral("domain"), QUrl::FullyDecoded);
    // Refused before it is noted down, so the entries kept in `faviconDomains_` are bounded in
    // length as well as in number.
    if (domain.size() > maxDomainCharacters)
        return Response::error(400, QStringLiteral("One domain, please."));
    if (qsizetype(faviconDomains_.size()) >= maxDomains)
        faviconDomains_.erase(faviconDomains_.begin());
    // Noted before the next check, so an empty domain or a request with extra parameters is on the
    // list too, though it gets 400. The oldest entry makes way when the list is full.
    faviconDomains_.push_back(domain);
    if (domain.isEmpty() || request.query.queryItems().size() != 1)
        return Response::error(400, QStringLiteral("One domain, please."));
    QImage icon(32, 32, QImage::Format_RGB32);
    icon.fill(QColor(0xd9, 0x48, 0x2b));
    return png(pngBytes(icon));
}

Response VaultRequestModule::setupPreview(const Request& request)
{
    const QString id = request.params.value(QStringLiteral("id"));
    // The id itself is the fallback, so an unknown "foo" is titled "Connect foo". The comparisons
    // after the loop come last and override a name found in the list of services.
    QString name = id;
    for (const ConnectionService& service : ConnectionService::others())
        if (service.id == id)
            name = service.name;
    if (id == u"google")
        name = QStringLiteral("Google");
    if (id == u"sms")
        name = QStringLiteral("your assistant's number");
    if (id == u"email" || id == u"quibb-calendar")
        name = QStringLiteral("your assistant's mailbox");
    return Response::json(QJsonObject{{"title", QStringLiteral("Connect %1").arg(name)}});
}

} // namespace tessary::standin
