#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/notes/NotesClients.h"

#include <QCoroTask>

#include <optional>

namespace tessary {

// One Todoist task while its screen shows it. The task kept is only ever what an answer returned:
// an edit or a completion counts when its answer carries the same task, and any other outcome makes
// the change uncertain, which refuses further changes until a load succeeds. A result is applied
// only while the store was not reset meanwhile (another account resets it) and (loads, confirmed
// changes) its task stands. Main thread only.
class NativeTodoistDetailStore : public ChangeNotifier {
    Q_OBJECT
public:
    explicit NativeTodoistDetailStore(QObject* parent = nullptr);

    const std::optional<NativeTodoistDetail>& detail() const { return detail_; }
    // A load or a change under way.
    bool pending() const { return read_.busy() || changing_; }
    bool uncertain() const { return uncertain_; }
    const std::optional<QString>& error() const { return read_.error(); }
    const std::optional<QString>& notice() const { return notice_; }
    const std::optional<QString>& account() const { return account_; }

    void reset();
    QCoro::Task<> load(QString id, QString token, TodoistClient& api, CancellationToken cancel = {});
    // Saves `edit`, or completes the task without one. True only for a confirmed change.
    QCoro::Task<bool> submit(std::optional<NativeTodoistEdit> edit, QString token, TodoistClient& api,
                             CancellationToken cancel = {});

    static constexpr const char* refreshedNotice = "Task refreshed. Check the details before making another change.";
    static constexpr const char* savedNotice = "Changes saved";
    static constexpr const char* completedNotice = "Task completed";
    static constexpr const char* unconfirmedError =
        "The change wasn’t confirmed. Refresh this task before trying again.";

private:
    std::optional<NativeTodoistDetail> detail_;
    bool changing_ = false;
    bool uncertain_ = false;
    std::optional<QString> notice_;
    std::optional<QString> account_;
    StoreRead read_{this};
};

} // namespace tessary
