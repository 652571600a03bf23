#include "TessaryCore/scheduled/ScheduledListStore.h"

#include "TessaryCore/base/GuardedAwait.h"

namespace tessary {

ScheduledListStore::ScheduledListStore(ScheduledClient& client, bool allChats, TokenSource tokens, Clock& clock,
                                       QObject* parent)
    : ChangeNotifier(parent), client_(client), allChats_(allChats), tokens_(std::move(tokens)), clock_(clock)
{
}

ScheduledListStore::~ScheduledListStore()
{
    slowWatch_.cancel();
}

QString ScheduledListStore::loadKey() const
{
    return tokens_().value_or(QString()) + u'-' + QString::number(revision_);
}

void ScheduledListStore::setLoading(bool loading)
{
    if (loading == loading_)
        return;
    loading_ = loading;
    // The slow notice follows each change of the flag: a new wait while loading, none otherwise.
    slowWatch_.cancel();
    slowWatch_ = CancellationToken();
    slow_ = false;
    if (loading_)
        watchSlow(slowWatch_);
    emit changed();
}

QCoro::Task<> ScheduledListStore::watchSlow(CancellationToken cancel)
{
    auto sleep = clock_.sleep(slowAfter, cancel);
    const auto slept = co_await guardedAwait(this, std::move(sleep), cancel);
    if (!slept || !loading_)
        co_return;
    slow_ = true;
    emit changed();
}

QCoro::Task<> ScheduledListStore::load(CancellationToken cancel)
{
    const std::optional<QString> token = tokens_();
    if (!token)
        co_return;
    loads_.advance();
    error_.reset();
    setLoading(true);
    emit changed();
    // The newest load's answer stands, whichever comes back last; the first to finish ends the loading.
    auto guard = GenerationGuard(this, {&loads_}).account(tokens_).cancelledBy(std::move(cancel));
    auto asked = client_.scheduledTasks(allChats_, *token);
    auto answer = co_await guardedAwait(std::move(guard), std::move(asked));
    if (!answer.ownerAlive())
        co_return;
    if (answer.failed()) {
        error_ = QString::fromUtf8(failureText);
    } else if (answer) {
        std::vector<NativeSchedule> kept;
        for (NativeSchedule& schedule : *answer)
            if (allChats_ || (schedule.current_chat && schedule.status == u"active"))
                kept.push_back(std::move(schedule));
        items_ = std::move(kept);
        loaded_ = true;
    }
    setLoading(false);
    emit changed();
}

void ScheduledListStore::tokenChanged()
{
    items_.clear();
    loaded_ = false;
    error_.reset();
    emit changed();
}

void ScheduledListStore::changedInDetail()
{
    ++revision_;
    emit changed();
}

std::optional<MiniAppLoadVisit::Outcome> ScheduledListStore::outcome() const
{
    using Outcome = MiniAppLoadVisit::Outcome;
    if (loading_)
        return std::nullopt;
    if (error_)
        return loaded_ ? Outcome::partial : Outcome::error;
    if (!loaded_)
        return std::nullopt;
    return items_.empty() ? Outcome::empty : Outcome::ready;
}

QString ScheduledListStore::title() const
{
    return allChats_ ? QStringLiteral("All schedules") : QStringLiteral("Scheduled");
}

QString ScheduledListStore::loadingTitle() const
{
    return allChats_ ? QStringLiteral("Getting all your schedules…") : QStringLiteral("Getting your schedules…");
}

QString ScheduledListStore::slowText() const
{
    return allChats_ ? QStringLiteral("This is taking longer than usual. You can go back and try again later.")
                     : QStringLiteral("This is taking longer than usual. You can still create a schedule.");
}

} // namespace tessary
