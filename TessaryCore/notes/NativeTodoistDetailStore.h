#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/Generation.h"
#include "TessaryCore/notes/NotesClients.h"

#include <QCoroTask>

#include <optional>

namespace tessary {

// One Todoist task while its screen shows it. The task kept is only ever what an answer returned:
// an edit or a completion counts when its answer carries the same task, and any other outcome makes
// the change uncertain, which refuses further changes until a load succeeds. A result is applied
// only while its generation (which another account moves) and (loads, confirmed changes) its task stand.
// Main thread only; a field set to the value it holds announces nothing.
class NativeTodoistDetailStore : public ChangeNotifier {
    Q_OBJECT
public:
    explicit NativeTodoistDetailStore(QObject* parent = nullptr);

    const std::optional<NativeTodoistDetail>& detail() const { return detail_; }
    bool pending() const { return pending_; }
    bool uncertain() const { return uncertain_; }
    const std::optional<QString>& error() const { return error_; }
    const std::optional<QString>& notice() const { return notice_; }
    qint64 generation() const { return generation_.value(); }
    const std::optional<QString>& account() const { return account_; }

    void reset();
    QCoro::Task<> load(QString id, QString token, TodoistClient& api, CancellationToken cancel = {});
    // Saves `edit`, or completes the task without one. True only for a confirmed change.
    QCoro::Task<bool> submit(std::optional<NativeTodoistEdit> edit, QString token, TodoistClient& api,
                             CancellationToken cancel = {});
    // The end of a request of `generation`: no longer pending while it is still the current one.
    void finish(qint64 generation);

    static constexpr const char* refreshedNotice = "Task refreshed. Check the details before making another change.";
    static constexpr const char* savedNotice = "Changes saved";
    static constexpr const char* completedNotice = "Task completed";
    static constexpr const char* unconfirmedError =
        "The change wasn’t confirmed. Refresh this task before trying again.";

private:
    template <typename T>
    void put(T& slot, T value)
    {
        if (slot == value)
            return;
        slot = std::move(value);
        dirty_ = true;
    }
    void publish();

    std::optional<NativeTodoistDetail> detail_;
    bool pending_ = false;
    bool uncertain_ = false;
    std::optional<QString> error_;
    std::optional<QString> notice_;
    Generation generation_;
    std::optional<QString> account_;
    bool dirty_ = false;
};

} // namespace tessary
