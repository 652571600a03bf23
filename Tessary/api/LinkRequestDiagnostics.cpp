/*
 * Gathers timings, status and connection facts for one GET to a known Link path and gives them out
 * as a map of analytics properties. The factory decides whether a request is measured at all and
 * listens for the application's state. The record calls then write into one shared map, where a
 * later value replaces an earlier one under the same key. Once the listener is connected, the map
 * is touched only under the lock, and readers get a copy.
 */
#include "Tessary/api/LinkRequestDiagnostics.h"

#include "TessaryCore/base/Clock.h"

#include <QGuiApplication>

#include <array>
#include <cmath>

namespace tessary {

namespace {

constexpr std::array linkMoneyPaths{"/link/connection", "/link/purchases", "/link/payment-methods", "/link/money",
                                    "/link/balance"};

// Gives no value when a date is missing or invalid, or when the end lies before the start. From
// .100 to .350 of the same second gives 250; the other way round gives none, not -250, so a clock
// set back cannot lower a sum.
std::optional<double> spanMS(const std::optional<QDateTime>& from, const std::optional<QDateTime>& to)
{
    if (!from || !to || !from->isValid() || !to->isValid()) {
        return std::nullopt;
    }
    const double ms = static_cast<double>(from->msecsTo(*to));
    if (!std::isfinite(ms) || ms < 0) {
        return std::nullopt;
    }
    return ms;
}

} // namespace

LinkRequestDiagnostics::LinkRequestDiagnostics() : requestID_(QUuid::createUuid())
{
    // Stays false until recordMetrics runs, so an event without phase timings can be told from one
    // that has them.
    values_.emplace(AnalyticsPropertyKey::metricsAvailable, AnalyticsValue::fromBool(false));
}

LinkRequestDiagnostics::~LinkRequestDiagnostics()
{
    // The connection's context is the application, which Qt does not drop when this record goes.
    // Without the disconnect, a later state change would call into a destroyed object. With no
    // connection made, this does nothing.
    QObject::disconnect(backgroundObserver_);
}

std::unique_ptr<LinkRequestDiagnostics> LinkRequestDiagnostics::make(const QByteArray& method, const QUrl& url)
{
    if (method != "GET" || url.isEmpty()) {
        return nullptr;
    }
    const QString path = url.path();
    bool known = false;
    for (const char* candidate : linkMoneyPaths) {
        // The whole path must match, so "/link/purchases/" followed by an id is not measured.
        known = known || path == QLatin1String(candidate);
    }
    if (!known) {
        return nullptr;
    }
    // The constructor is private, out of reach for std::make_unique.
    std::unique_ptr<LinkRequestDiagnostics> record(new LinkRequestDiagnostics());
    record->values_.insert_or_assign(AnalyticsPropertyKey::requestID, AnalyticsValue::fromUuid(record->requestID_));
    record->values_.insert_or_assign(AnalyticsPropertyKey::backgroundedDuringRequest, AnalyticsValue::fromBool(false));
    // A desktop application "goes to the background" when it is hidden or suspended.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // The raw pointer stays good while the unique_ptr moves to the caller, since the object
        // itself does not move.
        LinkRequestDiagnostics* self = record.get();
        record->backgroundObserver_ =
            QObject::connect(app, &QGuiApplication::applicationStateChanged, app, [self](Qt::ApplicationState state) {
                // Losing the focus gives Qt::ApplicationInactive, which does not count.
                if (state == Qt::ApplicationHidden || state == Qt::ApplicationSuspended) {
                    self->markBackgrounded();
                }
            });
    }
    return record;
}

double LinkRequestDiagnostics::uptimeSeconds()
{
    return static_cast<double>(Clock::system().monotonic().count()) / 1000.0;
}

void LinkRequestDiagnostics::recordDuration(AnalyticsPropertyKey key, double startSeconds)
{
    // The start must come from uptimeSeconds, not from wall time. A start of 12.5 read at 12.75
    // gives 250 ms. The reading is taken before the lock, so waiting for it is not measured.
    const double ms = (uptimeSeconds() - startSeconds) * 1000.0;
    QMutexLocker lock(&lock_);
    values_.insert_or_assign(key, AnalyticsValue::fromDouble(ms));
}

void LinkRequestDiagnostics::recordStatus(int httpStatus)
{
    QMutexLocker lock(&lock_);
    values_.insert_or_assign(AnalyticsPropertyKey::httpStatus, AnalyticsValue::fromInt(httpStatus));
}

void LinkRequestDiagnostics::markBackgrounded()
{
    QMutexLocker lock(&lock_);
    // Nothing sets this back to false: one trip to the background marks the request for good.
    values_.insert_or_assign(AnalyticsPropertyKey::backgroundedDuringRequest, AnalyticsValue::fromBool(true));
}

void LinkRequestDiagnostics::recordMetrics(const TaskMetrics& metrics)
{
    // Built without the lock and merged under it in one go, so a reader sees all of these values
    // or none.
    std::map<AnalyticsPropertyKey, AnalyticsValue> fresh;
    fresh.insert_or_assign(AnalyticsPropertyKey::metricsAvailable, AnalyticsValue::fromBool(true));
    fresh.insert_or_assign(AnalyticsPropertyKey::taskMS,
                           AnalyticsValue::fromDouble(metrics.taskIntervalSeconds * 1000.0));
    fresh.insert_or_assign(AnalyticsPropertyKey::transactionCount,
                           AnalyticsValue::fromInt(static_cast<qint64>(metrics.transactions.size())));
    fresh.insert_or_assign(AnalyticsPropertyKey::redirectCount, AnalyticsValue::fromInt(metrics.redirectCount));

    if (!metrics.transactions.empty()) {
        // The wait before the first transaction began; left out when either date is missing.
        if (auto ms = spanMS(metrics.taskIntervalStart, metrics.transactions.front().fetchStart)) {
            fresh.insert_or_assign(AnalyticsPropertyKey::taskToFetchMS, AnalyticsValue::fromDouble(*ms));
        }
    }

    using T = TaskMetrics::Transaction;
    // Pointers to members let one loop measure every phase of every transaction.
    struct Phase {
        AnalyticsPropertyKey key;
        std::optional<QDateTime> T::*from;
        std::optional<QDateTime> T::*to;
    };
    // Spans may overlap: fetchToRequestMS covers whatever connection work lies between its two
    // dates, so the phases need not add up to taskMS.
    const std::array<Phase, 7> phases{{
        {AnalyticsPropertyKey::fetchToRequestMS, &T::fetchStart, &T::requestStart},
        {AnalyticsPropertyKey::dnsMS, &T::domainLookupStart, &T::domainLookupEnd},
        {AnalyticsPropertyKey::connectMS, &T::connectStart, &T::connectEnd},
        {AnalyticsPropertyKey::tlsMS, &T::secureConnectionStart, &T::secureConnectionEnd},
        {AnalyticsPropertyKey::requestMS, &T::requestStart, &T::requestEnd},
        {AnalyticsPropertyKey::firstByteMS, &T::requestEnd, &T::responseStart},
        {AnalyticsPropertyKey::responseMS, &T::responseStart, &T::responseEnd},
    }};
    std::map<AnalyticsPropertyKey, double> sums;
    for (const T& transaction : metrics.transactions) {
        for (const Phase& phase : phases) {
            if (auto ms = spanMS(transaction.*(phase.from), transaction.*(phase.to))) {
                // A new key starts at 0, so lookups of 20 and 30 ms in two transactions give 50. A
                // phase without a usable span gets no key at all, rather than a zero.
                sums[phase.key] += *ms;
            }
        }
    }
    for (const auto& [key, sum] : sums) {
        fresh.insert_or_assign(key, AnalyticsValue::fromDouble(sum));
    }

    if (!metrics.transactions.empty()) {
        // Durations are summed, but connection reuse and protocol are those of the last
        // transaction.
        const T& last = metrics.transactions.back();
        fresh.insert_or_assign(AnalyticsPropertyKey::reusedConnection, AnalyticsValue::fromBool(last.reusedConnection));
        const QString name = last.networkProtocolName.value_or(QString());
        // Only these three names pass through; a missing or different one becomes "other", which
        // keeps the property to four values.
        const bool known = name == u"h2" || name == u"h3" || name == u"http/1.1";
        fresh.insert_or_assign(AnalyticsPropertyKey::networkProtocol,
                               AnalyticsValue::fromString(known ? name : QStringLiteral("other")));
    }

    QMutexLocker lock(&lock_);
    for (auto& [key, value] : fresh) {
        values_.insert_or_assign(key, std::move(value));
    }
}

std::map<AnalyticsPropertyKey, AnalyticsValue> LinkRequestDiagnostics::values() const
{
    QMutexLocker lock(&lock_);
    return values_;
}

} // namespace tessary
