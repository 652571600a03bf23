// Backend answers through the JSON codec: every record that decodes must encode to a
// document that decodes again to the same record.
#include "TessaryCore/account/APIDTOs.h"
#include "TessaryCore/account/InviteModels.h"
#include "TessaryCore/connectors/ConnectionsModels.h"
#include "TessaryCore/worktools/GitHubRecords.h"
#include "TessaryCore/notes/GranolaRecords.h"
#include "TessaryCore/worktools/LinearRecords.h"
#include "TessaryCore/worktools/MondayRecords.h"
#include "TessaryCore/notes/NotionRecords.h"
#include "TessaryCore/notes/TodoistRecords.h"
#include "TessaryCore/scheduled/ScheduledRecords.h"
#include "TessaryCore/conversation/ConversationEvent.h"
#include "TessaryCore/conversation/ConversationPage.h"
#include "TessaryCore/conversation/ConversationReceipt.h"
#include "TessaryCore/conversation/ConversationSession.h"
#include "TessaryCore/conversation/ConversationSnapshot.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/json/JsonCodec.h"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace tessary;

namespace {

// Decodes, encodes and decodes again. A DecodeError in the first decode is an ordinary outcome,
// since most documents do not fit a given T; in the second it aborts, because the bytes then came
// from our own encoder.
template <typename T>
void check(const QJsonValue& document)
{
    // Declared outside the try block so that it is still there for the encoding below; T must
    // therefore be default constructible and assignable.
    T value;
    try {
        value = json::decode<T>(document);
    } catch (const json::DecodeError&) {
        return;
    }
    // A record type without an encodeBytes overload is only decoded; the rest is dropped at
    // compile time.
    if constexpr (requires { json::encodeBytes(value); }) {
        const QByteArray encoded = json::encodeBytes(value);
        T again;
        try {
            again = json::decode<T>(encoded);
        } catch (const json::DecodeError&) {
            std::abort(); // written but unreadable
        }
        // Types without == pass as soon as the second decode succeeds.
        if constexpr (std::equality_comparable<T>) {
            if (!(again == value))
                std::abort(); // changed on the way
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QJsonValue document;
    try {
        document = json::parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const json::DecodeError&) {
        // Input that is not JSON ends here; a document of the wrong shape goes on to each check.
        return 0;
    }
    // The same parsed document is tried as each record type, and a mismatch in one check does not
    // stop the next, since check returns on DecodeError. Another kind of exception is not caught
    // and ends the run. A new record type is covered only once it has its own line here.
    check<ConversationEvent>(document);
    check<ConversationPage>(document);
    check<ConversationSnapshot>(document);
    check<ConversationSession>(document);
    check<ConversationReceipt>(document);
    check<ConversationMessage>(document);
    check<QuibbHandoff>(document);
    check<ProfileResponse>(document);
    check<AuthVerifyResponse>(document);
    check<AuthSendCodeResponse>(document);
    check<DeviceRegisterResponse>(document);
    check<DeleteAccountResponse>(document);
    check<InviteSummary>(document);
    check<InviteResult>(document);
    check<NativeConnectionSummary>(document);
    check<NativeGitHubCollection>(document);
    check<NativeLinearCollection>(document);
    check<NativeLinearIssueResponse>(document);
    check<NativeMondayBoards>(document);
    check<NativeMondayPage>(document);
    check<NativeNotionHome>(document);
    check<NativeNotionCollection>(document);
    check<NativeNotionContent>(document);
    check<NativeGranolaPage>(document);
    check<NativeGranolaDetail>(document);
    check<NativeGranolaTranscriptPage>(document);
    check<NativeTodoistCatalog>(document);
    check<NativeTodoistPage>(document);
    check<NativeTodoistDetail>(document);
    check<NativeSchedulePage>(document);
    check<NativeScheduledRuns>(document);
    return 0;
}
