#pragma once

#include "TessaryCore/analytics/MiniAppLoadVisit.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/DeviceCalendar.h"
#include "TessaryCore/base/Generation.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/google/GoogleCommunicationClient.h"
#include "TessaryCore/google/NativeGoogleTaskControl.h"

#include <QCoroTask>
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
    bool contains(const QString& id) const { return m_seen.contains(id); }
    // False when the id was there already.
    bool append(const QString& id);
    void clear();
    qsizetype size() const { return qsizetype(m_ids.size()); }

private:
    std::vector<QString> m_ids;
    QSet<QString> m_seen;
};

// The next page token of a page: only when the page added something new and the token is neither
// empty nor one already used, so a server that repeats itself ends the paging instead of looping.
std::optional<QString> nextPageToken(const std::optional<QString>& offered, qsizetype before, qsizetype after,
                                     const QSet<QString>& consumed);

// The task lists of the Tasks screen: paged, each id once, and which one is chosen. Only the
// newest load for the unchanged session may change it. Main thread only.
class NativeGoogleTaskListsModel : public ChangeNotifier {
    Q_OBJECT
public:
    using TokenSource = std::function<std::optional<QString>()>;

    NativeGoogleTaskListsModel(GoogleCommunicationClient& client, QString token, TokenSource tokens,
                               QObject* parent = nullptr);

    const std::vector<NativeGoogleTaskList>& lists() const { return m_lists; }
    const std::optional<QString>& next() const { return m_next; }
    const QSet<QString>& consumedCursors() const { return m_consumed; }
    const std::optional<QString>& selectedList() const { return m_selected; }
    std::optional<NativeGoogleTaskList> selected() const;
    bool loading() const { return m_loading; }
    bool loaded() const { return m_loaded; }
    bool error() const { return m_error; }
    const QString& token() const { return m_token; }

    void select(const QString& id);
    QCoro::Task<> load(bool more, CancellationToken cancel = {});
    QCoro::Task<> loadIfNeeded(CancellationToken cancel = {});

    QString headerTitle() const;
    QString headerValue() const;
    bool showsSkeleton() const { return !selected() && m_loading; }
    bool showsEmpty() const { return !selected() && !m_loading && !m_error; }
    bool showsProgressRow() const { return m_next && !m_error; }
    std::optional<MiniAppLoadVisit::Outcome> outcome() const;

private:
    bool sessionHolds() const;

    GoogleCommunicationClient& m_client;
    QString m_token;
    TokenSource m_tokens;
    std::vector<NativeGoogleTaskList> m_lists;
    NativeOrderedIDs m_ids;
    std::optional<QString> m_next;
    QSet<QString> m_consumed;
    std::optional<QString> m_selected;
    bool m_loading = false;
    bool m_loaded = false;
    bool m_error = false;
    Generation m_request;
};

// The tasks of one list: paged, one shared control per task id, a local search and the split into
// open and completed tasks. A reload never overwrites a control changed since it began. Main thread only.
class NativeGoogleTaskCollectionModel : public ChangeNotifier {
    Q_OBJECT
public:
    using TokenSource = std::function<std::optional<QString>()>;
    using Control = std::shared_ptr<NativeGoogleTaskControl>;

    NativeGoogleTaskCollectionModel(GoogleCommunicationClient& client, NativeGoogleTaskList list, QString token,
                                    TokenSource tokens, QObject* parent = nullptr);

    const NativeGoogleTaskList& list() const { return m_list; }
    const QString& token() const { return m_token; }
    const std::vector<QString>& ids() const { return m_ids.ids(); }
    const std::optional<QString>& next() const { return m_next; }
    const QSet<QString>& consumedCursors() const { return m_consumed; }
    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    bool showCompleted() const { return m_showCompleted; }
    void setShowCompleted(bool show);
    bool loading() const { return m_loading; }
    bool loaded() const { return m_loaded; }
    bool error() const { return m_error; }

    // The control of the task's id; made from `task` the first time the id is seen.
    Control control(const NativeGoogleTask& task);
    Control find(const QString& id) const { return m_controls.find(id); }
    bool matchesQuery(const NativeGoogleTask& task) const;
    std::vector<Control> visibleControls() const;
    struct Groups {
        std::vector<Control> open;
        std::vector<Control> completed;
    };
    Groups groups() const;

    QCoro::Task<> load(bool more, CancellationToken cancel = {});
    QCoro::Task<> loadIfNeeded(CancellationToken cancel = {});

    bool showsNote() const { return m_next.has_value(); }
    bool showsSkeleton() const { return m_loading && m_ids.size() == 0; }
    QString noticeTitle() const;
    QString noticeMessage() const;
    bool showsEmpty(const Groups& groups) const;
    QString emptyTitle() const;
    bool showsProgressRow() const { return m_next && !m_error; }
    static QString completedLabel(qsizetype count);
    std::optional<MiniAppLoadVisit::Outcome> outcome() const;

private:
    bool sessionHolds() const;

    GoogleCommunicationClient& m_client;
    NativeGoogleTaskList m_list;
    QString m_token;
    TokenSource m_tokens;
    NativeGoogleTaskControls m_controls;
    NativeOrderedIDs m_ids;
    std::optional<QString> m_next;
    QSet<QString> m_consumed;
    QString m_query;
    bool m_showCompleted = false;
    bool m_loading = false;
    bool m_loaded = false;
    bool m_error = false;
    Generation m_request;
};

// One task's page: the control's values, a re-read that yields to changes and checks, the status
// change and check, and the hand-off. Main thread only.
class NativeGoogleTaskDetailModel : public ChangeNotifier {
    Q_OBJECT
public:
    using TokenSource = std::function<std::optional<QString>()>;
    using Control = std::shared_ptr<NativeGoogleTaskControl>;

    NativeGoogleTaskDetailModel(GoogleCommunicationClient& client, QString listID, Control control, QString token,
                                TokenSource tokens, DeviceCalendar device = {}, QObject* parent = nullptr);

    const Control& control() const { return m_control; }
    const QString& listID() const { return m_listID; }
    const QString& token() const { return m_token; }
    bool error() const { return m_error; }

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
};

// The page behind "View parent task": loads the parent by id, then shows it through its control.
class NativeGoogleParentTaskModel : public ChangeNotifier {
    Q_OBJECT
public:
    using TokenSource = std::function<std::optional<QString>()>;
    using Control = std::shared_ptr<NativeGoogleTaskControl>;
    using ControlFor = std::function<Control(const NativeGoogleTask&)>;

    NativeGoogleParentTaskModel(GoogleCommunicationClient& client, QString listID, QString id, QString token,
                                TokenSource tokens, ControlFor controlFor, QObject* parent = nullptr);

    const Control& control() const { return m_control; }
    bool error() const { return m_error; }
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
};

} // namespace tessary
