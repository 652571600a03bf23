#pragma once

#include "Tessary/features/google/ui/GoogleListRows.h"
#include "TessaryCore/base/DeviceCalendar.h"
#include "TessaryCore/google/GoogleTaskStores.h"

#include <QAbstractListModel>
#include <QHash>
#include <QStyledItemDelegate>

#include <memory>
#include <vector>

namespace tessary {

// What a row of the Tasks screen's lists shows.
enum class GoogleTaskRowKind { task, group, progress, list };

// The rows of a task list as a model: the open tasks, the "Completed (n)" group with its tasks when
// expanded, and the "Loading more tasks…" row. A control's change touches its own row (or moves it
// between the parts), a next page adds its rows, and only a first page or a new search rebuilds.
class GoogleTaskRows : public GoogleProgressRows {
    Q_OBJECT
public:
    using Kind = GoogleTaskRowKind;
    enum Role {
        kindRole = Qt::UserRole + 1,
        idRole,
        completedRole,
        uncertainRole,
        dueRole,
        expandedRole,
        selectedRole
    };

    GoogleTaskRows(GoogleTaskCollectionStore& tasks, DeviceCalendar device, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    Kind kind(int row) const;
    // The task of a task row; none for the other rows.
    std::shared_ptr<NativeGoogleTaskControl> control(int row) const;
    // The row showing the task, or -1 when it is not shown.
    int rowOf(const QString& id) const;
    // No loaded task matches the search.
    bool noTasks() const { return open_.empty() && completed_.empty(); }

private:
    using Control = std::shared_ptr<NativeGoogleTaskControl>;
    enum class Part { none, open, completed };

    void reset();
    void append(qsizetype first);
    // Gives the tasks of `ids` from `first` on their places and sorts the matching ones into the two parts.
    void take(qsizetype first, std::vector<Control>& open, std::vector<Control>& completed);
    void taskChanged(NativeGoogleTaskControl* control);
    void stateChanged();
    Part partFor(const NativeGoogleTaskControl& control) const;
    // Where the control sits in a part's list (its end when absent), and whether it is there.
    std::pair<size_t, bool> find(const std::vector<Control>& part, const NativeGoogleTaskControl* control) const;
    void removeFrom(Part part, size_t at);
    void insertInto(Part part, size_t at, Control control);
    int groupRow() const { return int(open_.size()); }
    int completedRow(size_t at) const { return groupRow() + 1 + int(at); }
    int shownCompleted() const { return expanded_ ? int(completed_.size()) : 0; }
    void groupChanged();

    GoogleTaskCollectionStore& tasks_;
    DeviceCalendar device_;
    std::vector<Control> open_;
    std::vector<Control> completed_;
    // Each listed control's place in the list's order.
    QHash<const NativeGoogleTaskControl*, qsizetype> order_;
    bool expanded_ = false;
};

// The chooser's rows: one per task list, the chosen one marked, and "Loading more lists…" while
// another page can load. A next page adds its rows; a new choice redraws the two rows it concerns.
class GoogleTaskListRows : public GoogleProgressRows {
    Q_OBJECT
public:
    explicit GoogleTaskListRows(GoogleTaskListsStore& lists, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    GoogleTaskRowKind kind(int row) const;
    // The id of a list's row; none for the progress row.
    std::optional<QString> listID(int row) const;

protected:
    void followRowChange(const RowChange& change) override;

private:
    void stateChanged();
    void redraw(const std::optional<QString>& id);

    GoogleTaskListsStore& lists_;
    QHash<QString, int> rows_;
    std::optional<QString> selected_;
};

// Paints a task row (the completion mark, the title, the scheduled date, an unconfirmed change),
// the completed group's disclosure row, a progress row and a task list's row in the chooser.
class GoogleTaskRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace tessary
