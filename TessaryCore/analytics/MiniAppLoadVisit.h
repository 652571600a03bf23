#pragma once

#include "TessaryCore/analytics/AnalyticsModels.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace tessary {

// One visit of a mini app, timed from its presentation until the screen first settles (or the user
// leaves), and reported once as "mini_app_initial_load_completed". Times are seconds of system uptime.
class MiniAppLoadVisit {
public:
    enum class Outcome { ready, empty, partial, error, accessRequired, cancelled, local };
    using Record = std::function<void(const AnalyticsEvent&)>;

    MiniAppLoadVisit(const QString& destination, Record record);

    const QString& destination() const { return destination_; }
    const QUuid& id() const { return id_; }
    std::optional<double> started() const { return started_; }
    bool completed() const { return completed_; }

    // Starts timing, once.
    void begin(double now);
    // Reports the visit with its outcome, at most once; a visit that never started counts as already available.
    void finish(Outcome outcome, double now);

    // The identifier reported for a destination: a known mini app's own, else "other".
    static QString reportedDestination(const QString& identifier);
    // A screen's settled state from its loading flags; none while it has not settled.
    static std::optional<Outcome> outcomeFor(bool hasContent, bool isLoading, bool failed, bool accessRequired,
                                             bool isEmpty, bool isPartial);

private:
    QString destination_;
    QUuid id_;
    std::optional<double> started_;
    bool completed_ = false;
    Record record_;
};

namespace json {
template <>
struct EnumStrings<MiniAppLoadVisit::Outcome> {
    using O = MiniAppLoadVisit::Outcome;
    static constexpr std::array values{
        std::pair{O::ready, "ready"},
        std::pair{O::empty, "empty"},
        std::pair{O::partial, "partial"},
        std::pair{O::error, "error"},
        std::pair{O::accessRequired, "access_required"},
        std::pair{O::cancelled, "cancelled"},
        std::pair{O::local, "local"},
    };
};
} // namespace json

} // namespace tessary
