#pragma once

#include "Tessary/features/profile/NotificationsStore.h"
#include "Tessary/features/profile/ui/AccountListPage.h"
#include "Tessary/ui/kit/KitSheet.h"

#include <QPointer>
#include <QDialog>
#include <QWidget>

class QCheckBox;
class QPushButton;

namespace tessary {

class DesktopNotificationPermission;
class MiniDesignLabel;

// The application's own notification settings: on Linux the desktop keeps no per-application permission,
// so this is where the user allows or stops notifications on this device.
class DesktopNotificationSettingsDialog : public KitSheet {
    Q_OBJECT
public:
    DesktopNotificationSettingsDialog(DesktopNotificationPermission* permission, QWidget* parent = nullptr);

    QCheckBox* allow() const { return allow_; }

private:
    QCheckBox* allow_ = nullptr;
};

// "Notifications": whether this device shows them, and the account's Quibb channels.
class NotificationsView : public QWidget {
    Q_OBJECT
public:
    // The view keeps `store` (it becomes the store's parent).
    NotificationsView(NotificationsStore* store, DesktopNotificationPermission* permission, QWidget* parent = nullptr);

    NotificationsStore* model() const { return model_; }
    QWidget* loadingSection() const { return loading_; }
    QWidget* deviceSection() const { return device_; }
    QWidget* channelSection() const { return channels_; }
    MiniDesignLabel* pushValue() const { return pushOn_; }
    QPushButton* pushButton() const { return pushButton_; }
    QCheckBox* toggle(NotificationsStore::Channel channel) const;
    MiniDesignLabel* errorLine() const { return page_->errorLine(); }
    DesktopNotificationSettingsDialog* settingsDialog() const { return settings_; }

signals:
    // The page came into view: the settings are read for the current session.
    void shown();
    // The page went away: a read still running is dropped.
    void hidden();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void sync();
    void openSettings();

    DesktopNotificationPermission* permission_ = nullptr;
    NotificationsStore* model_ = nullptr;
    AccountListPage* page_ = nullptr;
    QWidget* loading_ = nullptr;
    QWidget* device_ = nullptr;
    QWidget* channels_ = nullptr;
    MiniDesignLabel* pushOn_ = nullptr;
    QPushButton* pushButton_ = nullptr;
    QCheckBox* quibb_ = nullptr;
    QCheckBox* previews_ = nullptr;
    QPointer<DesktopNotificationSettingsDialog> settings_;
};

} // namespace tessary
