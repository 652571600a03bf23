#pragma once

#include "TessaryCore/analytics/MiniAppLoadVisit.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/CursorPaging.h"
#include "TessaryCore/base/DeviceCalendar.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/google/GoogleCommunicationClient.h"
#include "TessaryCore/google/NativeGoogleTaskControl.h"

#include <QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tessary {

// Ids in first-seen order with a set beside them, so appending a page costs its own size.
class NativeOrderedIDs {
public:
    const std::vector<QString>& ids() const { return ids_; }
    bool contains(const QString& id) const { return places_.contains(id); }
    // The id's place in the order, or -1.
    qsizetype indexOf(const QString& id) const { return places_.value(id, -1); }
    // False when the id was there already.
    bool append(const QString& id);
    void clear();
    qsizetype size() const { return qsizetype(ids_.size()); }

private:
    std::vector<QString> ids_;
    QHash<QString, qsizetype> places_;
};

// What the task lists and a list's tasks share: the session the screen was opened with, the page
// cursors, and a load that only the newest request for that session may apply. Main thread only.
class GoogleTaskPagedStore : public RowsNotifier {
    Q_OBJECT
public:
    using TokenSource = std::function<std::optional<QString>()>;

    const QString& token() const { return token_; }
    const std::optional<QString>& next() const { return paging_.next(); }
    const QSet<QString>& consumedCursors() const { return paging_.consumed(); }
    bool loading() const { return read_.busy(); }
    bool loaded() const { return loaded_; }
    bool error() const { return read_.error().has_value(); }
    bool showsProgressRow() const { return next() && !error(); }

    // `more` false loads the first page again, `more` true the page after the last one loaded.
    virtual QCoro::Task<> load(bool more, CancellationToken cancel = {}) = 0;
    QCoro::Task<> loadIfNeeded(CancellationToken cancel = {});

protected:
    GoogleTaskPagedStore(QString token, TokenSource tokens, QObject* parent);

    // Reads a page while the session holds and a next page may start: `call` asks for it with its
    // page token, and only the newest read for the session hands it to `apply` with that token.
    template <typename Call, typename Apply>
    QCoro::Task<> readPage(bool more, CancellationToken cancel, Call call, Apply apply)
    {
        if (!sessionHolds())
            co_return;
        const auto pageToken = paging_.start(more, loading());
        if (!pageToken)
            co_return;
        auto request = call(*pageToken);
        co_await read_.run(std::move(request), std::move(cancel), [&](auto& page) { apply(page, *pageToken); });
    }
    // A page asked for with `pageToken` was applied and grew the list from `before` to `after` items.
    void pageApplied(const std::optional<QString>& pageToken, const std::optional<QString>& offered, qsizetype before,
                     qsizetype after);
    bool sessionHolds() const;

    QString token_;
    TokenSource tokens_;
    CursorPaging paging_;
    bool loaded_ = false;
    StoreRead read_{this};
};

// The task lists of the Tasks screen: paged, each id once, and which one is chosen. Main thread only.
class GoogleTaskListsStore : public GoogleTaskPagedStore {
    Q_OBJECT
public:
    GoogleTaskListsStore(GoogleCommunicationClient& client, QString token, TokenSource tokens,
                         QObject* parent = nullptr);

    const std::vector<NativeGoogleTaskList>& lists() const { return lists_; }
    const std::optional<QString>& selectedList() const { return selected_; }
    std::optional<NativeGoogleTaskList> selected() const;

    void select(const QString& id);
    QCoro::Task<> load(bool more, CancellationToken cancel = {}) override;

    QString headerTitle() const;
    QString headerValue() const;
    bool showsSkeleton() const { return !selected() && loading(); }
    bool showsEmpty() const { return !selected() && !loading() && !error(); }
    std::optional<MiniAppLoadVisit::Outcome> outcome() const;

private:
    GoogleCommunicationClient& client_;
    // A first page announces the lists' reset, a next page the rows it added.
    std::vector<NativeGoogleTaskList> lists_;
    NativeOrderedIDs ids_;
    std::optional<QString> selected_;
};

// The tasks of one list: paged, one shared control per task id, a local search and the split into
// open and completed tasks. A reload never overwrites a control changed since it began. Its rows are
// those the list shows: the open tasks that match the search, then, once a matching task is
// completed, the "Completed (n)" row and, while shown, the completed ones, each part in the order
// the tasks were loaded. Every edit of them is announced as it happens, so a next page costs its own
// rows and a changed task its own row. Main thread only.
class GoogleTaskCollectionStore : public GoogleTaskPagedStore {
    Q_OBJECT
public:
    using Control = std::shared_ptr<NativeGoogleTaskControl>;

    GoogleTaskCollectionStore(GoogleCommunicationClient& client, NativeGoogleTaskList list, QString token,
                              TokenSource tokens, QObject* parent = nullptr);

    const NativeGoogleTaskList& list() const { return list_; }
    const std::vector<QString>& ids() const { return ids_.ids(); }
    const QString& query() const { return query_; }
    void setQuery(const QString& query);
    bool showCompleted() const { return showCompleted_; }
    void setShowCompleted(bool show);

    // The control of the task's id; made from `task` the first time the id is seen.
    Control control(const NativeGoogleTask& task);
    Control find(const QString& id) const { return controls_.find(id); }
    bool matchesQuery(const NativeGoogleTask& task) const;
    struct Groups {
        std::vector<Control> open;
        std::vector<Control> completed;
    };
    Groups groups() const;

    // The rows shown.
    qsizetype rowCount() const;
    bool isGroupRow(qsizetype row) const { return !completed_.empty() && row == groupRow(); }
    // The task of a task row; none for the group's row.
    Control taskAt(qsizetype row) const;
    // The row showing the task, or -1.
    qsizetype rowOf(const QString& id) const;
    qsizetype completedCount() const { return qsizetype(completed_.size()); }
    // No loaded task matches the search.
    bool noTasks() const { return open_.empty() && completed_.empty(); }

    QCoro::Task<> load(bool more, CancellationToken cancel = {}) override;

    bool showsNote() const { return next().has_value(); }
    bool showsSkeleton() const { return loading() && ids_.size() == 0; }
    QString noticeTitle() const;
    QString noticeMessage() const;
    bool showsEmpty(const Groups& groups) const;
    QString emptyTitle() const;
    static QString completedLabel(qsizetype count);
    std::optional<MiniAppLoadVisit::Outcome> outcome() const;

private:
    // A shown task and its place in the list's order, which keeps each part sorted.
    struct Shown {
        qsizetype place;
        Control control;
    };
    using Part = std::vector<Shown>;

    qsizetype groupRow() const { return qsizetype(open_.size()); }
    qsizetype firstCompletedRow() const { return groupRow() + 1; }
    // The part the task belongs in, none when the search hides it.
    Part* partFor(const NativeGoogleTask& task);
    // Where `place` sits in the part, and whether it is there.
    static std::pair<qsizetype, bool> locate(const Part& part, qsizetype place);
    // Sorts the listed tasks from `first` on into the parts; they come after every one there.
    void collect(qsizetype first);
    void rebuild();
    void announce(RowChange::Kind kind, qsizetype first, qsizetype count);
    void remove(Part& part, qsizetype at);
    void insert(Part& part, qsizetype at, Shown shown);
    // The listed tasks from `first` on, a next page's, go in at the ends of their parts.
    void appendFrom(qsizetype first);
    // A listed task's control changed: its row redraws, or moves between the parts.
    void follow(NativeGoogleTaskControl& control);

    GoogleCommunicationClient& client_;
    NativeGoogleTaskList list_;
    NativeGoogleTaskControls controls_;
    NativeOrderedIDs ids_;
    Part open_;
    Part completed_;
    QString query_;
    bool showCompleted_ = false;
    // A page is being applied: its changes are announced once it is in.
    bool applying_ = false;
};

// One task's page: the control's values, a re-read that yields to changes and checks, the status
// change and check, and the hand-off. Main thread only.
class GoogleTaskDetailStore : public ChangeNotifier {
    Q_OBJECT
public:
    using TokenSource = std::function<std::optional<QString>()>;
    using Control = std::shared_ptr<NativeGoogleTaskControl>;

    GoogleTaskDetailStore(GoogleCommunicationClient& client, QString listID, Control control, QString token,
                          TokenSource tokens, DeviceCalendar device = {}, QObject* parent = nullptr);

    const Control& control() const { return control_; }
    const QString& listID() const { return listID_; }
    const QString& token() const { return token_; }
    bool error() const { return error_; }

    // Reads the task again; its failure shows until a copy is taken, through the reads between.
    QCoro::Task<> refresh(CancellationToken cancel = {});
    // Each starts only while the session the page was opened with holds.
    QCoro::Task<> changeStatus();
    QCoro::Task<> checkStatus();
    QuibbHandoff handoff() const;

    QString title() const;
    QString stateText() const;
    std::optional<QString> scheduledDate() const;
    std::optional<QString> completedDate() const;
    QString statusButtonTitle() const;
    bool statusButtonEnabled() const;
    QString checkButtonTitle() const;

private:
    bool sessionHolds() const;

    GoogleCommunicationClient& client_;
    QString listID_;
    Control control_;
    QString token_;
    TokenSource tokens_;
    DeviceCalendar device_;
    bool error_ = false;
    StoreRead read_{this};
};

// The page behind "View parent task": loads the parent by id, then shows it through its control.
class GoogleParentTaskStore : public ChangeNotifier {
    Q_OBJECT
public:
    using TokenSource = std::function<std::optional<QString>()>;
    using Control = std::shared_ptr<NativeGoogleTaskControl>;
    using ControlFor = std::function<Control(const NativeGoogleTask&)>;

    GoogleParentTaskStore(GoogleCommunicationClient& client, QString listID, QString id, QString token,
                          TokenSource tokens, ControlFor controlFor, QObject* parent = nullptr);

    const Control& control() const { return control_; }
    bool error() const { return error_; }
    // A failure shows until the parent is read, through the retries between.
    QCoro::Task<> load(CancellationToken cancel = {});

private:
    GoogleCommunicationClient& client_;
    QString listID_;
    QString id_;
    QString token_;
    TokenSource tokens_;
    ControlFor controlFor_;
    Control control_;
    bool error_ = false;
    StoreRead read_{this};
};

} // namespace tessary
