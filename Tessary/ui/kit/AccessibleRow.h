#pragma once

#include <QAccessibleInterface>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace tessary {

// One row of a painted list as assistive technologies read it: a leaf whose parent is the list.
// The list hands out a new one per request, so a row never outlives what it names.
template <class List>
class AccessibleRow : public QAccessibleInterface {
public:
    AccessibleRow(List* list, int row) : list_(list), row_(row) { }

    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return list_ ? list_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(list_.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override { }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    int row() const { return row_; }

protected:
    QPointer<List> list_;
    int row_;
};

} // namespace tessary
