#pragma once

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

} // namespace tessary
