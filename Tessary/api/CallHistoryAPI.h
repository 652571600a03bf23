#pragma once

#include "Tessary/api/APIClient.h"
#include "Tessary/api/ContactIdentitiesAPI.h"
#include "Tessary/api/ConversationAPI.h"
#include "TessaryCore/net/CallHistoryClient.h"

#include <QNetworkAccessManager>

#include <chrono>

namespace tessary {

// The calls history, contact look-ups and saved voice conversations over the application's
// transport, with the bearer session. Files shared during a conversation come from the API
// with the session, or, for pictures kept elsewhere, from a separate network session that
// carries no cookies or credentials of ours.
class CallHistoryAPI : public CallHistoryClient {
public:
    static constexpr std::chrono::milliseconds foreignFileDeadline{10000};
    static constexpr qint64 maxForeignFileBytes = 32 * 1024 * 1024;

    explicit CallHistoryAPI(APIClient& api);
    ~CallHistoryAPI() override;
    // Over the process-wide transport, APIClient::shared().
    static CallHistoryAPI& shared();

    // GET "phone-calls" with "query", "offset" and "limit" 50.
    QCoro::Task<SavedPhoneCallPage> phoneCalls(QString token, QString query, int offset) override;
    // GET "/api/v1/conversations/voice" with "summaries" and, after the first page, "cursor".
    QCoro::Task<NativeVoiceSummaryPage> voiceSummaries(QString token, std::optional<QString> cursor) override;
    // Through ContactIdentitiesAPI.
    QCoro::Task<std::vector<NativeContactIdentityResult>>
    contactIdentities(std::vector<NativeContactIdentityQuery> queries, QString token,
                      CancellationToken cancel = {}) override;
    // GET "/api/v1/conversations/voice/<id>"; an id that is empty, "." or ".." is refused before
    // anything is sent, so it can never reach another endpoint.
    QCoro::Task<NativeVoiceDetail> voiceDetail(QString id, QString token) override;
    QCoro::Task<QByteArray> sharedFile(ConversationFile file, QString token) override;

    // The request path of one saved voice conversation; throws APIError invalidURL.
    static QString voiceDetailPath(const QString& id);

private:
    APIClient& api_;
    ConversationAPI conversation_;
    ContactIdentitiesAPI identities_;
    QNetworkAccessManager foreign_;
};

} // namespace tessary
