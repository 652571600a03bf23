#pragma once

#include "StandInBackend/StandInServer.h"

#include <QHash>
#include <QSet>
#include <QJsonObject>
#include <QSslConfiguration>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

class QSslServer;

namespace tessary::standin {

// The assistant's phone calls and the saved live voice conversations: a call's detail and its
// live event stream (both authenticated by the web-session cookie), the call list, short
// call links, the voice conversation pages and details, contact identities, and the call
// recordings, which are served over TLS alone. Every opened stream first replays the transcript
// from its start, then carries what the test or demo adds while the call is live.
class PhoneCallModule : public StandInModule {
public:
    PhoneCallModule();
    ~PhoneCallModule() override;

    void install(StandInServer& server) override;

    // Voice conversations per page; the call list takes its "limit".
    int voicePageSize = 20;
    // The first call list an account asks for gets a few calls, conversations and contacts,
    // one of them a call that plays out live.
    bool seedDemo = false;

    // Adds a call that belongs to `owner`; `detail` is its wire form (call_id, status, transcript…).
    void addCall(const QUuid& owner, QJsonObject detail);
    // A line spoken on the call: added to its transcript and sent on each open stream.
    void addTurn(const QString& callID, const QString& role, const QString& content);
    // The call ends: status, completion time, duration and outcome are set, every open stream
    // gets "ended" and is finished.
    void endCall(const QString& callID, const QString& status = QStringLiteral("completed"),
                 std::optional<double> durationSeconds = std::nullopt,
                 std::optional<QString> disposition = std::nullopt, std::optional<QString> summary = std::nullopt);
    // A call that connects after `stepMs`, speaks each line `stepMs` apart and then ends
    // completed with `disposition`.
    void playScriptedCall(const QUuid& owner, QJsonObject detail, const QList<QPair<QString, QString>>& lines,
                          int stepMs, const QString& disposition);
    void setRecording(const QString& callID, const QString& url);
    // Cuts every open stream of the call without finishing it, as a lost connection would.
    void dropStreams(const QString& callID);

    // A short link "/l/<code>" answers 302 to the call's full link on `webHost`.
    void addShortLink(const QString& code, const QString& callID, const QString& webHost);

    // A saved voice conversation in its wire form (id, started_at, ended_at, transcript,
    // shared_items, and the summary's preview and duration_seconds).
    void addVoiceConversation(const QUuid& owner, QJsonObject detail);
    void setVoiceConversation(const QString& id, QJsonObject detail);
    // A contact of `owner` found by its phone number.
    void addContact(const QUuid& owner, const QString& number, const QString& name);
    // A saved contact found by its e-mail address.
    void addEmailContact(const QUuid& owner, const QString& address, const QString& name);

    // Starts serving recordings over TLS on a loopback port of its own; returns its https base
    // URL, or an empty URL when it can't listen.
    QUrl serveRecordings(const QSslConfiguration& tls);
    // The call's recording: these bytes at https://127.0.0.1:<port>/recordings/<call id>.wav.
    void setRecordingAudio(const QString& callID, QByteArray audio);
    // The requests the recording server answered, as received.
    const QList<RecordedRequest>& recordingRequests() const { return recordingRequests_; }
    // A mono 16-bit PCM WAV of a soft tone.
    static QByteArray toneWAV(int milliseconds, int sampleRate = 8000);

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
    struct Voice {
        QUuid owner;
        QJsonObject detail;
    };
    struct Contact {
        QUuid owner;
        QString kind; // "phone" or "email"
        QString value;
        QString name;
    };

    // The call the request names, when its cookie belongs to the call's owner; else the answer.
    std::optional<Response> refuse(const Request& request, Call** call);
    Response detail(const Request& request);
    void events(const Request& request, std::shared_ptr<StreamWriter> writer);
    void broadcast(Call& call, const QByteArray& frame);
    Response listCalls(const Request& request);
    Response shortLink(const Request& request);
    Response voicePage(const Request& request);
    Response voiceDetail(const Request& request);
    Response identities(const Request& request);
    void answerRecording(RawRequest raw, QTcpSocket* socket);
    void seed(const QUuid& owner);

    StandInServer* server_ = nullptr;
    QHash<QString, Call> calls_;
    std::vector<QString> callOrder_;
    QHash<QString, QPair<QString, QString>> shortLinks_; // code → call id, web host
    std::vector<QString> voiceOrder_;
    QHash<QString, Voice> voices_;
    std::vector<Contact> contacts_;
    QSet<QUuid> seeded_;
    // Before the server, whose connections give their share back as they go.
    BodyBudget recordingBodies_{16 * 1024 * 1024};
    std::unique_ptr<QSslServer> recordingServer_;
    QHash<QString, QByteArray> recordings_;
    QList<RecordedRequest> recordingRequests_;
};

} // namespace tessary::standin
