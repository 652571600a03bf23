/*
 * Loads the list of schedules, either of all chats or only the active ones of the current chat,
 * and tracks whether it is loading, slow, failed or loaded. load() numbers each request and
 * accepts an answer only for the same token, an uncancelled task and the newest number.
 * setLoading() starts and stops the timer behind the slow notice. A change made in a detail screen
 * raises the revision, which alters loadKey() and so marks the list as due for another load.
 */
#include "TessaryCore/scheduled/NativeScheduledListModel.h"

#include <QPointer>

namespace tessary {

NativeScheduledListModel::NativeScheduledListModel(ScheduledClient& client, bool allChats, TokenSource tokens,
                                                   Clock& clock, QObject* parent)
    : ChangeNotifier(parent), client_(client), allChats_(allChats), tokens_(std::move(tokens)), clock_(clock)
{
}

NativeScheduledListModel::~NativeScheduledListModel()
{
    slowWatch_.cancel();
}

QString NativeScheduledListModel::loadKey() const
{
    // Token "t" at revision 2 gives "t-2"; after changedInDetail() it is "t-3".
    return tokens_().value_or(QString()) + u'-' + QString::number(revision_);
}

void NativeScheduledListModel::setLoading(bool loading)
{
    // A second load that starts while one is running does not restart the slow timer; the wait
    // counts from the first.
    if (loading == loading_)
        return;
    loading_ = loading;
    // The slow notice follows each change of the flag: a new wait while loading, none otherwise.
    slowWatch_.cancel();
    // A cancelled token stays cancelled, so the next wait needs a fresh one.
    slowWatch_ = CancellationToken();
    slow_ = false;
    // Not awaited: the watch runs beside the load and ends by itself.
    if (loading_)
        watchSlow(slowWatch_);
    emit changed();
}

QCoro::Task<> NativeScheduledListModel::watchSlow(CancellationToken cancel)
{
    QPointer<NativeScheduledListModel> self(this);
    co_await clock_.sleep(slowAfter, cancel);
    // The model may be gone after the sleep, so self is tested before any member is touched.
    if (!self || cancel.isCancelled() || !loading_)
        co_return;
    slow_ = true;
    emit changed();
}

QCoro::Task<> NativeScheduledListModel::load(CancellationToken cancel)
{
    const std::optional<QString> token = tokens_();
    if (!token)
        co_return;
    QPointer<NativeScheduledListModel> self(this);
    const qint64 request = loads_.advance();
    error_.reset();
    setLoading(true);
    // setLoading() stays silent when the flag is already set, so this makes sure the cleared error
    // is announced.
    emit changed();
    std::optional<std::vector<NativeSchedule>> answer;
    try {
        answer = co_await client_.scheduledTasks(allChats_, *token);
    } catch (...) {
    }
    if (!self)
        co_return;
    // The newest load's answer stands, whichever comes back last.
    const bool current = tokens_() == token && !cancel.isCancelled() && loads_.isCurrent(request);
    if (current && answer) {
        std::vector<NativeSchedule> kept;
        // The list of the current chat leaves out paused schedules and those of other chats; the
        // list of all chats keeps everything.
        for (NativeSchedule& schedule : *answer)
            if (allChats_ || (schedule.current_chat && schedule.status == u"active"))
                kept.push_back(std::move(schedule));
        items_ = std::move(kept);
        loaded_ = true;
    } else if (current) {
        // Items from an earlier load stay, so outcome() gives partial if there was one and error
        // otherwise.
        error_ = QString::fromUtf8(failureText);
    }
    setLoading(false);
    emit changed();
}

void NativeScheduledListModel::tokenChanged()
{
    // A load still running for the old token needs no cancelling here, as load() compares the
    // token before it stores anything.
    items_.clear();
    loaded_ = false;
    error_.reset();
    emit changed();
}

void NativeScheduledListModel::changedInDetail()
{
    ++revision_;
    emit changed();
}

std::optional<MiniAppLoadVisit::Outcome> NativeScheduledListModel::outcome() const
{
    using Outcome = MiniAppLoadVisit::Outcome;
    if (loading_)
        return std::nullopt;
    if (error_)
        return loaded_ ? Outcome::partial : Outcome::error;
    // Neither loaded nor failed, as before the first load or after a token change, is no outcome
    // yet.
    if (!loaded_)
        return std::nullopt;
    return items_.empty() ? Outcome::empty : Outcome::ready;
}

QString NativeScheduledListModel::title() const
{
    return allChats_ ? QStringLiteral("All schedules") : QStringLiteral("Scheduled");
}

QString NativeScheduledListModel::loadingTitle() const
{
    return allChats_ ? QStringLiteral("Getting all your schedules…") : QStringLiteral("Getting your schedules…");
}

QString NativeScheduledListModel::slowText() const
{
    return allChats_ ? QStringLiteral("This is taking longer than usual. You can go back and try again later.")
                     : QStringLiteral("This is taking longer than usual. You can still create a schedule.");
}

} // namespace tessary
