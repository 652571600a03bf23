#pragma once

#include "TessaryCore/calls/NativeVoiceSummary.h"
#include "TessaryCore/calls/SavedPhoneCall.h"
#include "TessaryCore/contacts/ContactIdentity.h"
#include "TessaryCore/conversation/ConversationFile.h"
#include "TessaryCore/net/ContactIdentityClient.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace tessary {

// What the calls history, the call sheet and a saved voice conversation read of the backend.
// Every call may fail by throwing (the HTTP client throws APIError). Arguments are taken by
// value because they must outlive the suspended call.
class CallHistoryClient : public ContactIdentityClient {
public:
    virtual ~CallHistoryClient() = default;

    static constexpr int phonePageSize = 50;
    static constexpr qsizetype maxQueryCharacters = 200;

    // One page of the assistant's phone calls, searched by the server.
    virtual QCoro::Task<SavedPhoneCallPage> phoneCalls(QString token, QString query, int offset) = 0;
    // One page of saved live voice conversations; the first without a cursor.
    virtual QCoro::Task<NativeVoiceSummaryPage> voiceSummaries(QString token, std::optional<QString> cursor) = 0;
    // One saved voice conversation in full.
    virtual QCoro::Task<NativeVoiceDetail> voiceDetail(QString id, QString token) = 0;
    // The bytes of a file shared during a voice conversation.
    virtual QCoro::Task<QByteArray> sharedFile(ConversationFile file, QString token) = 0;
};

} // namespace tessary
