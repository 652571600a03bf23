#pragma once

#include "TessaryCore/dictation/DictationStyle.h"
#include "TessaryCore/dictation/Phase.h"
#include "TessaryCore/dictation/ReferenceTime.h"
#include "TessaryCore/dictation/RoradedEnums.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QString>
#include <QUuid>

#include <optional>

namespace tessary {

struct BridgeState;

// One keyboard dictation, as the application and the dictation keyboard both see it in
// the shared bridge document. JSON keys are the field names.
struct DictationSession {
    QUuid id;
    QUuid accountID;
    Source source = Source::app;
    std::optional<QUuid> keyboardID{};
    std::optional<QUuid> documentID{};
    std::optional<ReferenceTime> activatedAt{};
    std::optional<QUuid> insertionDocumentID{};
    std::optional<bool> keyboardVisible{};
    std::optional<bool> requiresExplicitInsertion{};
    std::optional<ReferenceTime> finishedAt{};
    std::optional<RoradedTransport> transport{};
    std::optional<QUuid> activationID{};
    std::optional<QUuid> practiceID{};
    std::optional<bool> activationOnly{}; // true or absent, never false
    std::optional<DictationStyle> style{};
    ReferenceTime createdAt{};
    ReferenceTime updatedAt{};
    Phase phase = Phase::requested;
    std::optional<QString> text{};
    std::optional<QString> failure{};
    std::optional<RoradedReason> failureReason{};
    float level = 0;

    DictationSession() = default;
    // A new session in `requested`, made and updated at `now`.
    DictationSession(QUuid id, QUuid accountID, Source source, std::optional<QUuid> keyboardID,
                     std::optional<QUuid> documentID, bool activationOnly, std::optional<DictationStyle> style,
                     ReferenceTime now);

    bool operator==(const DictationSession&) const = default;

    // Marks the transcript ready. A keyboard session whose keyboard is not known to be on
    // screen then waits for an explicit insertion.
    void complete(const QString& transcript, ReferenceTime now);
    QString failureMessage() const;

    // The keyboard may take over an activation-only session for 10 seconds after activation.
    bool activationWindowIsOpen(ReferenceTime at) const;
    bool canResumeAfterActivation(const std::optional<QUuid>& account, const QUuid& keyboard, const QUuid& document,
                                  ReferenceTime now) const;
    // Why the transcript must not be inserted into `document`; no value: insert.
    std::optional<RoradedReason> insertionSkipReason(const std::optional<QUuid>& account, const QUuid& document,
                                                     ReferenceTime now) const;
    bool canAutoInsert(const std::optional<QUuid>& account, const QUuid& keyboard, const QUuid& document,
                       ReferenceTime now) const;
    // Why the keyboard must not go on with this activation; no value: it goes on.
    std::optional<RoradedReason> activationSkipReason(const std::optional<QUuid>& account, const QUuid& keyboard,
                                                      const QUuid& document, const BridgeState& state, bool visible,
                                                      ReferenceTime now) const;

    static constexpr auto jsonFields()
    {
        using S = DictationSession;
        return std::tuple{json::field("id", &S::id),
                          json::field("accountID", &S::accountID),
                          json::field("source", &S::source),
                          json::field("keyboardID", &S::keyboardID),
                          json::field("documentID", &S::documentID),
                          json::field("activatedAt", &S::activatedAt),
                          json::field("insertionDocumentID", &S::insertionDocumentID),
                          json::field("keyboardVisible", &S::keyboardVisible),
                          json::field("requiresExplicitInsertion", &S::requiresExplicitInsertion),
                          json::field("finishedAt", &S::finishedAt),
                          json::field("transport", &S::transport),
                          json::field("activationID", &S::activationID),
                          json::field("practiceID", &S::practiceID),
                          json::field("activationOnly", &S::activationOnly),
                          json::field("style", &S::style),
                          json::field("createdAt", &S::createdAt),
                          json::field("updatedAt", &S::updatedAt),
                          json::field("phase", &S::phase),
                          json::field("text", &S::text),
                          json::field("failure", &S::failure),
                          json::field("failureReason", &S::failureReason),
                          json::fieldWith<json::FloatCodec>("level", &S::level)};
    }

private:
    bool accountMatches(const std::optional<QUuid>& account) const { return account && *account == accountID; }
    // When the activation happened, or the last change while it has not.
    ReferenceTime activationReference() const { return activatedAt.value_or(updatedAt); }
};

} // namespace tessary
