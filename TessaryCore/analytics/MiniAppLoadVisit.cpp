/*
 * Times the first load of a mini app and reports it once through the callback given at
 * construction. begin sets the start, finish builds the event and closes the visit, and outcomeFor
 * turns a screen's flags into the outcome to pass.
 */
#include "TessaryCore/analytics/MiniAppLoadVisit.h"

#include <algorithm>
#include <array>

namespace tessary {

namespace {

// The size is explicit: raising it without adding an entry leaves a null pointer in the list.
constexpr std::array<const char*, 31> knownDestinations{
    "files",    "passwords",       "quickbooks",      "browser", "calls",   "sms",      "email",           "health",
    "contacts", "google-contacts", "iphone-contacts", "drive",   "docs",    "sheets",   "slides",          "gmail",
    "calendar", "tasks",           "outlook",         "wallet",  "money",   "natural",  "trips",           "github",
    "linear",   "monday",          "notion",          "todoist", "granola", "settings", "connector-store",
};

} // namespace

MiniAppLoadVisit::MiniAppLoadVisit(const QString& destination, Record record)
    : destination_(reportedDestination(destination)), id_(QUuid::createUuid()), record_(std::move(record))
{
}

QString MiniAppLoadVisit::reportedDestination(const QString& identifier)
{
    // The match is exact, including case, so unlisted identifiers do not reach the event.
    for (const char* known : knownDestinations)
        if (identifier == QLatin1StringView(known))
            return identifier;
    return QStringLiteral("other");
}

void MiniAppLoadVisit::begin(double now)
{
    if (!started_)
        started_ = now;
}

void MiniAppLoadVisit::finish(Outcome outcome, double now)
{
    if (completed_)
        return;
    // Must be read before started_ is filled in below, or the mode would come out as
    // "initial_load" for a visit that never began.
    const bool alreadyAvailable = !started_;
    if (alreadyAvailable)
        started_ = now;
    // Set before the callback runs, so a finish call made from inside it returns at once.
    completed_ = true;
    using K = AnalyticsPropertyKey;
    // With a start of 10.0 and now at 11.25, the elapsed value is 1250; an already available visit
    // gives 0.
    AnalyticsEvent event{AnalyticsEventName::mini_app_initial_load_completed,
                         {{K::destination, AnalyticsValue::fromString(destination_)},
                          {K::viewID, AnalyticsValue::fromUuid(id_)},
                          {K::stage, AnalyticsValue::fromString(QStringLiteral("accepted_root_state"))},
                          {K::status, AnalyticsValue::fromString(QString::fromLatin1(json::enumToString(outcome)))},
                          {K::mode, AnalyticsValue::fromString(alreadyAvailable ? QStringLiteral("already_available")
                                                                                : QStringLiteral("initial_load"))},
                          {K::elapsedMS, AnalyticsValue::fromDouble(std::max(0.0, (now - *started_) * 1000.0))}}};
    // Calling an empty std::function would throw. Without a callback the visit still counts as
    // completed.
    if (record_)
        record_(event);
}

std::optional<MiniAppLoadVisit::Outcome> MiniAppLoadVisit::outcomeFor(bool hasContent, bool isLoading, bool failed,
                                                                      bool accessRequired, bool isEmpty, bool isPartial)
{
    // The order of the checks sets the priority. Loading hides everything else, and missing access
    // outranks failure. A failure over existing content is partial, and one without content is an
    // error. No content and no flags means not settled yet, and partial wins over empty.
    if (isLoading)
        return std::nullopt;
    if (accessRequired)
        return Outcome::accessRequired;
    if (failed)
        return hasContent ? Outcome::partial : Outcome::error;
    if (!hasContent)
        return std::nullopt;
    if (isPartial)
        return Outcome::partial;
    return isEmpty ? Outcome::empty : Outcome::ready;
}

} // namespace tessary
