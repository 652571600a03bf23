#pragma once

#include "TessaryCore/base/RowChange.h"

#include <QAbstractListModel>

#include <span>

namespace tessary {

// A Qt list model whose rows follow a store's list through the RowChanges the store announces, so
// that no model compares counts or contents to find out what changed. The followed rows start at
// the model row the caller names; rows of the model's own (a header, a paging row) may sit around
// them and are announced by the model itself.
class ListRows : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // The rows of the followed list the model has announced; within an edit the store may be ahead.
    int followedCount() const { return count_; }

protected:
    // The followed list already holds `count` rows before any view reads the model.
    void adoptRows(int count) { count_ = count; }
    // Announces the changes of one edit in order, the followed rows starting at model row `offset`.
    void applyRowChanges(std::span<const RowChange> changes, int offset = 0);
    void applyRowChange(const RowChange& change, int offset = 0) { applyRowChanges({&change, 1}, offset); }
    // Rows that show something of the row before them (a day header): a row that comes, goes or
    // changes redraws the row after it too.
    void setRowsReadThePreviousRow(bool read) { readsPrevious_ = read; }

    // Keeps what the model holds per row in step: runs inside each announcement of inserted,
    // removed or reset rows, once followedCount() already counts them.
    virtual void followRowChange(const RowChange&) { }
    // The only place followed rows are announced as changed (model rows, inclusive).
    virtual void announceChanged(int first, int last);

private:
    int count_ = 0;
    bool readsPrevious_ = false;
};

} // namespace tessary
