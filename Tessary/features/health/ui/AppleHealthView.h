#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace tessary {

class AppleHealthSync;
class KitSegmentedControl;

// Where this computer would offer a connection: how to connect Health on the phone, whose uploads
// then show here. "Done" runs `dismiss`.
class AppleHealthConnectView : public QWidget {
    Q_OBJECT
public:
    explicit AppleHealthConnectView(std::function<void()> dismiss, QWidget* parent = nullptr);
};

// The Health connection as the engine knows it: its state, what the backend holds and the
// uploaded records (unless `settingsOnly`), and the disconnect that deletes the synced data.
class AppleHealthView : public QWidget {
    Q_OBJECT
public:
    AppleHealthView(AppleHealthSync& engine, bool settingsOnly, std::function<void()> dismiss,
                    QWidget* parent = nullptr);

    // The disconnect after its confirmation (tests skip the dialog).
    void disconnectConfirmed();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void confirmDisconnect();

    QPointer<AppleHealthSync> engine_;
    bool settingsOnly_;
    std::function<void()> dismiss_;
    QString family_;
    QWidget* body_ = nullptr;
    QVBoxLayout* layout_;
};

} // namespace tessary
