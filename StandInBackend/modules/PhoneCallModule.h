#pragma once

#include "StandInBackend/StandInServer.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

namespace tessary::standin {

// The assistant's phone calls: a call's detail and its live event stream, both authenticated by
// the web-session cookie. Every opened stream first replays the transcript from its start, then
// carries what the test or demo adds while the call is live.
class PhoneCallModule : public StandInModule {
public:
    void install(StandInServer& server) override;

    // Adds a call that belongs to `owner`; `detail` is its wire form (call_id, status, transcript…).
    void addCall(const QUuid& owner, QJsonObject detail);
    // A line spoken on the call: added to its transcript and sent on each open stream.
    void addTurn(const QString& callID, const QString& role, const QString& content);
    // The call ends: status, completion time and duration are set, every open stream gets
    // "ended" and is finished.
    void endCall(const QString& callID, const QString& status = QStringLiteral("completed"),
                 std::optional<double> durationSeconds = std::nullopt);
    void setRecording(const QString& callID, const QString& url);
    // Cuts every open stream of the call without finishing it, as a lost connection would.
    void dropStreams(const QString& callID);

    std::optional<QJsonObject> call(const QString& callID) const;
    int openStreamCount() const;

private:
    struct Stream {
        std::shared_ptr<StreamWriter> writer;
        QString token;
    };
    struct Call {
        QUuid owner;
        QJsonObject detail;
        std::vector<Stream> streams;
    };

    // The call the request names, when its cookie belongs to the call's owner; else the answer.
    std::optional<Response> refuse(const Request& request, Call** call);
    Response detail(const Request& request);
    void events(const Request& request, std::shared_ptr<StreamWriter> writer);
    void broadcast(Call& call, const QByteArray& frame);

    StandInServer* m_server = nullptr;
    QHash<QString, Call> m_calls;
};

} // namespace tessary::standin
