#pragma once

#include "Tessary/features/google/ui/GoogleListRows.h"
#include "TessaryCore/base/DeviceCalendar.h"
#include "TessaryCore/google/GoogleTaskStores.h"

#include <QAbstractListModel>
#include <QHash>

#include <memory>
#include <vector>

class QAbstractItemDelegate;

namespace tessary {

// What a row of the Tasks screen's lists shows.
enum class GoogleTaskRowKind { task, group, progress, list };

// The rows of a task list as a model: the store's rows (the open tasks, the "Completed (n)" group
// with its tasks when expanded), then the "Loading more tasks…" row. It follows the store's
// announced changes alone.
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
    int rowOf(const QString& id) const { return int(tasks_.rowOf(id)); }
    // No loaded task matches the search.
    bool noTasks() const { return tasks_.noTasks(); }

protected:
    void followRowChange(const RowChange& change) override;

private:
    void stateChanged();

    GoogleTaskCollectionStore& tasks_;
    DeviceCalendar device_;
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
QAbstractItemDelegate* googleTaskPainter(QObject* parent = nullptr);

} // namespace tessary
