#pragma once

#include "StandInBackend/StandInServer.h"
#include "StandInBackend/modules/VoicePeer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <deque>
#include <memory>
#include <vector>

namespace tessary::standin {

// Live voice: "voice/session" answers the client's complete offer with a real WebRTC peer on
// loopback (VoicePeer); the session's event stream carries what the assistant shares; close
// ends the peer and the streams; diagnostics are recorded as posted.
class VoiceModule : public StandInModule {
public:
    // What a call's opening carries, far past the application's: its offer, its time zone's name and the
    // chat session it belongs to; past them, 400 as any other malformed opening. An account keeps its
    // newest sessions: an older one ends and is forgotten. A diagnostics batch is at most what the
    // application saves of one (past it, 413), and the newest are kept. Each is held in its account's room.
    static constexpr qsizetype maxOfferBytes = 64 * 1024;
    static constexpr qsizetype maxNameCharacters = 128;
    static constexpr int maxSessions = 4;
    static constexpr qsizetype maxDiagnosticsBytes = 64 * 1024;
    static constexpr int maxDiagnostics = 100;

    struct Session {
        QUuid id; // the backend's session id, answered to the client
        QUuid clientID; // the call id the client chose
        QUuid owner;
        QString voiceSessionID;
        QString timezone;
        QString offer;
        std::unique_ptr<VoicePeer> peer;
        std::vector<std::shared_ptr<StreamWriter>> streams;
        bool closed = false;
        qsizetype bytes = 0; // what it is held for
    };

    void install(StandInServer& server) override;

    // How the next peers behave.
    VoicePeer::Options peerOptions;

    // The session opened for the client's call id, or the session with this id.
    Session* session(const QUuid& id);
    const std::vector<std::unique_ptr<Session>>& sessions() const { return sessions_; }
    // Every diagnostics batch posted, by the id in its path, in arrival order.
    QList<QPair<QUuid, QJsonArray>> diagnostics() const { return diagnostics_; }

    // The assistant shares these items: one event on every open stream of the session.
    void share(const QUuid& id, const QJsonArray& items);
    // The provider ends the call on the control channel.
    void hangUp(const QUuid& id);
    int openStreamCount(const QUuid& id);

private:
    void createSession(const Request& request, std::shared_ptr<StreamWriter> writer);
    void events(const Request& request, std::shared_ptr<StreamWriter> writer);
    Response close(const Request& request);
    Response postDiagnostics(const Request& request);
    // The session the path names, when it belongs to the caller; else the refusal.
    std::optional<Response> refuse(const Request& request, Session** session);
    void broadcast(Session& session, const QJsonObject& event);
    // Ends the session's call and its streams.
    void end(Session& session);

    struct Diagnostics {
        QUuid poster;
        qsizetype bytes = 0;
    };
    StandInServer* server_ = nullptr;
    std::vector<std::unique_ptr<Session>> sessions_;
    QList<QPair<QUuid, QJsonArray>> diagnostics_;
    std::deque<Diagnostics> posted_; // beside each batch of `diagnostics_`
};

} // namespace tessary::standin
