#pragma once

#include "Tessary/ui/kit/KitAlert.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace tessary {

class DesktopGlobalDictation;
class QuilletModel;

// What the global dictation block shows for a state of the client and the model.
struct DesktopGlobalDictationPresentation {
    bool consentNotice = false;
    bool introduction = false;
    QString setupTitle;
    bool controls = false;
    bool buttonsEnabled = true;
    bool progress = false;
    bool dictating = false;
    std::optional<QString> notice;
    bool operator==(const DesktopGlobalDictationPresentation&) const = default;

    static DesktopGlobalDictationPresentation make(bool enabled, bool setupComplete, bool setupStarted,
                                                   bool openingSettings, const std::optional<QString>& notice,
                                                   bool hasConsent);
};

// The dictation-in-other-apps block of the settings: set-up, the on/off switch, launch at login,
// the client's notice, and the consent dialog raised by set-up.
class DesktopGlobalDictationSettings : public QWidget {
    Q_OBJECT
public:
    DesktopGlobalDictationSettings(QuilletModel* quillet, DesktopGlobalDictation* dictation, QWidget* parent = nullptr);

    DesktopGlobalDictationPresentation presentation() const;
    // The consent dialog while it is open.
    KitAlert* consentDialog() const { return consent_; }

protected:
    bool event(QEvent* event) override;

private:
    void refresh();
    void showConsent();

    QPointer<QuilletModel> quillet_;
    QPointer<DesktopGlobalDictation> dictation_;
    bool login_ = false;
    QVBoxLayout* column_ = nullptr;
    QPointer<KitAlert> consent_;
};

} // namespace tessary
