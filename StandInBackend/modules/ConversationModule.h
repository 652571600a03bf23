#pragma once

#include "StandInBackend/StandInDatabase.h"
#include "StandInBackend/StandInServer.h"
#include "TessaryCore/conversation/ConversationComposerRules.h"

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
    // A turn as the composer and the share sheet send it: its text, and at most four files of at most
    // 3 MiB, each with a name as long as a file's name can be and a media type. Past them, 413 for a
    // file's size and 422 otherwise. Every message, file and chat session is counted in the account's
    // room; a new conversation gives its messages' room back.
    static constexpr qsizetype maxTextUnits = ConversationComposerLimits::messageUnits;
    static constexpr int maxAttachments = ConversationComposerLimits::attachments;
    static constexpr qint64 maxAttachmentBytes = ConversationComposerLimits::attachmentBytes;
    static constexpr qsizetype maxFileNameBytes = 255;
    static constexpr qsizetype maxContentTypeBytes = 255;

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
    // transaction, counted in the room whether or not it fits; returns its URL.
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
    // Why the request names no chat: a chat id is a UUID, or none for the main chat.
    static std::optional<Response> chatRefusal(const Request& request);
    StandInDatabase& db() const;
    // The chat's session id as written; empty before ensureSession() has written one.
    QString sessionID(const QString& key) const;
    std::optional<Response> ensureSession(const QUuid& user, const QString& key);
    // The chat's first session, within the caller's transaction, counted in the room whether or not it fits.
    void writeSession(const QUuid& user, const QString& key);
    // A new session for the chat, written within the caller's transaction; returns its id.
    QString writeFreshSession(const QUuid& user, const QString& key);
    // What follows a fresh session once it is written: no running reply, and the streams hear of it.
    void freshSessionStarted(const QString& key);
    // Within the caller's transaction, whose commit answers any failure.
    void setSessionID(const QString& key, const QString& sessionID);
    // Within the caller's transaction; the message is counted in the room whether or not it fits.
    void appendMessage(const QString& key, const QJsonObject& message);
    // Forgets what is kept of a chat that has no running reply and no open stream.
    void forgetIdle(const QString& key);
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
