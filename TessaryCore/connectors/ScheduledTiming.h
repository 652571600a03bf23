#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>

#include <optional>

namespace tessary {

// When a scheduled task runs: once at run_at, or by a recurring expression.
struct ScheduledTiming {
    QString type;
    QString timezone;
    std::optional<qint64> run_at;
    std::optional<QString> expression;

    bool operator==(const ScheduledTiming&) const = default;

    TESSARY_JSON_FIELDS(ScheduledTiming, type, timezone, run_at, expression)
};

} // namespace tessary
