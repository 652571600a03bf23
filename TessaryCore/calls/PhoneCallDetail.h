#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace tessary {

// One line of a phone call's transcript.
struct PhoneCallTurn {
    QString role;
    QString content;
    std::optional<QString> createdAt{}; // ISO 8601 text, kept as received

    bool operator==(const PhoneCallTurn&) const = default;

    // The assistant's side of the call ("agent" or "assistant").
    bool isAssistant() const;

    static constexpr auto jsonFields()
    {
        using S = PhoneCallTurn;
        return std::tuple{json::field("role", &S::role), json::field("content", &S::content),
                          json::field("created_at", &S::createdAt)};
    }
};

size_t qHash(const PhoneCallTurn& turn, size_t seed = 0);

// One call the assistant placed or took, as the backend reports it. Read only, never sent.
struct PhoneCallDetail {
    QString callID;
    QString status;
    std::optional<QString> disposition{};
    std::optional<QString> failureReason{};
    std::optional<QString> direction{};
    std::optional<QString> fromNumber{};
    std::optional<QString> toNumber{};
    std::optional<QString> recipientLabel{};
    std::optional<QString> objective{};
    std::optional<QString> assistantName{};
    std::optional<QString> startedAt{};
    std::optional<QString> completedAt{};
    std::optional<QString> summary{};
    std::optional<double> durationSeconds{};
    std::optional<QString> recordingURL{};
    std::optional<bool> recordingCheckFailed{};
    std::vector<PhoneCallTurn> transcript;

    bool operator==(const PhoneCallDetail&) const = default;

    // A recording is still being prepared for this long after the call completed.
    static constexpr qint64 recordingGraceSeconds = 600;

    bool isActive() const;
    // The word the result is labelled with: the disposition once known, else the status.
    QString outcomeStatus() const;
    QString title() const;
    // The recording, only as a plain https address with a host and no user information.
    std::optional<QUrl> audioURL() const;
    bool isRecordingProcessing(const QDateTime& now) const;
    // Seconds from the start of the call to a line of its transcript, when that is known and
    // inside the call.
    std::optional<double> seconds(const PhoneCallTurn& turn) const;
    // Takes in a newer copy of the same call without losing what is shown: a finished call
    // stays finished, and present fields and lines are never cleared.
    void enrich(const PhoneCallDetail& newer);

    static constexpr auto jsonFields()
    {
        using S = PhoneCallDetail;
        return std::tuple{json::field("call_id", &S::callID),
                          json::field("status", &S::status),
                          json::field("disposition", &S::disposition),
                          json::field("failure_reason", &S::failureReason),
                          json::field("direction", &S::direction),
                          json::field("from_number", &S::fromNumber),
                          json::field("to_number", &S::toNumber),
                          json::field("recipient_label", &S::recipientLabel),
                          json::field("objective", &S::objective),
                          json::field("assistant_name", &S::assistantName),
                          json::field("started_at", &S::startedAt),
                          json::field("completed_at", &S::completedAt),
                          json::field("summary", &S::summary),
                          json::field("duration_seconds", &S::durationSeconds),
                          json::field("recording_url", &S::recordingURL),
                          json::field("recording_check_failed", &S::recordingCheckFailed),
                          json::field("transcript", &S::transcript)};
    }
};

} // namespace tessary
