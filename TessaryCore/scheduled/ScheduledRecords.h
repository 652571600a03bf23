#pragma once

#include "TessaryCore/connectors/ScheduledTiming.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QString>

#include <optional>
#include <vector>

namespace tessary {

// The one-line text of a timing: a one-time run's date and time in its zone, "Daily at 9:00 AM",
// "Weekdays at …", "Mon, Wed, Fri at …", else the expression as written or "Custom schedule".
QString scheduledTimingSummary(const ScheduledTiming& timing);

// One scheduled task as the backend reports it.
struct NativeSchedule {
    QString id;
    QString name;
    QString type;
    QString status; // "active", "paused", "completed" or another word
    std::optional<QString> expression{};
    std::optional<QString> timezone{};
    std::optional<qint64> run_at{};
    QString instructions;
    bool current_chat = false;

    // The timing line; without a zone of its own, the device's zone.
    QString when() const;
    QString statusLabel() const;
    // The schedule handed to the chat, with a proposed new timing when one is given.
    QuibbHandoff handoff(const std::optional<ScheduledTiming>& timing = std::nullopt) const;

    TESSARY_JSON_FIELDS(NativeSchedule, id, name, type, status, expression, timezone, run_at, instructions,
                        current_chat)
};

struct NativeSchedulePage {
    std::vector<NativeSchedule> items;
    TESSARY_JSON_FIELDS(NativeSchedulePage, items)
};

// One run of a schedule.
struct NativeScheduledRun {
    QString id;
    double scheduled_at = 0; // seconds since the epoch
    QString status;

    QString label() const;

    TESSARY_JSON_FIELDS(NativeScheduledRun, id, scheduled_at, status)
};

struct NativeScheduledRuns {
    std::vector<NativeScheduledRun> items;
    std::optional<QString> next_cursor{};

    TESSARY_JSON_FIELDS(NativeScheduledRuns, items, next_cursor)
};

} // namespace tessary
