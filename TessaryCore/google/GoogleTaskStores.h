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
    const std::vector<QString>& ids() const { return m_ids; }
    bool contains(const QString& id) const { return m_places.contains(id); }
    // The id's place in the order, or -1.
    qsizetype indexOf(const QString& id) const { return m_places.value(id, -1); }
    // False when the id was there already.
    bool append(const QString& id);
    void clear();
    qsizetype size() const { return qsizetype(m_ids.size()); }

private:
    std::vector<QString> m_ids;
    QHash<QString, qsizetype> m_places;
};

// What the task lists and a list's tasks share: the session the screen was opened with, the page
// cursors, and a load that only the newest request for that session may apply. Main thread only.
class GoogleTaskPagedStore : public RowsNotifier {
    Q_OBJECT
public:
    using TokenSource = std::function<std::optional<QString>()>;

    const QString& token() const { return m_token; }
    const std::optional<QString>& next() const { return m_paging.next(); }
    const QSet<QString>& consumedCursors() const { return m_paging.consumed(); }
    bool loading() const { return m_read.busy(); }
    bool loaded() const { return m_loaded; }
    bool error() const { return m_read.error().has_value(); }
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
        const auto pageToken = m_paging.start(more, loading());
        if (!pageToken)
            co_return;
        auto request = call(*pageToken);
        co_await m_read.run(std::move(request), std::move(cancel), [&](auto& page) { apply(page, *pageToken); });
    }
    // A page asked for with `pageToken` was applied and grew the list from `before` to `after` items.
    void pageApplied(const std::optional<QString>& pageToken, const std::optional<QString>& offered, qsizetype before,
                     qsizetype after);
    bool sessionHolds() const;

    QString m_token;
    TokenSource m_tokens;
    CursorPaging m_paging;
    bool m_loaded = false;
    StoreRead m_read{this};
};

// The task lists of the Tasks screen: paged, each id once, and which one is chosen. Main thread only.
class GoogleTaskListsStore : public GoogleTaskPagedStore {
    Q_OBJECT
public:
    GoogleTaskListsStore(GoogleCommunicationClient& client, QString token, TokenSource tokens,
                         QObject* parent = nullptr);

    const std::vector<NativeGoogleTaskList>& lists() const { return m_lists; }
    const std::optional<QString>& selectedList() const { return m_selected; }
    std::optional<NativeGoogleTaskList> selected() const;

    void select(const QString& id);
    QCoro::Task<> load(bool more, CancellationToken cancel = {}) override;

    QString headerTitle() const;
    QString headerValue() const;
    bool showsSkeleton() const { return !selected() && loading(); }
    bool showsEmpty() const { return !selected() && !loading() && !error(); }
    std::optional<MiniAppLoadVisit::Outcome> outcome() const;

private:
    GoogleCommunicationClient& m_client;
    // A first page announces the lists' reset, a next page the rows it added.
    std::vector<NativeGoogleTaskList> m_lists;
    NativeOrderedIDs m_ids;
    std::optional<QString> m_selected;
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

    const NativeGoogleTaskList& list() const { return m_list; }
    const std::vector<QString>& ids() const { return m_ids.ids(); }
    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    bool showCompleted() const { return m_showCompleted; }
    void setShowCompleted(bool show);

    // The control of the task's id; made from `task` the first time the id is seen.
    Control control(const NativeGoogleTask& task);
    Control find(const QString& id) const { return m_controls.find(id); }
    bool matchesQuery(const NativeGoogleTask& task) const;
    struct Groups {
        std::vector<Control> open;
        std::vector<Control> completed;
    };
    Groups groups() const;

    // The rows shown.
    qsizetype rowCount() const;
    bool isGroupRow(qsizetype row) const { return !m_completed.empty() && row == groupRow(); }
    // The task of a task row; none for the group's row.
    Control taskAt(qsizetype row) const;
    // The row showing the task, or -1.
    qsizetype rowOf(const QString& id) const;
    qsizetype completedCount() const { return qsizetype(m_completed.size()); }
    // No loaded task matches the search.
    bool noTasks() const { return m_open.empty() && m_completed.empty(); }

    QCoro::Task<> load(bool more, CancellationToken cancel = {}) override;

    bool showsNote() const { return next().has_value(); }
    bool showsSkeleton() const { return loading() && m_ids.size() == 0; }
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

    qsizetype groupRow() const { return qsizetype(m_open.size()); }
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

    GoogleCommunicationClient& m_client;
    NativeGoogleTaskList m_list;
    NativeGoogleTaskControls m_controls;
    NativeOrderedIDs m_ids;
    Part m_open;
    Part m_completed;
    QString m_query;
    bool m_showCompleted = false;
    // A page is being applied: its changes are announced once it is in.
    bool m_applying = false;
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

    const Control& control() const { return m_control; }
    const QString& listID() const { return m_listID; }
    const QString& token() const { return m_token; }
    bool error() const { return m_error; }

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

    GoogleCommunicationClient& m_client;
    QString m_listID;
    Control m_control;
    QString m_token;
    TokenSource m_tokens;
    DeviceCalendar m_device;
    bool m_error = false;
    StoreRead m_read{this};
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

    const Control& control() const { return m_control; }
    bool error() const { return m_error; }
    // A failure shows until the parent is read, through the retries between.
    QCoro::Task<> load(CancellationToken cancel = {});

private:
    GoogleCommunicationClient& m_client;
    QString m_listID;
    QString m_id;
    QString m_token;
    TokenSource m_tokens;
    ControlFor m_controlFor;
    Control m_control;
    bool m_error = false;
    StoreRead m_read{this};
};

} // namespace tessary
