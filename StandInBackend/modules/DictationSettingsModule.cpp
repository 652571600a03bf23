/*
 * Serves each account's vocabulary as one JSON array in one database row. GET and PUT both enter
 * through receive(), which either parks the request for release() or answers it at once; answer()
 * then applies a queued failure, checks the account, and for a PUT validates and stores the words.
 * Both methods end by reading the row back. The room's figure for a row is worked out in
 * install(), keptBytes() and setWords(), and the three must stay in step.
 */
#include "StandInBackend/modules/DictationSettingsModule.h"

#include "StandInBackend/AccountRoom.h"
#include "StandInBackend/StandInDatabase.h"
#include "StandInBackend/modules/AccountModule.h"
#include "TessaryCore/base/UuidText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

namespace tessary::standin {

namespace {

QByteArray stored(const std::vector<QString>& words)
{
    QJsonArray list;
    for (const QString& word : words)
        list.append(word);
    return QJsonDocument(list).toJson(QJsonDocument::Compact);
}

void write(StreamWriter& writer, const Response& response)
{
    HeaderList headers = response.headers;
    writer.begin(response.status, headers);
    writer.write(response.body);
    writer.finish();
}

} // namespace

void DictationSettingsModule::install(StandInServer& server)
{
    server_ = &server;
    server.database().run(QStringLiteral("CREATE TABLE IF NOT EXISTS dictation_vocabulary ("
                                         " user_id TEXT PRIMARY KEY, words TEXT NOT NULL)"));
    // In SQLite, length() of text counts characters; the cast makes it count bytes, as
    // QByteArray::size() does when words are saved. An "é" is one character but two bytes in
    // UTF-8.
    server.room().recount(QStringLiteral("vocabulary"),
                          QStringLiteral("SELECT user_id, %1 + length(CAST(words AS BLOB)) FROM dictation_vocabulary")
                              .arg(AccountRoom::itemBytes));
    const QString path = QString::fromLatin1(vocabularyPath);
    for (const char* method : {"GET", "PUT"}) {
        // A stream route hands over the writer, which lets receive() keep it and answer later; a
        // plain route has to return its response at once.
        server.streamRoute(method, path, [this](const Request& request, std::shared_ptr<StreamWriter> writer) {
            receive(request, std::move(writer));
        });
    }
}

// Uses up only the first matching entry, so queueing "GET" twice holds two reads, and a queued
// "PUT" is left alone by them.
bool DictationSettingsModule::take(std::deque<QByteArray>& from, const QByteArray& method)
{
    for (auto it = from.begin(); it != from.end(); ++it) {
        if (*it == method) {
            from.erase(it);
            return true;
        }
    }
    return false;
}

void DictationSettingsModule::receive(const Request& request, std::shared_ptr<StreamWriter> writer)
{
    if (take(holds_, request.method)) {
        held_.push_back({request, std::move(writer)});
        return;
    }
    write(*writer, answer(request));
}

void DictationSettingsModule::release()
{
    // The list is emptied before anything is answered, so the loop walks a list that no newly held
    // request can be added to.
    std::vector<Held> held = std::exchange(held_, {});
    for (Held& h : held)
        write(*h.writer, answer(h.request));
}

Response DictationSettingsModule::answer(const Request& request)
{
    // Queued failures come before the account check, so even a request that is not signed in uses
    // one up. A held request meets them only on release, by which time another request of the same
    // method may have taken the entry.
    for (auto it = failures_.begin(); it != failures_.end(); ++it) {
        if (it->first == request.method) {
            const int status = it->second;
            failures_.erase(it);
            return Response::error(status, QStringLiteral("Vocabulary unavailable"));
        }
    }
    const auto user = server_->signedInAccount(request);
    if (!user)
        return Response::unauthenticated(request);
    if (request.method == "PUT") {
        // A prefix match, so a charset parameter after the media type is accepted.
        if (!request.header("Content-Type").startsWith("application/json"))
            return Response::error(415, QStringLiteral("JSON expected"));
        if (request.body.size() > maxBodyBytes)
            return Response::error(413, QStringLiteral("Vocabulary too large"));
        const auto body = request.jsonObject();
        if (!body || !body->value("words").isArray())
            return Response::error(422, QStringLiteral("words are required"));
        const QJsonArray sent = body->value("words").toArray();
        if (sent.size() > maxWords)
            return Response::error(422, QStringLiteral("A vocabulary holds at most 100 words."));
        // Every word is checked before anything is stored, so one bad word refuses the whole list
        // and the old vocabulary stays.
        std::vector<QString> words;
        for (const QJsonValue& word : sent) {
            if (!word.isString())
                return Response::error(422, QStringLiteral("words are text"));
            // Two bounds, because one visible character can take several UTF-16 units: a word may
            // have 80 characters, but never more than 32 * 80 = 2560 units.
            if (!fitsBound(word.toString(), maxWordUnits, maxWordCharacters))
                return Response::error(422, QStringLiteral("A word is at most 80 characters."));
            words.push_back(word.toString());
        }
        // The list is replaced whole, so only the difference needs room: going from 100 stored
        // bytes to 120 asks for 20, and a shorter list gives a negative number. The fixed item
        // cost cancels out except on an account's first save.
        const qsizetype more = AccountRoom::itemBytes + stored(words).size() - keptBytes(*user);
        if (!server_->room().fits(*user, more))
            return Response::error(413, QStringLiteral("There is no room for more words."));
        if (const auto failure = setWords(*user, words))
            return writeFailed(*failure);
    }
    QJsonArray list;
    for (const QString& word : words(*user))
        list.append(word);
    return Response::json(QJsonObject{{"words", list}});
}

std::vector<QString> DictationSettingsModule::words(const QUuid& user) const
{
    QSqlQuery q = server_->database().run(QStringLiteral("SELECT words FROM dictation_vocabulary WHERE user_id = ?"),
                                          {uuidLower(user)});
    std::vector<QString> words;
    if (!q.next())
        return words;
    for (const QJsonValue& word : QJsonDocument::fromJson(q.value(0).toByteArray()).array())
        words.push_back(word.toString());
    return words;
}

// An emptied vocabulary still has its row, holding "[]", and so counts as the item cost plus 2
// bytes; 0 means that nothing was ever saved.
qsizetype DictationSettingsModule::keptBytes(const QUuid& user) const
{
    QSqlQuery q = server_->database().run(
        QStringLiteral("SELECT length(CAST(words AS BLOB)) FROM dictation_vocabulary WHERE user_id = ?"),
        {uuidLower(user)});
    return q.next() ? AccountRoom::itemBytes + qsizetype(q.value(0).toLongLong()) : 0;
}

// Checks neither the word limits nor the room, which answer() does beforehand; a direct caller
// gets its words counted as they are.
std::optional<WriteFailure> DictationSettingsModule::setWords(const QUuid& user, const std::vector<QString>& words)
{
    const QByteArray text = stored(words);
    StandInTransaction transaction(server_->database());
    // The count has to precede the replacement: afterwards keptBytes() would measure the new row
    // and the difference would be 0.
    server_->room().count(user, AccountRoom::itemBytes + text.size() - keptBytes(user));
    server_->database().run(
        QStringLiteral("INSERT OR REPLACE INTO dictation_vocabulary (user_id, words) VALUES (?, ?)"),
        {uuidLower(user), text});
    return transaction.commit();
}

} // namespace tessary::standin
