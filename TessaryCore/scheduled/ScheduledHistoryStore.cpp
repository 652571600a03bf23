#include "TessaryCore/scheduled/ScheduledHistoryStore.h"

#include "TessaryCore/base/KnownTimeZone.h"
#include "TessaryCore/base/LocalizedDateFormat.h"

#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace tessary {

ScheduledHistoryStore::ScheduledHistoryStore(ScheduledClient& client, QString id, std::optional<QString> timezone,
                                             TokenSource tokens, DeviceCalendar device, QObject* parent)
    : ChangeNotifier(parent), client_(client), id_(std::move(id)), timezone_(std::move(timezone)),
      tokens_(std::move(tokens)), device_(std::move(device))
{
    // The page shows that a page failed, in its own words.
    read_.account(tokens_).onFailure(QString());
}

QCoro::Task<> ScheduledHistoryStore::load(CancellationToken cancel)
{
    const std::optional<QString> token = tokens_();
    if (!token || read_.busy())
        co_return;
    const std::optional<QString> sent = next_;
    // Busy ends whatever became of the page; only the same account, not cancelled, takes it.
    auto asked = client_.scheduledRuns(id_, sent, *token);
    auto apply = [this, sent](NativeScheduledRuns& page) {
        for (NativeScheduledRun& run : page.items) {
            if (ids_.contains(run.id))
                continue;
            ids_.insert(run.id);
            items_.push_back(std::move(run));
        }
        next_ = page.next_cursor == sent ? std::nullopt : page.next_cursor;
        loaded_ = true;
    };
    co_await read_.run(std::move(asked), std::move(cancel), std::move(apply));
}

QString ScheduledHistoryStore::runTime(double scheduledAt) const
{
    const QTimeZone zone = timezone_ ? knownTimeZoneOr(*timezone_, device_.zone) : device_.zone;
    // Far-off values are held to what a date can be, so the conversion stays defined.
    const double ms = std::isfinite(scheduledAt) ? std::clamp(std::trunc(scheduledAt * 1000), -9e15, 9e15) : 0;
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(qint64(ms), QTimeZone::utc());
    return formatMediumDateTime(at, zone, device_.locale);
}

QString ScheduledHistoryStore::symbol(const NativeScheduledRun& run)
{
    return run.status == u"completed" ? QStringLiteral("checkmark") : QStringLiteral("clock");
}

} // namespace tessary
