#pragma once

#include "TessaryCore/calls/NativeVoiceSummary.h"
#include "TessaryCore/calls/SavedPhoneCall.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>
#include <vector>

namespace tessary {

// One row of the call history: a phone call, or a saved voice conversation ("voice:" + its id).
struct NativeCallRow {
    QString id;
    std::optional<QString> voiceID;
    QString title;
    std::optional<QDateTime> date;
    bool active = false;
    QString status;
    std::optional<QString> summary;
    std::optional<double> duration;
    std::optional<QString> direction;

    bool operator==(const NativeCallRow&) const = default;

    // Phone calls and the voice conversations that match `query` in one list: calls under way
    // first, then newest first, rows without a date last, equal times by id.
    static std::vector<NativeCallRow> ordered(const std::vector<SavedPhoneCall>& phone,
                                              const std::vector<NativeVoiceSummary>& voice, const QString& query,
                                              const QString& assistant);
    // The row of one phone call.
    static NativeCallRow phone(const SavedPhoneCall& call);
    // Whether two rows sort alike (under way, date), so one can replace the other in place.
    bool sortsLike(const NativeCallRow& other) const { return active == other.active && date == other.date; }
    // The result text of a call: a missed or ringing inbound call says so, else the status word.
    static QString result(const QString& status, const std::optional<QString>& direction);
};

// The rows of one day of the call history.
struct NativeCallDay {
    std::optional<QDateTime> id; // the day's start in the grouping zone; none for undated rows
    QString title;
    std::vector<NativeCallRow> rows;

    bool operator==(const NativeCallDay&) const = default;

    // Gathers ordered rows into days counted in `zone`, in the order of each day's first row:
    // "Today", "Yesterday", the medium date, or "Date unavailable".
    static std::vector<NativeCallDay> grouped(const std::vector<NativeCallRow>& rows, const QDateTime& now,
                                              const QTimeZone& zone, const QLocale& locale = QLocale());
    static std::vector<NativeCallDay> grouped(std::vector<NativeCallRow>&& rows, const QDateTime& now,
                                              const QTimeZone& zone, const QLocale& locale = QLocale());
};

} // namespace tessary
