#pragma once

#include <QPushButton>

namespace tessary {

class NativeConnectionStore;

// "Open <app>" on a connection page: opens the app as a mini app of its own when the screen's
// environment offers that, else pushes the app's screen on the page's navigation stack. For an id
// no app answers to it is an empty, hidden widget. The name follows the store's catalogue.
class NativeConnectedAppActions : public QPushButton {
    Q_OBJECT
public:
    NativeConnectedAppActions(QString id, const NativeConnectionStore& store, QWidget* parent = nullptr);

    const QString& appID() const { return id_; }
    bool known() const { return known_; }
    // What a tap does.
    void open();

private:
    void relabel();

    QString id_;
    const NativeConnectionStore& store_;
    bool known_;
};

} // namespace tessary
