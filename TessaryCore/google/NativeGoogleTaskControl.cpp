/*
 * Holds the live state of Google tasks and keeps a user's change from being overwritten by an
 * older list answer. NativeGoogleTaskControls maps task ids to controls, and a control runs one
 * request at a time, marked by busy_. An operation raises revision_ before it awaits, and
 * applyFetched compares that number with a snapshot from revisions(), so the snapshot has to be
 * taken before the list is requested. applyFetchedSince decides by moment instead.
 */
#include "TessaryCore/google/NativeGoogleTaskControl.h"

#include "TessaryCore/base/GuardedAwait.h"

namespace tessary {

std::shared_ptr<NativeGoogleTaskControl> NativeGoogleTaskControl::create(NativeGoogleTask task,
                                                                         GoogleCommunicationClient& client)
{
    // shared_from_this in the operations works only on an object already owned by a shared_ptr,
    // which this provides.
    return std::shared_ptr<NativeGoogleTaskControl>(new NativeGoogleTaskControl(std::move(task), client));
}

NativeGoogleTaskControl::NativeGoogleTaskControl(NativeGoogleTask task, GoogleCommunicationClient& client)
    : task_(std::move(task)), client_(client), madeAt_(++s_moments)
{
}

QCoro::Task<> NativeGoogleTaskControl::toggleCompletion(QString listID, QString token)
{
    // After an unconfirmed change the stored status may no longer match Google's, so another
    // toggle could ask for the wrong direction. uncertain_ blocks it until checkStatus has read
    // the task.
    if (busy_ || uncertain_)
        co_return;
    const auto keep = shared_from_this();
    ++revision_;
    operatedAt_ = ++s_moments;
    // Set before the await, so acceptFetched refuses a list answer that arrives meanwhile and a
    // second operation returns at once.
    busy_ = true;
    notice_.reset();
    emit changed();
    const auto requested = task_.status == NativeGoogleTask::Status::needsAction
                               ? NativeGoogleTask::Status::completed
                               : NativeGoogleTask::Status::needsAction;
    // The control outlives its answer (`keep`): whatever ends the call, its outcome is the task's.
    auto request = client_.updateGoogleTaskStatus(listID, task_.id, requested, token);
    auto returned = co_await guardedAwait(this, std::move(request));
    if (!returned || returned.failed()) {
        uncertain_ = true;
        notice_ = QStringLiteral("Change unconfirmed.");
    } else {
        // A stored status other than the one asked for is no success of either kind.
        if (returned->status != requested)
            notice_ = QStringLiteral("Change not applied.");
        else if (returned->status == NativeGoogleTask::Status::completed)
            notice_ = QStringLiteral("Task completed.");
        else
            notice_ = QStringLiteral("Task reopened.");
        // The returned task is adopted even when its status is not the requested one. The move
        // comes last because the tests above still read returned.
        task_ = std::move(*returned);
    }
    busy_ = false;
    emit changed();
}

QCoro::Task<> NativeGoogleTaskControl::checkStatus(QString listID, QString token)
{
    // uncertain_ does not stop this call, since a successful read is what clears it; a failed read
    // leaves it as it was.
    if (busy_)
        co_return;
    const auto keep = shared_from_this();
    ++revision_;
    operatedAt_ = ++s_moments;
    busy_ = true;
    emit changed();
    auto request = client_.googleTask(listID, task_.id, token);
    auto read = co_await guardedAwait(this, std::move(request));
    if (!read || read.failed()) {
        notice_ = QStringLiteral("Couldn’t check status. Try checking again.");
    } else {
        task_ = std::move(*read);
        uncertain_ = false;
        notice_ = QStringLiteral("Status checked.");
    }
    busy_ = false;
    emit changed();
}

bool NativeGoogleTaskControl::acceptFetched(const NativeGoogleTask& fetched, std::optional<qint64> recorded)
{
    // A snapshot of 3 taken before a toggle no longer equals a revision_ of 4, so the older list
    // entry is dropped even after the toggle has finished. No recorded revision also means
    // refusal.
    if (busy_ || !recorded || *recorded != revision_)
        return false;
    task_ = fetched;
    emit changed();
    return true;
}

std::shared_ptr<NativeGoogleTaskControl> NativeGoogleTaskControls::control(const NativeGoogleTask& task)
{
    if (auto found = controls_.value(task.id))
        return found;
    return make(task);
}

std::shared_ptr<NativeGoogleTaskControl> NativeGoogleTaskControls::make(const NativeGoogleTask& task)
{
    auto made = NativeGoogleTaskControl::create(task, client_);
    // Stored before the callback runs, so onCreated_ can already find it by id. insert would
    // replace a control with the same id, so callers look one up first.
    controls_.insert(task.id, made);
    if (onCreated_)
        onCreated_(made);
    return made;
}

void NativeGoogleTaskControls::applyFetchedSince(const std::vector<NativeGoogleTask>& tasks, qint64 moment)
{
    for (const auto& task : tasks) {
        if (const auto existing = controls_.value(task.id)) {
            // changedSince does the filtering here; passing the control's current revision makes
            // the comparison in acceptFetched succeed.
            if (!existing->busy() && !existing->changedSince(moment))
                existing->acceptFetched(task, existing->revision());
        } else {
            make(task);
        }
    }
}

QHash<QString, qint64> NativeGoogleTaskControls::revisions() const
{
    QHash<QString, qint64> out;
    out.reserve(controls_.size());
    for (auto it = controls_.cbegin(); it != controls_.cend(); ++it)
        out.insert(it.key(), it.value()->revision());
    return out;
}

void NativeGoogleTaskControls::applyFetched(const std::vector<NativeGoogleTask>& tasks,
                                            const QHash<QString, qint64>& recorded)
{
    for (const auto& task : tasks) {
        if (const auto existing = controls_.value(task.id)) {
            const auto it = recorded.constFind(task.id);
            // A control missing from the snapshot has no revision to compare, so its state is
            // kept. A second entry with the same id is likewise ignored when the first one has
            // just made the control.
            existing->acceptFetched(task, it == recorded.cend() ? std::nullopt : std::optional<qint64>(*it));
        } else {
            make(task);
        }
    }
}

} // namespace tessary
