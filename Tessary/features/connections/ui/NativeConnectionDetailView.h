#pragma once

#include "Tessary/features/connections/ui/NativeConnectedAppActions.h"

#include <QWidget>

namespace tessary {

class NativeConnectionDetailModel;

// A provider's connection page: header, access choices, the connect and disconnect actions and
// the outcome of the last operation. Redrawn from its model on every change; its screen loads the
// connection (ConnectionScreens::detail).
class NativeConnectionDetailView : public QWidget {
    Q_OBJECT
public:
    // Takes the model over; an app's "Open" goes through `openApp`.
    NativeConnectionDetailView(NativeConnectionDetailModel* model, OpenApp openApp, QWidget* parent = nullptr);
    ~NativeConnectionDetailView() override;

    NativeConnectionDetailModel& model() const { return *model_; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    void confirm();

    NativeConnectionDetailModel* model_;
    OpenApp openApp_;
    QWidget* content_ = nullptr;
    bool confirmShown_ = false;
};

} // namespace tessary
