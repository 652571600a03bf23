/*
 * Keeps one screen's list of schedules and derives from the read's state what the screen shows.
 * load() hands the request and an apply step to read_; read_ reports its busy state back through
 * followLoading(), which restarts or ends the wait behind slow_. A new token or revision changes
 * loadKey(), but nothing here calls load() in response: whoever watches the key has to.
 */
#include "TessaryCore/scheduled/ScheduledListStore.h"

#include "TessaryCore/base/GuardedAwait.h"

namespace tessary {

ScheduledListStore::ScheduledListStore(ScheduledClient& client, bool allChats, TokenSource tokens, Clock& clock,
                                       QObject* parent)
    : ChangeNotifier(parent), client_(client), allChats_(allChats), tokens_(std::move(tokens)), clock_(clock)
{
    // The newest load's answer stands, whichever comes back last; the first to finish ends the loading.
    read_.account(tokens_)
        .onFailure(QString::fromUtf8(failureText))
        .endBusyOnFirstAnswer()
        .onBusy([this](bool loading) { followLoading(loading); });
}

ScheduledListStore::~ScheduledListStore()
{
    slowWatch_.cancel();
}

QString ScheduledListStore::loadKey() const
{
    // Token "abc" at revision 2 gives "abc-2"; with no token the key is "-2".
    return tokens_().value_or(QString()) + u'-' + QString::number(revision_);
}

void ScheduledListStore::followLoading(bool loading)
{
    // The old wait is cancelled before its token is replaced; left running, it could wake during a
    // later load and mark that one slow too early.
    slowWatch_.cancel();
    slowWatch_ = CancellationToken();
    slow_ = false;
    if (loading)
        watchSlow(slowWatch_);
}

QCoro::Task<> ScheduledListStore::watchSlow(CancellationToken cancel)
{
    auto sleep = clock_.sleep(slowAfter, cancel);
    const auto slept = co_await guardedAwait(this, std::move(sleep), cancel);
    // The wait may end after the load has, so loading() is asked again before the notice is
    // raised.
    if (!slept || !loading())
        co_return;
    slow_ = true;
    emit changed();
}

QCoro::Task<> ScheduledListStore::load(CancellationToken cancel)
{
    const std::optional<QString> token = tokens_();
    if (!token)
        co_return;
    auto asked = client_.scheduledTasks(allChats_, *token);
    auto apply = [this](std::vector<NativeSchedule>& schedules) {
        std::vector<NativeSchedule> kept;
        // Outside the all variant, paused and completed schedules are dropped here. If nothing is
        // left, loaded_ still becomes true, which tells an empty list from one not fetched yet.
        for (NativeSchedule& schedule : schedules)
            if (allChats_ || (schedule.current_chat && schedule.status == u"active"))
                kept.push_back(std::move(schedule));
        items_ = std::move(kept);
        loaded_ = true;
    };
    co_await read_.run(std::move(asked), std::move(cancel), std::move(apply));
}

void ScheduledListStore::tokenChanged()
{
    items_.clear();
    loaded_ = false;
    read_.setError(std::nullopt);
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
    if (loading())
        return std::nullopt;
    // A failed reload leaves the earlier items in place, so it counts as partial; only a failure
    // before the first answer is an error.
    if (error())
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
