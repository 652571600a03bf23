#pragma once

#include "StandInBackend/StandInDatabase.h"
#include "StandInBackend/StandInServer.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tessary::standin {

// The main chat and side chats: sessions, history pages, the streamed event feed, turns with a
// scripted assistant reply, cancel, snapshots and file downloads.
class ConversationModule : public StandInModule {
public:
    static constexpr int pageSize = 20;

    void install(StandInServer& server) override;

    // Time between two text deltas of the scripted reply; 0 sends them all at once.
    int replyStepMs = 40;
    // Other modules' answers to some messages; the first that answers replaces the echo.
    std::vector<std::function<std::optional<QString>(const QUuid& user, const QString& text)>> replyHooks;
    // Number of open event streams, for tests that watch a client disconnect.
    int openStreamCount() const;
    // Ends every open event stream cleanly, as a stream's idle time-out ends it.
    void endStreams();
    // Stores a file of the user's conversation under "uploads" or "artifacts", within the caller's
    // transaction; returns its URL.
    QString addFile(const QUuid& owner, const QString& folder, const QString& name, const QString& contentType,
                    const QByteArray& bytes);
    // Empties the user's main chat under a new session, as a rename of the assistant does, within the
    // caller's transaction; returns the new session id. Once that has committed, mainChatReset() ends
    // the chat's running reply and tells its streams.
    QString resetMainChat(const QUuid& user);
    void mainChatReset(const QUuid& user);

private:
    // What lives only while the server runs: the turn being answered and the open event streams.
    // Sessions, messages and uploaded files are kept in the stand-in's database.
    struct Chat {
        std::optional<QString> runningTurn;
        std::vector<std::pair<std::shared_ptr<StreamWriter>, QString>> streams; // writer, session token
        quint64 replyGeneration = 0;
    };

    static QString chatKey(const QUuid& user, const Request& request);
    StandInDatabase& db() const;
    // The chat's session id as written; empty before ensureSession() has written one.
    QString sessionID(const QString& key) const;
    std::optional<WriteFailure> ensureSession(const QString& key);
    // A new session for the chat, written within the caller's transaction; returns its id.
    QString writeFreshSession(const QString& key);
    // What follows a fresh session once it is written: no running reply, and the streams hear of it.
    void freshSessionStarted(const QString& key);
    // Within the caller's transaction, whose commit answers any failure.
    void setSessionID(const QString& key, const QString& sessionID);
    void appendMessage(const QString& key, const QJsonObject& message);
    // The chat's running turn is kept in the database too so that a reply the server's death cut
    // off is found at the next start; the caller sets Chat::runningTurn once this has landed.
    std::optional<WriteFailure> writeRunningTurn(const QString& key, const std::optional<QString>& turnID);
    // Replies left running by a previous run end as failed messages of their turns.
    void failCutReplies();
    void broadcast(Chat& chat, const QJsonObject& event);
    void startReply(const QUuid& user, const QString& chatKey, const QString& turnID, const QString& text);
    void replyStep(const QUuid& user, const QString& chatKey, const QString& turnID, quint64 generation,
                   const QStringList& words, int shown);
    QJsonObject sessionJson(const QString& key);

    Response session(const Request& request);
    Response reset(const Request& request);
    Response snapshot(const Request& request);
    Response page(const Request& request);
    void events(const Request& request, std::shared_ptr<StreamWriter> writer);
    Response turn(const Request& request);
    Response cancel(const Request& request);
    Response file(const Request& request, const QString& key);

    StandInServer* server_ = nullptr;
    QHash<QString, Chat> chats_; // user id + chat id
};

} // namespace tessary::standin
