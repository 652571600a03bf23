#pragma once

#include "Tessary/ui/miniapp/MiniAppPage.h"
#include "TessaryCore/health/AppleHealthRecords.h"

#include <QWidget>

#include <functional>

class QLabel;
class QVBoxLayout;

namespace tessary {

class HealthConnectionScreen;

// Where this computer would offer a connection: how to connect Health on the phone, whose uploads
// then show here. "Done" runs `dismiss`.
class AppleHealthConnectView : public QWidget {
    Q_OBJECT
public:
    explicit AppleHealthConnectView(std::function<void()> dismiss, QWidget* parent = nullptr);
};

// The Health connection as its screen holds it: the engine's state, what the backend holds and the
// uploaded records (unless settings only), and the disconnect that deletes the synced data.
class AppleHealthView : public MiniAppPage {
    Q_OBJECT
public:
    AppleHealthView(HealthConnectionScreen& screen, std::function<void()> dismiss, QWidget* parent = nullptr);

    QString title() const override { return QStringLiteral("Desktop Health"); }
    HealthConnectionScreen& screen() const { return screen_; }
    // The disconnect after its confirmation (tests skip the dialog).
    void disconnectConfirmed();

private:
    void rebuild();
    void confirmDisconnect();
    QWidget* summariesSection();
    QWidget* recordRow(const AppleHealthRecord& record);

    HealthConnectionScreen& screen_;
    std::function<void()> dismiss_;
    QWidget* body_ = nullptr;
    QVBoxLayout* layout_;
};

} // namespace tessary
