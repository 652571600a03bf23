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

    static constexpr auto jsonFields()
    {
        using S = ScheduledTiming;
        return std::tuple{json::field("type", &S::type), json::field("timezone", &S::timezone),
                          json::field("run_at", &S::run_at), json::field("expression", &S::expression)};
    }
};

} // namespace tessary
