#pragma once

#include "StandInBackend/StandInServer.h"

#include <deque>
#include <map>
#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

#include <optional>
#include <vector>

namespace tessary::standin {

// One-time vault requests and the previews of chat link cards, reached without a session: a request
// opens with its token, is submitted once (a second submit is "vault_request_saved"), and can be
// expired or unavailable. A message asking for "vault login", "vault card", "vault membership" or
// "verification code" is answered with a new request's link on the staging web host.
class VaultRequestModule : public StandInModule {
public:
    enum class Endpoint { open, submit, preview, image, favicon, setupPreview, setupImage };

    // A scripted answer for the next requests to one endpoint.
    struct Script {
        Endpoint endpoint = Endpoint::open;
        std::optional<int> status; // answer with this status and body instead
        QByteArray body;
        QByteArray location; // a Location header (for a redirect)
        bool slowBody = false; // the usual answer, one byte every `slowIntervalMs`
        int times = 1; // -1 for all
        bool applyFirst = false; // with a status: the request takes effect, then that status answers
        bool held = false; // the answer, made now, waits for releaseHeld()
    };

    struct Record {
        QUuid id;
        QString token;
        QString state = QStringLiteral("ready"); // ready, saved, filled, expired, unavailable, …
        QJsonObject preset; // empty for a verification request
        QString title; // the item's title the form starts with
        QJsonArray fields;
        QJsonObject verification; // empty for a preset request
        QString outcome; // the state a good code ends in ("filled", "page_changed", …)
        QString previewTitle;
        std::optional<QJsonObject> submitted; // the body of the submission that saved it
        int opens = 0;
        int submits = 0;
    };

    // What the stand-in keeps of requests anyone with a link may send: a submission far past a form's few
    // fields (past it, 413), the newest requests, and the newest asked-for domains, each as long as a
    // domain name can be (past it, 400).
    static constexpr qsizetype maxSubmissionBytes = 256 * 1024;
    static constexpr int maxRecords = 1000;
    static constexpr int maxDomains = 100;
    static constexpr qsizetype maxDomainCharacters = 253;

    void install(StandInServer& server) override;

    // New requests, ready to open; each with a fresh token. Past `maxRecords` the oldest is forgotten.
    Record& addLogin(const QString& site = QStringLiteral("Acme"));
    Record& addCard();
    Record& addMembership();
    Record& addVerification(std::optional<int> length = 6, const QString& source = QStringLiteral("sms"));
    // The link the assistant sends: https://staging-app.tessary.app/vault/fill/<id>#<token>.
    static QString linkOf(const Record& record);

    Record* record(const QUuid& id);
    const std::vector<QString>& faviconDomains() const { return faviconDomains_; }
    void script(Script script) { scripts_.push_back(std::move(script)); }
    // Sends the answers held back, in the order they were held.
    void releaseHeld();
    qsizetype heldCount() const { return qsizetype(held_.size()); }

    int slowIntervalMs = 100;

private:
    Record& add(Record record);
    std::optional<Script> takeScript(Endpoint endpoint);
    // Answers with the handler's response, or as scripted: instead of it, after it, or slowly.
    void answer(Endpoint endpoint, const std::function<Response()>& handle, std::shared_ptr<StreamWriter> writer);
    Response open(const Request& request);
    Response submit(const Request& request);
    Response preview(const Request& request);
    Response image(const Request& request);
    Response favicon(const Request& request);
    Response setupPreview(const Request& request);
    // The record the request names, when its token is the record's.
    Record* authorised(const Request& request);

    StandInServer* server_ = nullptr;
    std::vector<std::pair<std::shared_ptr<StreamWriter>, Response>> held_;
    std::map<QUuid, Record> records_; // references to records stay valid as others are added
    std::deque<QUuid> made_; // the records in the order they were made
    std::vector<Script> scripts_;
    std::vector<QString> faviconDomains_;
};

} // namespace tessary::standin
