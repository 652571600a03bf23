#pragma once

#include "TessaryCore/navigation/NativeConnectorDestination.h"

#include <QPushButton>

#include <functional>

namespace tessary {

class NativeConnectionStore;

// Opens an app as a mini app of its own from where `from` stands; false where the screen offers no
// such thing (the caller then pushes the app's screen).
using OpenApp = std::function<bool(const QWidget* from, const NativeConnectorDestination& destination)>;

// "Open <app>" on a connection page: opens the app as a mini app of its own through `openApp` when
// the screen offers that, else pushes the app's screen on the page's navigation stack. For an id
// no app answers to it is an empty, hidden widget. The name follows the store's catalogue.
class NativeConnectedAppActions : public QPushButton {
    Q_OBJECT
public:
    NativeConnectedAppActions(QString id, const NativeConnectionStore& store, OpenApp openApp,
                              QWidget* parent = nullptr);

    const QString& appID() const { return id_; }
    bool known() const { return known_; }
    // What a tap does.
    void open();

private:
    void relabel();

    QString id_;
    const NativeConnectionStore& store_;
    OpenApp openApp_;
    bool known_;
};

} // namespace tessary
