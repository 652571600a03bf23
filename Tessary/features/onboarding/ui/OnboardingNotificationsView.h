#pragma once

#include <QVariantAnimation>
#include <QWidget>

namespace tessary {

class KitTextButton;
class MiniDesignAction;
class OnboardingNotificationsStore;

// The bell on its soft disc; it swings once when it comes on screen, unless motion is reduced.
class NotificationBellBadge : public QWidget {
    Q_OBJECT
public:
    explicit NotificationBellBadge(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    bool swinging() const { return swing_.state() == QAbstractAnimation::Running; }
    // 0 at rest, 1 tilted and enlarged.
    double tilt() const { return tilt_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QVariantAnimation swing_;
    double tilt_ = 0;
};

// The last onboarding step: why notifications help, a sample, "Enable Notifications" and "Not now".
class OnboardingNotificationsView : public QWidget {
    Q_OBJECT
public:
    // The view keeps `store` (it becomes the store's parent).
    explicit OnboardingNotificationsView(OnboardingNotificationsStore* store, QWidget* parent = nullptr);

    OnboardingNotificationsStore* model() const { return model_; }
    MiniDesignAction* enableButton() const { return enable_; }
    KitTextButton* notNowButton() const { return notNow_; }
    NotificationBellBadge* bell() const { return bell_; }

private:
    OnboardingNotificationsStore* model_ = nullptr;
    NotificationBellBadge* bell_ = nullptr;
    MiniDesignAction* enable_ = nullptr;
    KitTextButton* notNow_ = nullptr;
};

} // namespace tessary
