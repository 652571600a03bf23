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

    static constexpr auto jsonFields()
    {
        using S = NativeSchedule;
        return std::tuple{json::field("id", &S::id),
                          json::field("name", &S::name),
                          json::field("type", &S::type),
                          json::field("status", &S::status),
                          json::field("expression", &S::expression),
                          json::field("timezone", &S::timezone),
                          json::field("run_at", &S::run_at),
                          json::field("instructions", &S::instructions),
                          json::field("current_chat", &S::current_chat)};
    }
};

struct NativeSchedulePage {
    std::vector<NativeSchedule> items;
    static constexpr auto jsonFields() { return std::tuple{json::field("items", &NativeSchedulePage::items)}; }
};

// One run of a schedule.
struct NativeScheduledRun {
    QString id;
    double scheduled_at = 0; // seconds since the epoch
    QString status;

    QString label() const;

    static constexpr auto jsonFields()
    {
        using S = NativeScheduledRun;
        return std::tuple{json::field("id", &S::id), json::field("scheduled_at", &S::scheduled_at),
                          json::field("status", &S::status)};
    }
};

struct NativeScheduledRuns {
    std::vector<NativeScheduledRun> items;
    std::optional<QString> next_cursor{};

    static constexpr auto jsonFields()
    {
        using S = NativeScheduledRuns;
        return std::tuple{json::field("items", &S::items), json::field("next_cursor", &S::next_cursor)};
    }
};

} // namespace tessary
