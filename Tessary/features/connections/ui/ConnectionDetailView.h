#pragma once

#include "Tessary/features/connections/ui/NativeConnectedAppActions.h"

#include <QWidget>

namespace tessary {

class ConnectionDetailStore;

// A provider's connection page: header, access choices, the connect and disconnect actions and
// the outcome of the last operation. Redrawn from its model on every change; its screen loads the
// connection (ConnectionScreens::detail).
class ConnectionDetailView : public QWidget {
    Q_OBJECT
public:
    // Takes the model over; an app's "Open" goes through `openApp`.
    ConnectionDetailView(ConnectionDetailStore* model, OpenApp openApp, QWidget* parent = nullptr);
    ~ConnectionDetailView() override;

    ConnectionDetailStore& model() const { return *model_; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    void confirm();

    ConnectionDetailStore* model_;
    OpenApp openApp_;
    QWidget* content_ = nullptr;
    bool confirmShown_ = false;
};

} // namespace tessary
