#pragma once

#include "TessaryCore/base/RowChange.h"

#include <QObject>

#include <utility>

namespace tessary {

// An observable object that announces every change of its state with one signal, and only
// when a value really changed.
class ChangeNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void changed();

protected:
    template <typename T>
    void assign(T& slot, T value)
    {
        if (slot == value)
            return;
        slot = std::move(value);
        emit changed();
    }
};

// An observable store whose state holds a list that grows with the user's data: before it announces
// a change, it names the rows of the list the change touched, so that a list model (ListRows) follows
// in the rows' own time.
class RowsNotifier : public ChangeNotifier {
    Q_OBJECT
public:
    using ChangeNotifier::ChangeNotifier;

signals:
    void rowsChanged(const std::vector<tessary::RowChange>& changes);
};

} // namespace tessary
