/*
 * Answers the signed-in account's reads and changes of its assistant preferences, and lists the
 * live and call voices. Installation creates the table and the routes, so it has to come before
 * any preference is read or stored. The seed tables are turned into JSON lists on each request,
 * and a change is checked against those same lists. A change flows from the stored or default
 * preferences through a checked copy into one transaction, which also resets the main chat when
 * the name is new. Sample links appear in the lists once the TLS file server is listening.
 */
#include "StandInBackend/modules/AssistantModule.h"

#include "StandInBackend/AccountRoom.h"
#include "StandInBackend/StandInDatabase.h"
#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ConversationModule.h"
#include "StandInBackend/modules/PhoneCallModule.h"
#include "TessaryCore/account/AssistantVoice.h"
#include "TessaryCore/base/TextTrim.h"
#include "TessaryCore/base/UuidText.h"

#include <QSqlQuery>

#include <array>

namespace tessary::standin {

namespace {

// One row of the fixed voice tables. The id is the stable key from which names, call voice ids and
// sample paths are built, so changing one also invalidates preferences already stored with it.
struct VoiceSeed {
    const char* id;
    const char* accent;
    const char* gender;
};

// The live voices, each with an "openai-" call voice of the same sound.
constexpr std::array<VoiceSeed, 10> liveSeeds{{
    {"cedar", "American", "male"},
    {"marin", "American", "female"},
    {"alloy", "American", "neutral"},
    {"ash", "British", "male"},
    {"ballad", "British", "male"},
    {"coral", "Australian", "female"},
    {"echo", "American", "male"},
    {"sage", "Irish", "female"},
    {"shimmer", "American", "female"},
    {"verse", "Canadian", "male"},
}};

// Call voices of the other provider: one sounds like cedar, the others have no live twin.
constexpr std::array<VoiceSeed, 3> otherCallSeeds{{
    {"11labs-aria", "American", "female"},
    {"11labs-george", "British", "male"},
    {"11labs-lily", "british", "female"},
}};

// Exact, case-sensitive match on the id: "openai-Cedar" is found among the call voices,
// "openai-cedar" is not.
bool listed(const QJsonArray& voices, const QString& id)
{
    for (const QJsonValue& voice : voices)
        if (voice.toObject().value(u"id").toString() == id)
            return true;
    return false;
}

} // namespace

void AssistantModule::install(StandInServer& server)
{
    // Kept as a plain pointer without ownership, and the routes below capture this module, so both
    // must stay alive while requests are answered.
    server_ = &server;
    // Only session_id may be NULL, which means the assistant was never renamed. The primary key on
    // user_id lets the INSERT OR REPLACE in store keep a single row per account.
    server.database().run(QStringLiteral("CREATE TABLE IF NOT EXISTS assistant_preferences ("
                                         " user_id TEXT PRIMARY KEY, name TEXT NOT NULL, color TEXT NOT NULL,"
                                         " voice_id TEXT NOT NULL, live_voice_id TEXT NOT NULL, session_id TEXT)"));
    // This sum has the same terms as keptBytes: a fixed cost per row plus the bytes of each text.
    // The casts to BLOB make length count bytes instead of characters, so "é" counts as 2 in a
    // UTF-8 database. A new column needs to be added in both places, or recounted and running
    // totals drift apart.
    server.room().recount(QStringLiteral("assistant preferences"),
                          QStringLiteral("SELECT user_id, %1 + length(CAST(name AS BLOB)) + length(CAST(color AS BLOB))"
                                         " + length(CAST(voice_id AS BLOB)) + length(CAST(live_voice_id AS BLOB))"
                                         " + COALESCE(length(CAST(session_id AS BLOB)), 0) FROM assistant_preferences")
                              .arg(AccountRoom::itemBytes));
    server.route("GET", QStringLiteral("/auth/assistant-preferences"), [this](const Request& r) { return read(r); });
    server.route("PATCH", QStringLiteral("/auth/assistant-preferences"),
                 [this](const Request& r) { return change(r); });
    server.route("GET", QStringLiteral("/auth/assistant-voices"),
                 [this](const Request& r) { return voices(r, false); });
    server.route("GET", QStringLiteral("/auth/assistant-live-voices"),
                 [this](const Request& r) { return voices(r, true); });
}

// Listening comes first because the base address is needed for the links; on failure no sample is
// made and the empty URL goes back to the caller.
QUrl AssistantModule::serveSamples(const QSslConfiguration& tls)
{
    const QUrl base = samples_.listen(tls);
    if (base.isEmpty())
        return base;
    // A short tone a voice, a little higher for each, so two samples sound apart.
    int step = 0;
    // The step is captured by reference and runs on through both loops: the ten live voices get
    // 900 to 1260, the thirteen call voices 1300 to 1780. The path must stay the same as the one
    // in liveVoices and callVoices, or their links lead nowhere.
    const auto add = [this, &step](const QString& id) {
        samples_.put(QStringLiteral("/voice-samples/%1.wav").arg(id), "audio/wav",
                     PhoneCallModule::toneWAV(900 + 40 * step++));
    };
    for (const QJsonValue& voice : liveVoices())
        add(voice.toObject().value(u"id").toString());
    for (const QJsonValue& voice : callVoices())
        add(voice.toObject().value(u"id").toString());
    return base;
}

QJsonArray AssistantModule::liveVoices() const
{
    QJsonArray out;
    for (const VoiceSeed& seed : liveSeeds) {
        const QString id = QString::fromLatin1(seed.id);
        // The name is derived from the id, while recommended is true for cedar alone, the live
        // voice that the default preferences also use.
        QJsonObject voice{{"id", id},
                          {"name", AssistantVoiceRules::capitalizedWords(id)},
                          {"accent", QString::fromLatin1(seed.accent)},
                          {"gender", QString::fromLatin1(seed.gender)},
                          {"recommended", id == u"cedar"}};
        if (samples_.isListening())
            voice.insert(u"preview_audio_url",
                         samples_.baseUrl().toString() + QStringLiteral("/voice-samples/%1.wav").arg(id));
        out.append(voice);
    }
    return out;
}

QJsonArray AssistantModule::callVoices() const
{
    QJsonArray out;
    const auto sample = [this](const QString& id) {
        return samples_.baseUrl().toString() + QStringLiteral("/voice-samples/%1.wav").arg(id);
    };
    for (const VoiceSeed& seed : liveSeeds) {
        const QString live = QString::fromLatin1(seed.id);
        // The capitalised form is part of the id itself, not just of the shown name. The default
        // voice_id "openai-Cedar" in preferences relies on it, as do rows already stored.
        const QString id = QStringLiteral("openai-") + AssistantVoiceRules::capitalizedWords(live);
        QJsonObject voice{{"id", id},
                          {"name", AssistantVoiceRules::capitalizedWords(live)},
                          {"accent", QString::fromLatin1(seed.accent)},
                          {"gender", QString::fromLatin1(seed.gender)},
                          {"recommended", live == u"cedar"},
                          {"live_voice_id", live}};
        // The sample is filed under the call voice's own id, so it is a different file from that
        // of the live twin.
        if (samples_.isListening())
            voice.insert(u"preview_audio_url", sample(id));
        out.append(voice);
    }
    for (const VoiceSeed& seed : otherCallSeeds) {
        const QString id = QString::fromLatin1(seed.id);
        QJsonObject voice{{"id", id},
                          {"name", AssistantVoiceRules::voiceName(id, {})},
                          {"accent", QString::fromLatin1(seed.accent)},
                          {"gender", QString::fromLatin1(seed.gender)},
                          {"recommended", false}};
        // This makes cedar the one live voice with two call voices. The entry comes after
        // "openai-Cedar" in the list, and change depends on that order when it picks a twin.
        if (id == u"11labs-aria")
            voice.insert(u"live_voice_id", QStringLiteral("cedar"));
        if (samples_.isListening())
            voice.insert(u"preview_audio_url", sample(id));
        out.append(voice);
    }
    return out;
}

QJsonObject AssistantModule::preferences(const QUuid& user) const
{
    QSqlQuery q = server_->database().run(
        QStringLiteral(
            "SELECT name, color, voice_id, live_voice_id, session_id FROM assistant_preferences WHERE user_id = ?"),
        {uuidLower(user)});
    // Without a row the defaults are answered but not written, so reading leaves the table and the
    // room count untouched. They carry no session_id.
    if (!q.next())
        return QJsonObject{
            {"name", "Quibb"}, {"color", "green"}, {"voice_id", "openai-Cedar"}, {"live_voice_id", "cedar"}};
    QJsonObject out{{"name", q.value(0).toString()},
                    {"color", q.value(1).toString()},
                    {"voice_id", q.value(2).toString()},
                    {"live_voice_id", q.value(3).toString()}};
    // A NULL session leaves the key out altogether, which is also how store recognises that there
    // is none.
    if (!q.value(4).isNull())
        out.insert(u"session_id", q.value(4).toString());
    return out;
}

qsizetype AssistantModule::keptBytes(const QJsonObject& p)
{
    qsizetype bytes = AccountRoom::itemBytes;
    // A missing session_id reads as an empty string here, the counterpart of the COALESCE to 0 in
    // the recount query.
    for (const char* key : {"name", "color", "voice_id", "live_voice_id", "session_id"})
        bytes += storedBytes(p.value(QLatin1StringView(key)).toString());
    return bytes;
}

// Replaces the whole row, so the caller has to pass complete preferences, not only the changed
// fields.
void AssistantModule::store(const QUuid& user, const QJsonObject& p)
{
    // What the defaults take is counted only once a row holds them.
    QSqlQuery stored = server_->database().run(QStringLiteral("SELECT 1 FROM assistant_preferences WHERE user_id = ?"),
                                               {uuidLower(user)});
    // Must be read before the row is replaced. For a first row the full size is counted, later
    // only the difference: a stored name going from "Quibb" to "Max" counts -2.
    const qsizetype before = stored.next() ? keptBytes(preferences(user)) : 0;
    // Ends the SELECT so that no read is still open on the table when the row is written.
    stored.finish();
    server_->room().count(user, keptBytes(p) - before);
    const QJsonValue session = p.value(u"session_id");
    // With no session the value bound is a null string variant, so the column becomes NULL and not
    // an empty text, and preferences leaves the key out again.
    server_->database().run(
        QStringLiteral(
            "INSERT OR REPLACE INTO assistant_preferences (user_id, name, color, voice_id, live_voice_id, session_id)"
            " VALUES (?, ?, ?, ?, ?, ?)"),
        {uuidLower(user), p.value(u"name").toString(), p.value(u"color").toString(), p.value(u"voice_id").toString(),
         p.value(u"live_voice_id").toString(),
         session.isString() ? QVariant(session.toString()) : QVariant(QMetaType::fromType<QString>())});
}

Response AssistantModule::read(const Request& request)
{
    const auto user = server_->signedInAccount(request);
    if (!user)
        return Response::unauthenticated(request);
    return Response::json(preferences(*user));
}

Response AssistantModule::voices(const Request& request, bool live)
{
    const auto user = server_->signedInAccount(request);
    if (!user)
        return Response::unauthenticated(request);
    return Response::json(QJsonObject{{"voices", live ? liveVoices() : callVoices()}});
}

// Applies a partial change: fields absent from the body keep their value. An empty object is
// accepted too, and stores the defaults as a row if the account had none.
Response AssistantModule::change(const Request& request)
{
    const auto user = server_->signedInAccount(request);
    if (!user)
        return Response::unauthenticated(request);
    if (auto refused = bodyTooLarge(request, smallBodyBytes))
        return *refused;
    const auto body = request.jsonObject();
    if (!body)
        return Response::error(422, QStringLiteral("The body must be a JSON object."));
    // Types are checked up front because toString would turn a number or null into an empty
    // string. This covers voice_id and live_voice_id even when shared_voice_id later overrides
    // them.
    for (const char* key : {"name", "color", "voice_id", "live_voice_id", "shared_voice_id"})
        if (body->contains(QLatin1StringView(key)) && !body->value(QLatin1StringView(key)).isString())
            return Response::error(422, QStringLiteral("%1 must be a string.").arg(QLatin1StringView(key)));
    if (body->contains(u"confirm_session_reset") && !body->value(u"confirm_session_reset").isBool())
        return Response::error(422, QStringLiteral("confirm_session_reset must be a boolean."));

    // Everything is checked before anything changes, so a refused change leaves the account as it was.
    const QJsonObject current = preferences(*user);
    // Starting from the current values carries session_id and every unmentioned field into the row
    // that store replaces.
    QJsonObject next = current;
    bool renamed = false;
    if (body->contains(u"name")) {
        const QString given = body->value(u"name").toString();
        if (!AssistantNameRule::isValid(given))
            return Response::error(
                422, QStringLiteral("Use 1–40 letters, numbers, spaces, apostrophes, hyphens, or periods."));
        const QString name = trimmedWhitespaceAndNewlines(given).toString();
        // Compared after trimming, so " Quibb " sent to an assistant named "Quibb" is no rename:
        // it needs no confirmation and keeps the chat.
        if (name != current.value(u"name").toString()) {
            // A missing confirm_session_reset counts as false, so a rename without it is answered
            // with 409 and the client can ask the user first.
            if (!body->value(u"confirm_session_reset").toBool())
                return Response::error(409,
                                       QStringLiteral("Renaming the assistant starts a new chat; confirm to go on."));
            next.insert(u"name", name);
            renamed = true;
        }
    }
    if (body->contains(u"color")) {
        const QString color = body->value(u"color").toString();
        if (!AssistantColours::names().contains(color))
            return Response::error(422, QStringLiteral("Unknown color."));
        next.insert(u"color", color);
    }
    const QJsonArray calls = callVoices();
    // A shared voice sets both voices at once and takes precedence: voice_id and live_voice_id in
    // the same body are then ignored.
    if (body->contains(u"shared_voice_id")) {
        const QString live = body->value(u"shared_voice_id").toString();
        QString twin;
        // The first match wins. For "cedar" both "openai-Cedar" and "11labs-aria" fit, and the
        // former is taken because it is listed first.
        for (const QJsonValue& voice : calls)
            if (twin.isEmpty() && voice.toObject().value(u"live_voice_id").toString() == live)
                twin = voice.toObject().value(u"id").toString();
        if (!listed(liveVoices(), live) || twin.isEmpty())
            return Response::error(422, QStringLiteral("Unknown shared voice."));
        next.insert(u"live_voice_id", live);
        next.insert(u"voice_id", twin);
    } else {
        if (body->contains(u"voice_id")) {
            if (!listed(calls, body->value(u"voice_id").toString()))
                return Response::error(422, QStringLiteral("Unknown voice."));
            next.insert(u"voice_id", body->value(u"voice_id"));
        }
        if (body->contains(u"live_voice_id")) {
            if (!listed(liveVoices(), body->value(u"live_voice_id").toString()))
                return Response::error(422, QStringLiteral("Unknown live voice."));
            next.insert(u"live_voice_id", body->value(u"live_voice_id"));
        }
    }
    // A new name is a new assistant: the main chat starts again under a new session, in the same
    // transaction as the name.
    ConversationModule& conversation = server_->module<ConversationModule>();
    StandInTransaction transaction(server_->database());
    // The new session has to be in the preferences before they are stored, so that name and
    // session land in the same row.
    if (renamed)
        next.insert(u"session_id", conversation.resetMainChat(*user));
    store(*user, next);
    // A failed commit returns here, before the conversation module is told of a reset that was not
    // kept.
    if (const auto failure = transaction.commit())
        return writeFailed(*failure);
    // Called only after the commit, when the new session is already what other reads will find.
    if (renamed)
        conversation.mainChatReset(*user);
    return Response::json(next);
}

} // namespace tessary::standin
