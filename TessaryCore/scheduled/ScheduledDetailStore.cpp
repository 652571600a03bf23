/*
 * Shows one schedule and runs its changes through a StoreRead that holds the error and ties each
 * change to the account that asked for it. perform() sends a single change at a time; success
 * replaces the schedule or closes the screen, while failure sets uncertain_ and blocks further
 * changes. refreshStatus() is the way out of that state, by reading the schedule back or, after a
 * deletion, by finding it gone. Both coroutines hold a shared pointer to the store while they run.
 */
#include "TessaryCore/scheduled/ScheduledDetailStore.h"

#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/net/APIError.h"

namespace tessary {

namespace {

bool isNotFound(const std::exception_ptr& failure)
{
    // std::rethrow_exception() must not be given a null pointer, so that case is answered first.
    // Rethrowing is how the type and status inside an exception_ptr are reached.
    if (!failure)
        return false;
    try {
        std::rethrow_exception(failure);
    } catch (const APIError& error) {
        return error.kind() == APIError::Kind::httpError && error.statusCode() == 404;
    } catch (...) {
        return false;
    }
}

} // namespace

std::shared_ptr<ScheduledDetailStore> ScheduledDetailStore::create(NativeSchedule initial, ScheduledClient& client,
                                                                   TokenSource tokens, std::function<void()> onChange)
{
    // The constructor is private, so std::make_shared could not call it. The shared owner is
    // needed by shared_from_this() in the coroutines.
    return std::shared_ptr<ScheduledDetailStore>(
        new ScheduledDetailStore(std::move(initial), client, std::move(tokens), std::move(onChange)));
}

ScheduledDetailStore::ScheduledDetailStore(NativeSchedule initial, ScheduledClient& client, TokenSource tokens,
                                           std::function<void()> onChange)
    : initial_(std::move(initial)), client_(client), tokens_(std::move(tokens)), onChange_(std::move(onChange))
{
    // Gives the read the same token source, by which it can tell that the account changed while a
    // change was in flight.
    read_.account(tokens_);
}

ScheduledDetailStore::State ScheduledDetailStore::state() const
{
    // perform() never starts while uncertain, so busy and uncertain together mean a status check
    // is running.
    if (busy_)
        return uncertain_ ? State::checking : State::changing;
    if (!uncertain_)
        return State::idle;
    // The error text itself tells a failed check from an unconfirmed change. Setting any other
    // text while uncertain would show as unconfirmed.
    return error() == QString::fromUtf8(checkFailedText) ? State::checkFailed : State::unconfirmed;
}

std::vector<ScheduledDetailStore::MenuItem> ScheduledDetailStore::menu() const
{
    std::vector<MenuItem> items;
    const NativeSchedule& schedule = job();
    if (schedule.current_chat && schedule.status == u"paused")
        items.push_back({QStringLiteral("Resume"), QStringLiteral("play"), false});
    else if (schedule.current_chat && schedule.status == u"active")
        items.push_back({QStringLiteral("Pause"), QStringLiteral("pause"), false});
    items.push_back({QStringLiteral("Delete"), QStringLiteral("trash"), true});
    return items;
}

QString ScheduledDetailStore::instructionsText() const
{
    return job().instructions.isEmpty() ? QStringLiteral("No task instructions available.") : job().instructions;
}

QCoro::Task<> ScheduledDetailStore::pauseOrResume()
{
    // Any status other than "paused" sends "pause"; menu() offers the entry only for paused and
    // active schedules of the current chat.
    co_await perform(job().status == u"paused" ? QStringLiteral("resume") : QStringLiteral("pause"));
}

void ScheduledDetailStore::closeDeleted()
{
    // Listeners see the store idle before they are asked to close, and onChange_ runs first so the
    // list can learn of the deletion.
    busy_ = false;
    emit changed();
    if (onChange_)
        onChange_();
    emit closeRequested();
}

QCoro::Task<> ScheduledDetailStore::perform(QString action)
{
    const std::optional<QString> token = tokens_();
    if (!token || busy_ || uncertain_)
        co_return;
    // Keeps this store alive across the await. Without it, the callbacks below could write to a
    // destroyed object once the screen is gone.
    const auto keep = shared_from_this();
    busy_ = true;
    read_.setError(std::nullopt);
    emit changed();
    const QString id = job().id;
    // Only the account that made the change takes its outcome; busy ends either way.
    bool deleted = false;
    // The flags and the returned text belong together: uncertain_ blocks the next change,
    // deleting_ tells the check how to read a 404, and the text becomes the error on screen.
    const auto unconfirmed = [this, action](const std::exception_ptr&) {
        uncertain_ = true;
        deleting_ = action == u"delete";
        return std::optional<QString>(QString::fromUtf8(unconfirmedText));
    };
    if (action == u"delete") {
        auto deleting = client_.deleteScheduledTask(id, *token);
        // Success only sets a flag here; the screen is closed after act() has returned. If the
        // outcome is not taken, the flag stays false and the store simply becomes idle.
        co_await read_.act(
            std::move(deleting), {}, [&deleted] { deleted = true; }, unconfirmed);
    } else {
        auto updating = client_.updateScheduledTask(id, action, *token);
        co_await read_.act(
            std::move(updating), {},
            [this](NativeSchedule& schedule) {
                updated_ = std::move(schedule);
                if (onChange_)
                    onChange_();
            },
            unconfirmed);
    }
    if (deleted) {
        closeDeleted();
        co_return;
    }
    busy_ = false;
    emit changed();
}

QCoro::Task<> ScheduledDetailStore::refreshStatus()
{
    const std::optional<QString> token = tokens_();
    if (!token || busy_)
        co_return;
    const auto keep = shared_from_this();
    busy_ = true;
    emit changed();
    // What the check found belongs to the account that asked; that it failed is said whoever is signed
    // in now, since the notice is all it changes.
    auto asking = client_.scheduledTask(job().id, *token);
    // Three results are possible: empty when cancelled, a failure, or the schedule. Emptiness has
    // to be tested before the other two.
    auto fetched = co_await guardedAwait(this, std::move(asking));
    if (!fetched) {
        // Cancelled: nothing was checked.
        busy_ = false;
        emit changed();
        co_return;
    }
    // Compared after the await, as the account may have changed while the request was out.
    const bool current = tokens_() == token;
    if (!fetched.failed()) {
        if (current) {
            if (onChange_)
                onChange_();
            updated_ = std::move(*fetched);
            // Lifting the doubt is what lets actionsEnabled() become true again once busy ends.
            uncertain_ = false;
            deleting_ = false;
            read_.setError(std::nullopt);
        }
    } else if (current && deleting_ && isNotFound(fetched.failure())) {
        // A deletion that failed to report but did apply: the schedule is gone, which confirms it.
        uncertain_ = false;
        deleting_ = false;
        read_.setError(std::nullopt);
        closeDeleted();
        co_return;
    } else {
        // Covers a 404 after an unconfirmed pause as well: uncertain_ stays true, so state()
        // becomes checkFailed and only another check can follow.
        read_.setError(QString::fromUtf8(checkFailedText));
    }
    busy_ = false;
    emit changed();
}

} // namespace tessary
