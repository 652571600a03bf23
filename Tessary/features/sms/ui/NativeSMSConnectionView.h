#pragma once

#include "Tessary/features/sms/SmsServices.h"

#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace tessary {

class MiniAppDetailPage;
class SmsConnectionStore;
class ScenePhaseWatcher;
class SmsConnectionScreen;

// The SMS connector's page: the assistant's number and its texting state from the app-wide number
// store, with "Get a number" or "Enable number", copying, "Open SMS", the number's settings and,
// while texting activates, a status read every ten seconds while the application is active.
class NativeSMSConnectionView : public QWidget {
    Q_OBJECT
public:
    explicit NativeSMSConnectionView(SmsConnectionScreen& screen, QWidget* parent = nullptr);
    ~NativeSMSConnectionView() override;

    static QString title() { return QStringLiteral("SMS"); }
    SmsConnectionStore* model() const { return model_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void render();
    void openManage();
    void openInbox();
    // "Manage number" or "Manage pending update": the number's page, as the kit's action.
    QWidget* manageLink(const QString& title);

    SmsConnectionScreen& screen_;
    const SmsServices& services_;
    ScenePhaseWatcher* phase_ = nullptr;
    SmsConnectionStore* model_;
    MiniAppDetailPage* page_ = nullptr;
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
};

} // namespace tessary
