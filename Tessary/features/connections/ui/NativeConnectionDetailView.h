#pragma once

#include <QWidget>

namespace tessary {

class NativeConnectionDetailModel;

// A provider's connection page: header, access choices, the connect and disconnect actions and
// the outcome of the last operation. Redrawn from its model on every change.
class NativeConnectionDetailView : public QWidget {
    Q_OBJECT
public:
    // Takes the model over.
    explicit NativeConnectionDetailView(NativeConnectionDetailModel* model, QWidget* parent = nullptr);
    ~NativeConnectionDetailView() override;

    NativeConnectionDetailModel& model() const { return *model_; }
    // Loads the connection (again) for the current account: on showing and on a token change.
    void reload();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    void confirm();

    NativeConnectionDetailModel* model_;
    QWidget* content_ = nullptr;
    bool confirmShown_ = false;
};

} // namespace tessary
