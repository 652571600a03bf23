#pragma once

#include "Tessary/app/QuibbPushRecipient.h"
#include "TessaryCore/account/APIDTOs.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

class QAction;
class QMenuBar;

namespace tessary {

class DesktopQuit;
enum class DesktopMenuCommand;

// What the delegate reads of and does to the app-wide state; an empty `read` counts as signed out.
struct AppDelegateSession {
    struct Snapshot {
        std::optional<QString> token;
        std::optional<QUuid> userID;
        std::optional<QUuid> selectedChatID;
        bool isConversationVisible = false;
    };
    std::function<std::optional<Snapshot>()> read;
    std::function<void()> reloadConversation; // conversationReloadVersion += 1
    std::function<void(const QUrl&)> handleIncomingURL;
};

// The delegate's outside services: secret storage of the binding, the backend, the notification centre.
struct AppDelegateServices {
    enum class DeleteResult { ok, unauthorized, failed };
    std::function<QCoro::Task<std::optional<QString>>(QString account)> readSecret;
    std::function<void(const QString& account, const QString& value)> writeSecret;
    std::function<void(const QString& account)> deleteSecret;
    std::function<QCoro::Task<DeleteResult>(QString path, QString bearer)> deleteDevice;
    std::function<QCoro::Task<std::optional<DeviceRegisterResponse>>(std::optional<QString> previousBinding,
                                                                     QString apnsToken, QString token)>
        registerDevice;
    std::function<void()> removeAllDeliveredNotifications;
    QString productionBaseURL;
    // The chat a link points at: none when it is not a chat link; an empty id for the main chat.
    std::function<std::optional<std::optional<QUuid>>(const QUrl&)> chatTarget;
};

// Launch work, the device's push binding, and the routing of notifications.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    struct Binding {
        QUuid id;
        QUuid userID;
        QString token;
        QString apnsToken;
        QString bindingKey;

        TESSARY_JSON_FIELDS(Binding, id, userID, token, apnsToken, bindingKey)
        friend bool operator==(const Binding&, const Binding&) = default;
    };

    enum class Presentation { none, bannerListSound };

    AppDelegate(AppDelegateSession session, AppDelegateServices services, QObject* parent = nullptr);

    // The token of the last successful remote-notification registration of this process.
    // There is no push service on Linux, so nothing ever sets it outside tests.
    static std::optional<QString>& apnsToken();
    static QString formatDeviceToken(const QByteArray& bytes);

    void finishLaunching();
    void didRegisterForRemoteNotifications(const QByteArray& deviceToken);
    void didFailToRegisterForRemoteNotifications(const QString& description);

    QString bindingAccount() const;
    QCoro::Task<std::optional<Binding>> loadBinding() const;
    void saveBinding(const std::optional<Binding>& binding);

    // Starts one reconciliation; they run one after another in the order they were asked for.
    void refreshPushRegistration();
    bool reconciling() const { return running_; }

    QCoro::Task<bool> acceptsRecipient(QuibbPushRecipient recipient) const;
    // A notification arriving while the application is in front.
    QCoro::Task<Presentation> willPresent(QJsonObject userInfo);
    // A tapped notification.
    void didReceive(const QJsonObject& userInfo);

    // The menu bar and its shortcuts; each item sends its command to the screen in the key window that handles it.
    void buildMenu(QMenuBar* menuBar);
    bool canPerform(const QAction* action) const;
    void performDesktopCommand(const QAction* action);
    void showHelp();
    void checkForDesktopUpdates();
    // Re-reads which items are enabled (targets, focus and compositions change it).
    void refreshMenu();

signals:
    void reconciliationFinished();

protected:
    // The kit's sheets and alerts leave the menu bar open to the user. A dialog the toolkit holds the window
    // for (a message box) lets no press reach the bar: its menus show disabled until the window is free again.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<> runReconciliations();
    QCoro::Task<> reconcile();
    QCoro::Task<> registerBinding(std::optional<QString> token, std::optional<QUuid> userID);
    static std::optional<QUrl> linkIn(const QJsonObject& userInfo);

    AppDelegateSession session_;
    AppDelegateServices services_;
    QList<QAction*> menuActions_;
    QList<QAction*> menus_;
    QObject* menuWindow_ = nullptr;
    DesktopQuit* quit_ = nullptr;
    int queued_ = 0;
    bool running_ = false;
};

} // namespace tessary
