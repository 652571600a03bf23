#pragma once

#include "StandInBackend/StandInServer.h"
#include "StandInBackend/StandInTlsFiles.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUuid>

namespace tessary::standin {

// The account's assistant: its preferences (name, colour, call voice, live voice), kept in the
// database, the two voice lists, and short generated samples of each voice served over TLS.
class AssistantModule : public StandInModule {
public:
    void install(StandInServer& server) override;

    // Serves the voice samples on a TLS port of their own; until then the lists carry no sample
    // addresses. Returns the https base URL, empty when it can't listen.
    QUrl serveSamples(const QSslConfiguration& tls);
    const StandInTlsFiles& samples() const { return samples_; }

    // The lists as served, sample addresses included once samples are served.
    QJsonArray liveVoices() const;
    QJsonArray callVoices() const;
    // The stored preferences of a user, the defaults when none are stored.
    QJsonObject preferences(const QUuid& user) const;

private:
    Response read(const Request& request);
    Response change(const Request& request);
    Response voices(const Request& request, bool live);
    // Within the caller's transaction, counted in the account's room: the preferences are bounded.
    void store(const QUuid& user, const QJsonObject& preferences);
    static qsizetype keptBytes(const QJsonObject& preferences);

    StandInServer* server_ = nullptr;
    StandInTlsFiles samples_;
};

} // namespace tessary::standin
