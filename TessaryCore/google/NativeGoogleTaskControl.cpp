#include "TessaryCore/google/NativeGoogleTaskControl.h"

#include "TessaryCore/base/GuardedAwait.h"

namespace tessary {

std::shared_ptr<NativeGoogleTaskControl> NativeGoogleTaskControl::create(NativeGoogleTask task,
                                                                         GoogleCommunicationClient& client)
{
    return std::shared_ptr<NativeGoogleTaskControl>(new NativeGoogleTaskControl(std::move(task), client));
}

NativeGoogleTaskControl::NativeGoogleTaskControl(NativeGoogleTask task, GoogleCommunicationClient& client)
    : m_task(std::move(task)), m_client(client), m_madeAt(++s_moments)
{
}

QCoro::Task<> NativeGoogleTaskControl::toggleCompletion(QString listID, QString token)
{
    if (m_busy || m_uncertain)
        co_return;
    const auto keep = shared_from_this();
    ++m_revision;
    m_operatedAt = ++s_moments;
    m_busy = true;
    m_notice.reset();
    emit changed();
    const auto requested = m_task.status == NativeGoogleTask::Status::needsAction
                               ? NativeGoogleTask::Status::completed
                               : NativeGoogleTask::Status::needsAction;
    // The control outlives its answer (`keep`): whatever ends the call, its outcome is the task's.
    auto request = m_client.updateGoogleTaskStatus(listID, m_task.id, requested, token);
    auto returned = co_await guardedAwait(this, std::move(request));
    if (!returned || returned.failed()) {
        m_uncertain = true;
        m_notice = QStringLiteral("Change unconfirmed.");
    } else {
        // A stored status other than the one asked for is no success of either kind.
        if (returned->status != requested)
            m_notice = QStringLiteral("Change not applied.");
        else if (returned->status == NativeGoogleTask::Status::completed)
            m_notice = QStringLiteral("Task completed.");
        else
            m_notice = QStringLiteral("Task reopened.");
        m_task = std::move(*returned);
    }
    m_busy = false;
    emit changed();
}

QCoro::Task<> NativeGoogleTaskControl::checkStatus(QString listID, QString token)
{
    if (m_busy)
        co_return;
    const auto keep = shared_from_this();
    ++m_revision;
    m_operatedAt = ++s_moments;
    m_busy = true;
    emit changed();
    auto request = m_client.googleTask(listID, m_task.id, token);
    auto read = co_await guardedAwait(this, std::move(request));
    if (!read || read.failed()) {
        m_notice = QStringLiteral("Couldn’t check status. Try checking again.");
    } else {
        m_task = std::move(*read);
        m_uncertain = false;
        m_notice = QStringLiteral("Status checked.");
    }
    m_busy = false;
    emit changed();
}

bool NativeGoogleTaskControl::acceptFetched(const NativeGoogleTask& fetched, std::optional<qint64> recorded)
{
    if (m_busy || !recorded || *recorded != m_revision)
        return false;
    m_task = fetched;
    emit changed();
    return true;
}

std::shared_ptr<NativeGoogleTaskControl> NativeGoogleTaskControls::control(const NativeGoogleTask& task)
{
    if (auto found = m_controls.value(task.id))
        return found;
    return make(task);
}

std::shared_ptr<NativeGoogleTaskControl> NativeGoogleTaskControls::make(const NativeGoogleTask& task)
{
    auto made = NativeGoogleTaskControl::create(task, m_client);
    m_controls.insert(task.id, made);
    if (m_onCreated)
        m_onCreated(made);
    return made;
}

void NativeGoogleTaskControls::applyFetchedSince(const std::vector<NativeGoogleTask>& tasks, qint64 moment)
{
    for (const auto& task : tasks) {
        if (const auto existing = m_controls.value(task.id)) {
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
    out.reserve(m_controls.size());
    for (auto it = m_controls.cbegin(); it != m_controls.cend(); ++it)
        out.insert(it.key(), it.value()->revision());
    return out;
}

void NativeGoogleTaskControls::applyFetched(const std::vector<NativeGoogleTask>& tasks,
                                            const QHash<QString, qint64>& recorded)
{
    for (const auto& task : tasks) {
        if (const auto existing = m_controls.value(task.id)) {
            const auto it = recorded.constFind(task.id);
            existing->acceptFetched(task, it == recorded.cend() ? std::nullopt : std::optional<qint64>(*it));
        } else {
            make(task);
        }
    }
}

} // namespace tessary
