#pragma once

#include "Tessary/ui/kit/KitAlert.h"

#include <QDialog>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;

namespace tessary {

class KeyboardSwitchingTextField;
class MiniDesignAction;
class MiniDesignLabel;
class OnboardingPath;
class WelcomeSignUpStore;

// The first screen a signed-out user sees: the assistant's name, one phone number field and Continue.
class WelcomeSignUpView : public QWidget {
    Q_OBJECT
public:
    // The view keeps `store` (it becomes the store's parent).
    explicit WelcomeSignUpView(WelcomeSignUpStore* store, QWidget* parent = nullptr);

    WelcomeSignUpStore* model() const { return model_; }
    KeyboardSwitchingTextField* phoneField() const { return field_; }
    MiniDesignAction* continueButton() const { return continue_; }
    MiniDesignLabel* messageLine() const { return message_; }
    QWidget* consentBlock() const { return consent_; }
    // The validation alert while it shows.
    KitAlert* alert() const { return alert_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void sync();

    WelcomeSignUpStore* model_ = nullptr;
    QWidget* brand_ = nullptr;
    QWidget* form_ = nullptr;
    QWidget* bar_ = nullptr;
    KeyboardSwitchingTextField* field_ = nullptr;
    MiniDesignLabel* message_ = nullptr;
    QWidget* consent_ = nullptr;
    MiniDesignAction* continue_ = nullptr;
    QPointer<KitAlert> alert_;
    QList<QGraphicsOpacityEffect*> entranceFades_;
    QVariantAnimation entrance_;
    bool entered_ = false;
};

} // namespace tessary
