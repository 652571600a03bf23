#pragma once

#include "StandInBackend/StandInServer.h"
#include "StandInBackend/StandInTlsFiles.h"
#include "StandInBackend/modules/HeldAnswers.h"

#include <QSslConfiguration>
#include <QUuid>

#include <map>
#include <vector>

namespace tessary::standin {

// The assistant's own number per account: enabling gets a number whose texting reads
// "activating" for a few status reads and then "enabled"; it can be disabled and released.
// A number once enabled has made-up conversations: one with hundreds of messages from a saved
// contact, others short, in cursor pages (newest first), with picture attachments on a TLS port of
// their own and a read marker that a mark-read really clears.
class SmsModule : public StandInModule {
public:
    struct Number {
        QString status = QStringLiteral("disabled");
        QString number;
        QString readiness;
        int activatingReads = 0;
    };
    struct Message {
        QString id;
        QString direction;
        QString body;
        QStringList media;
        QString status;
        QString timestamp;
    };
    struct Thread {
        QString peer;
        std::vector<Message> messages; // oldest first
        bool unread = false;
    };

    static constexpr int threadsPerPage = 20;
    static constexpr int messagesPerPage = 50;
    static constexpr int longThreadMessages = 320;
    static constexpr const char* longThreadPeer = "+14155550101";

    void install(StandInServer& server) override;

    // Starts serving attachment pictures over TLS; returns the https base of their links.
    QUrl serveFiles(const QSslConfiguration& tls);
    const StandInTlsFiles& files() const { return files_; }

    // How many status reads texting stays "activating" after an enable.
    int activatingPolls = 2;
    // The number handed out on the next first enable.
    QString nextNumber = QStringLiteral("+15550142000");

    const Number& number(const QUuid& user) { return numbers_[user]; }
    // The account's conversations, newest first (made when its number was first enabled).
    const std::vector<Thread>& threads(const QUuid& user) { return threads_[user]; }
    // Makes the made-up conversations of an account, as a first enable does.
    void seedThreads(const QUuid& user);
    // Puts a conversation first, replacing one with the same peer.
    void putThread(const QUuid& user, Thread thread);

    // ---- scripts ----
    HeldAnswers held;
    // The next request of the method (to `path`, when given) answers this status and changes nothing
    // (401, 404, 409, 500).
    void failNext(const QByteArray& method, int status, const QString& path = {})
    {
        failures_.push_back({method, path, status});
    }
    // Every page hands out the cursor it was asked with.
    bool repeatCursor = false;

private:
    Response summary(const Request& request);
    Response change(const Request& request, const QString& action);
    Response threadList(const Request& request);
    Response messageList(const Request& request);
    Response markRead(const Request& request);
    std::optional<Response> refuse(const Request& request, QUuid& user);
    QString mediaBase() const;

    StandInServer* server_ = nullptr;
    std::map<QUuid, Number> numbers_;
    std::map<QUuid, std::vector<Thread>> threads_;
    struct Failure {
        QByteArray method;
        QString path;
        int status = 500;
    };
    std::vector<Failure> failures_;
    StandInTlsFiles files_;
};

} // namespace tessary::standin
