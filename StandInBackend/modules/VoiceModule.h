#pragma once

#include "StandInBackend/StandInServer.h"
#include "StandInBackend/modules/VoicePeer.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <memory>
#include <vector>

namespace tessary::standin {

// Live voice: "voice/session" answers the client's complete offer with a real WebRTC peer on
// loopback (VoicePeer); the session's event stream carries what the assistant shares; close
// ends the peer and the streams; diagnostics are recorded as posted.
class VoiceModule : public StandInModule {
public:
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

    StandInServer* server_ = nullptr;
    std::vector<std::unique_ptr<Session>> sessions_;
    QList<QPair<QUuid, QJsonArray>> diagnostics_;
};

} // namespace tessary::standin
