#pragma once

#include "Tessary/features/sms/SmsServices.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace tessary {

class KitAlert;
class PhoneSettingsStore;
class PhoneSettingsScreen;
class ScenePhaseWatcher;

// The "Phone number" section of the assistant's settings: the number and its texting state, with
// activate, disable and release behind a confirmation each, "Copy number", and "Set up SMS" while
// there is no number. It loads its own copy of the number; a loaded number that is unavailable and
// absent hides the section.
class NativePhoneSettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit NativePhoneSettingsSection(PhoneSettingsScreen& screen, QWidget* parent = nullptr);
    ~NativePhoneSettingsSection() override;

    PhoneSettingsStore& model() const { return model_; }
    KitAlert* confirmation() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void render();
    void syncConfirmation();
    void openSetup();

    PhoneSettingsScreen& screen_;
    const SmsServices& services_;
    ScenePhaseWatcher* phase_ = nullptr;
    PhoneSettingsStore& model_;
    QVBoxLayout* outer_ = nullptr;
    QWidget* content_ = nullptr;
    QPointer<KitAlert> alert_;
};

} // namespace tessary
