#pragma once

#include "Tessary/features/sms/SmsServices.h"
#include "Tessary/ui/miniapp/MiniAppScreen.h"
#include "TessaryCore/base/ScenePhase.h"
#include "TessaryCore/messaging/SmsInboxStore.h"
#include "TessaryCore/messaging/SmsThreadStore.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tessary {

class PhoneSettingsStore;
class NativePhoneSettingsSection;
class SmsConnectionStore;
class NativeSMSConnectionView;
class NativeSMSThreadView;
class NativeSMSView;
class ScenePhaseWatcher;

// What the screens of the inbox and of a conversation share: the services they read through, and
// the account and the assistant's name followed from the app state.
class SmsPageScreen : public MiniAppScreen {
    Q_OBJECT
public:
    const SmsServices& services() const { return services_; }

signals:
    // The assistant was renamed.
    void nameChanged();

protected:
    explicit SmsPageScreen(SmsServices services);

    SmsServices services_;
};

// The SMS inbox outside its widgets: it owns the inbox, reads it for the page that shows it,
// follows the account, and opens a conversation or the SMS setup over it.
class SmsInboxScreen : public SmsPageScreen {
    Q_OBJECT
public:
    explicit SmsInboxScreen(SmsServices services);
    ~SmsInboxScreen() override;
    // The inbox page; it takes the screen.
    static NativeSMSView* page(SmsServices services, QWidget* parent = nullptr);

    SmsInboxStore& model() { return model_; }

    QString readKey() const override;
    bool hasRead(const QString& key) const override;
    // Again: the first page, then the number (the Refresh key, the mini app shown again).
    void read(bool again, CancellationToken cancel) override;

    void setPhase(ScenePhase phase);
    void search(const QString& query);
    // The first page again, then the number (the Refresh key, the mini app shown again).
    void refresh();
    // "Try again" under a failed page.
    void retry();
    void retryNumber();
    // The next page, as the list's end comes into view.
    void more();
    void openThread(int row);
    void openSetup();

protected:
    void accountReset() override { model_.tokenChanged(); }

private:
    SmsInboxStore model_;
};

// One conversation outside its widgets: it owns the messages, reads them for the page that shows
// them, follows the account, reads older pages as asked and hands the conversation to the chat.
class SmsThreadScreen : public SmsPageScreen {
    Q_OBJECT
public:
    SmsThreadScreen(SmsServices services, QString peer, std::function<void()> onRead);
    ~SmsThreadScreen() override;
    // The conversation's page; it takes the screen.
    static NativeSMSThreadView* page(SmsServices services, QString peer, std::optional<QString> displayName,
                                     std::function<void()> onRead, QWidget* parent = nullptr);

    SmsThreadStore& model() { return model_; }

    QString readKey() const override;
    bool hasRead(const QString& key) const override;
    void read(bool again, CancellationToken cancel) override;

    void setPhase(ScenePhase phase);
    // The newest page again, without marking it read.
    void readAgain();
    QCoro::Task<std::optional<QString>> older();
    void markRead();
    void ask();
    void open(const QUrl& url);

protected:
    void accountReset() override { model_.tokenChanged(); }

private:
    SmsThreadStore model_;
};

// The SMS connection page outside its widgets: the app-wide number, read again when the account
// changes while the page shows, its status followed while the page shows.
class SmsConnectionScreen : public QObject {
    Q_OBJECT
public:
    explicit SmsConnectionScreen(SmsServices services);
    ~SmsConnectionScreen() override;
    // The connection page; it takes the screen.
    static NativeSMSConnectionView* page(SmsServices services, QWidget* parent = nullptr);

    const SmsServices& services() const { return services_; }
    // None without the app-wide number store.
    SmsConnectionStore* model() const { return model_.get(); }

    void watchPhase(ScenePhaseWatcher* phase);
    void shown();
    void hidden();
    void readAgain();
    void copyNumber(const QString& number);
    // The inbox, for "Open SMS".
    QWidget* inbox() const;
    // The number's settings.
    QWidget* settings() const;

private:
    SmsServices services_;
    QPointer<ScenePhaseWatcher> phase_;
    QPointer<NativeSMSConnectionView> page_;
    std::unique_ptr<SmsConnectionStore> model_;
};

// The number's settings section outside its widgets: its own copy of the number, started while the
// section shows, read again when the setup page it opened goes.
class PhoneSettingsScreen : public QObject {
    Q_OBJECT
public:
    explicit PhoneSettingsScreen(SmsServices services);
    ~PhoneSettingsScreen() override;
    // The section; it takes the screen.
    static NativePhoneSettingsSection* section(SmsServices services, QWidget* parent = nullptr);

    const SmsServices& services() const { return services_; }
    PhoneSettingsStore& model() const { return *model_; }

    void watchPhase(ScenePhaseWatcher* phase);
    void shown();
    void hidden();
    void readAgain();
    void copyNumber();
    // The SMS setup page; the number is read again once it goes.
    QWidget* setupPage();

signals:
    void nameChanged();

private:
    SmsServices services_;
    QPointer<ScenePhaseWatcher> phase_;
    std::unique_ptr<PhoneSettingsStore> model_;
};

} // namespace tessary
