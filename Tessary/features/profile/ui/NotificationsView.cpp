/*
 * Shows the push state of this device and the message switches, with a small dialog for the
 * device's own permission. Clicks go to the store, and sync() redraws the page from it on each
 * changed(), so the widgets hold no state of their own that counts. When the store asks for
 * settings, the view opens the dialog, which talks to the permission object directly. The shown()
 * and hidden() signals tell listeners when the application shows or hides the page.
 */
#include "Tessary/features/profile/ui/NotificationsView.h"

#include "Tessary/features/profile/ProfileStyle.h"
#include "Tessary/features/profile/ui/AccountListPage.h"
#include "Tessary/platform/DesktopNotificationPermission.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace tessary {

namespace S = ProfileStyle;
using Channel = NotificationsStore::Channel;

// `permission` may be null: the box then starts unchecked and toggling it has no effect.
DesktopNotificationSettingsDialog::DesktopNotificationSettingsDialog(DesktopNotificationPermission* permission,
                                                                     QWidget* parent)
    : KitSheet(parent, QSize(460, 200))
{
    setWindowTitle(QStringLiteral("Notifications"));
    setWayOut(QStringLiteral("Done"));
    allow_ = new QCheckBox(QStringLiteral("Allow notifications from Tessary on this device"), this);
    // Set before the connection below, so showing the current status does not call setAllowed().
    // The status is read only here and is not followed while the dialog is open.
    allow_->setChecked(permission && permission->status() == NotificationStatus::authorized);
    setContent(allow_);
    // The permission object may be destroyed while the dialog is open; the QPointer then turns
    // null and the toggle does nothing.
    QPointer<DesktopNotificationPermission> target(permission);
    connect(allow_, &QCheckBox::toggled, this, [target](bool allowed) {
        if (target)
            target->setAllowed(allowed);
    });
}

NotificationsView::NotificationsView(NotificationsStore* store, DesktopNotificationPermission* permission,
                                     QWidget* parent)
    : QWidget(parent), permission_(permission), model_(store)
{
    setWindowTitle(QStringLiteral("Notifications"));
    model_->setParent(this);

    page_ = AccountListPage::filling(this);
    loading_ = page_->addLoadingSection();

    // Holds both the "On" label and the button; sync() shows exactly one of them.
    auto* pushTrailing = new QWidget;
    auto* pushLayout = new QHBoxLayout(pushTrailing);
    pushLayout->setContentsMargins(0, 0, 0, 0);
    pushOn_ = new MiniDesignLabel(QStringLiteral("On"), MiniDesignText::font(TextStyle::body), Palette::secondaryText(),
                                  pushTrailing);
    pushButton_ = new QPushButton(pushTrailing);
    pushButton_->setCursor(Qt::PointingHandCursor);
    pushButton_->setFont(MiniDesignText::systemFont(S::pushButtonPoints, QFont::Medium));
    pushLayout->addWidget(pushOn_);
    pushLayout->addWidget(pushButton_);
    device_ = page_->addSection(
        QStringLiteral("This device"), AccountListPage::row(QStringLiteral("Push"), pushTrailing, nullptr),
        QStringLiteral("Enable push notifications to receive assistant replies on this device."));

    auto* toggles = new QWidget;
    auto* togglesLayout = new QVBoxLayout(toggles);
    togglesLayout->setContentsMargins(0, 0, 0, 0);
    quibb_ = new QCheckBox(toggles);
    previews_ = new QCheckBox(toggles);
    togglesLayout->addWidget(AccountListPage::row(QStringLiteral("Quibb messages"), quibb_, toggles));
    togglesLayout->addWidget(AccountListPage::row(QStringLiteral("Show message previews"), previews_, toggles));
    channels_ =
        page_->addSection(QStringLiteral("Quibb"), toggles,
                          QString::fromUtf8("Get a push when Quibb replies, including conversations started in "
                                            "Messages. Turn off previews to show only \u201cNew message\u201d."));

    // Added last so that the error stands below the other sections, and before the first sync(),
    // which calls setError() and needs the section to exist.
    page_->addErrorSection();

    // A click asks the model; the box shows whatever the model then holds.
    connect(quibb_, &QCheckBox::clicked, model_, [this](bool value) { model_->setEnabled(value, Channel::quibb); });
    // `clicked` is not emitted by setChecked(), while `toggled` is. With `toggled`, sync() would
    // send the store's own values back to it.
    connect(previews_, &QCheckBox::clicked, model_,
            [this](bool value) { model_->setEnabled(value, Channel::previews); });
    connect(pushButton_, &QPushButton::clicked, model_, &NotificationsStore::pushButtonTapped);
    connect(model_, &NotificationsStore::settingsRequested, this, &NotificationsView::openSettings);
    connect(model_, &NotificationsStore::changed, this, &NotificationsView::sync);
    sync();
}

// Everything but `quibb` maps to the previews box, so a further channel would need its own case
// here.
QCheckBox* NotificationsView::toggle(Channel channel) const
{
    return channel == Channel::quibb ? quibb_ : previews_;
}

void NotificationsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, for instance when a minimized window is
    // restored. Those are left out, so shown() means that the application itself showed the page.
    if (!event->spontaneous())
        emit shown();
}

void NotificationsView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        emit hidden();
}

void NotificationsView::openSettings()
{
    // One dialog at a time: a further request while it is open does nothing. The check relies on
    // settings_ being null again after the dialog has deleted itself on closing.
    if (settings_)
        return;
    settings_ = new DesktopNotificationSettingsDialog(permission_, this);
    settings_->setAttribute(Qt::WA_DeleteOnClose);
    settings_->open();
}

void NotificationsView::sync()
{
    const bool loaded = model_->profile().has_value();
    // The spinner is for the first load only. On a reload with a profile at hand, isLoading() is
    // true but so is `loaded`, so the sections stay in place. If the first load ends without a
    // profile, spinner and sections are all hidden and only an error can show.
    loading_->setVisible(model_->isLoading() && !loaded);
    device_->setVisible(loaded);
    channels_->setVisible(loaded);
    const auto push = model_->pushRow();
    pushOn_->setVisible(push == NotificationsStore::PushRow::on);
    pushButton_->setVisible(push != NotificationsStore::PushRow::on);
    // Any state other than `enable` gives "Settings", including `on`, where the button is hidden
    // anyway.
    pushButton_->setText(push == NotificationsStore::PushRow::enable ? QStringLiteral("Enable")
                                                                     : QStringLiteral("Settings"));
    for (Channel channel : {Channel::quibb, Channel::previews}) {
        QCheckBox* box = toggle(channel);
        // A check box flips by itself on a click, before the store has decided. Setting it from
        // the store puts it back if the value was not taken.
        box->setChecked(model_->isEnabled(channel));
        box->setEnabled(model_->toggleInteractive(channel));
    }
    page_->setError(model_->errorMessage());
}

} // namespace tessary
