/*
 * Holds one schedule for a detail screen and carries out pause, resume, delete and the status
 * check on it. perform() sends a change and, if the request fails, leaves the model uncertain;
 * refreshStatus() then reads the schedule back and settles the doubt. Both mark the model busy,
 * which keeps them from overlapping, and both compare the token after the await, so that an answer
 * for another account does not replace the schedule. A confirmed deletion ends in closeDeleted().
 */
#include "TessaryCore/scheduled/NativeScheduledDetailModel.h"

#include "TessaryCore/net/APIError.h"

namespace tessary {

std::shared_ptr<NativeScheduledDetailModel> NativeScheduledDetailModel::create(NativeSchedule initial,
                                                                               ScheduledClient& client,
                                                                               TokenSource tokens,
                                                                               std::function<void()> onChange)
{
    // perform() and refreshStatus() call shared_from_this(), which throws std::bad_weak_ptr unless
    // a shared_ptr already owns the object. Making it here ensures that.
    return std::shared_ptr<NativeScheduledDetailModel>(
        new NativeScheduledDetailModel(std::move(initial), client, std::move(tokens), std::move(onChange)));
}

NativeScheduledDetailModel::NativeScheduledDetailModel(NativeSchedule initial, ScheduledClient& client,
                                                       TokenSource tokens, std::function<void()> onChange)
    : initial_(std::move(initial)), client_(client), tokens_(std::move(tokens)), onChange_(std::move(onChange))
{
}

NativeScheduledDetailModel::State NativeScheduledDetailModel::state() const
{
    // Busy while uncertain can only be a status check, since perform() refuses to start in that
    // state.
    if (busy_)
        return uncertain_ ? State::checking : State::changing;
    if (!uncertain_)
        return State::idle;
    // The two uncertain states differ only in the error text, so refreshStatus() has to set
    // exactly this constant.
    return error_ == QString::fromUtf8(checkFailedText) ? State::checkFailed : State::unconfirmed;
}

std::vector<NativeScheduledDetailModel::MenuItem> NativeScheduledDetailModel::menu() const
{
    std::vector<MenuItem> items;
    const NativeSchedule& schedule = job();
    // A schedule of another chat, or one with any other status, is offered only Delete.
    if (schedule.current_chat && schedule.status == u"paused")
        items.push_back({QStringLiteral("Resume"), QStringLiteral("play"), false});
    else if (schedule.current_chat && schedule.status == u"active")
        items.push_back({QStringLiteral("Pause"), QStringLiteral("pause"), false});
    items.push_back({QStringLiteral("Delete"), QStringLiteral("trash"), true});
    return items;
}

QString NativeScheduledDetailModel::instructionsText() const
{
    return job().instructions.isEmpty() ? QStringLiteral("No task instructions available.") : job().instructions;
}

QCoro::Task<> NativeScheduledDetailModel::pauseOrResume()
{
    co_await perform(job().status == u"paused" ? QStringLiteral("resume") : QStringLiteral("pause"));
}

void NativeScheduledDetailModel::closeDeleted()
{
    // Does the closing work its callers skip by returning early: busy is cleared before changed()
    // goes out, and the request to close comes last.
    busy_ = false;
    emit changed();
    if (onChange_)
        onChange_();
    emit closeRequested();
}

QCoro::Task<> NativeScheduledDetailModel::perform(QString action)
{
    const std::optional<QString> token = tokens_();
    // An unconfirmed change blocks the next one, because the schedule's real status is unknown
    // until a check succeeds.
    if (!token || busy_ || uncertain_)
        co_return;
    // Holds the model until the coroutine ends, even if the screen lets go of it during the
    // request.
    const auto keep = shared_from_this();
    busy_ = true;
    error_.reset();
    emit changed();
    const QString id = job().id;
    std::optional<NativeSchedule> returned;
    bool succeeded = false;
    try {
        if (action == u"delete") {
            co_await client_.deleteScheduledTask(id, *token);
        } else {
            returned = co_await client_.updateScheduledTask(id, action, *token);
        }
        // Any exception leaves this false. A failed request does not prove that the change was not
        // applied, so it is treated as unconfirmed and not as refused.
        succeeded = true;
    } catch (...) {
    }
    // After a change of account the outcome is dropped, yet busy is still cleared below.
    if (tokens_() == token) {
        if (succeeded && action == u"delete") {
            closeDeleted();
            co_return;
        }
        if (succeeded) {
            updated_ = std::move(returned);
            if (onChange_)
                onChange_();
        } else {
            uncertain_ = true;
            // Remembered for refreshStatus(), where a missing schedule is good news only after a
            // deletion.
            deleting_ = action == u"delete";
            error_ = QString::fromUtf8(unconfirmedText);
        }
    }
    busy_ = false;
    emit changed();
}

QCoro::Task<> NativeScheduledDetailModel::refreshStatus()
{
    const std::optional<QString> token = tokens_();
    if (!token || busy_)
        co_return;
    const auto keep = shared_from_this();
    busy_ = true;
    emit changed();
    std::optional<NativeSchedule> fetched;
    bool gone = false;
    try {
        fetched = co_await client_.scheduledTask(job().id, *token);
    } catch (const APIError& error) {
        // Only a 404 answer means the schedule is gone; a lost connection or a server error says
        // nothing about it.
        gone = error.kind() == APIError::Kind::httpError && error.statusCode() == 404;
    } catch (...) {
    }
    if (fetched) {
        if (tokens_() == token) {
            if (onChange_)
                onChange_();
            updated_ = std::move(fetched);
            uncertain_ = false;
            deleting_ = false;
            error_.reset();
        }
    } else if (gone && deleting_ && tokens_() == token) {
        // A deletion that failed to report but did apply: the schedule is gone, which confirms it.
        uncertain_ = false;
        deleting_ = false;
        error_.reset();
        closeDeleted();
        co_return;
    } else {
        // A 404 after an unconfirmed pause also ends here: uncertain_ stays set, and the user can
        // check again.
        error_ = QString::fromUtf8(checkFailedText);
    }
    busy_ = false;
    emit changed();
}

} // namespace tessary
