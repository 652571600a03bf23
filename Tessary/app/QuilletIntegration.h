#pragma once

#include "Tessary/features/dictation/ui/KeyboardReadyView.h"
#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/kit/KitSheet.h"
#include "Tessary/ui/navigation/NavigationStack.h"

#include <QDialog>
#include <QObject>
#include <QPointer>

class QUrl;

namespace tessary {

class AppState;
class DesktopGlobalDictation;
class QuilletModel;

// Ties keyboard dictation to the window: the keyboard-ready screen over the window while the
// model asks for it, the dictation settings sheet while the application state asks for it, the
// one alert for voice consent and dictation failures, and the background reaction.
class QuilletIntegration : public QObject {
    Q_OBJECT
public:
    QuilletIntegration(QWidget* window, AppState* state, QuilletModel* model, DesktopGlobalDictation* dictation,
                       QObject* parent = nullptr);
    ~QuilletIntegration() override;

    // Consumes every link of the "tessaryhq" scheme with the host "quillet" (any letter case);
    // acts on it only for a signed-in, admitted user. False: not a dictation link.
    static bool handleURL(const QUrl& url, AppState& state, QuilletModel* model);
    // Whether a link is dictation's ("tessaryhq://quillet…", any letter case), whatever its path.
    static bool claims(const QUrl& url);
    // Whether the alert shows for these values.
    static bool alertPresented(bool showVoiceConsent, bool resumeMacSetup, bool practice, bool problem);

    KeyboardReadyView* keyboardReady() const { return ready_; }
    KitSheet* sheet() const { return sheet_; }
    NavigationStack* sheetStack() const { return sheetStack_; }
    KitAlert* alert() const { return alert_; }
    // The window went to the background (true) or came back.
    void sceneEnteredBackground();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sync();
    void syncReady();
    void syncSheet();
    void syncAlert();

    QPointer<QWidget> window_;
    QPointer<AppState> state_;
    QPointer<QuilletModel> model_;
    QPointer<DesktopGlobalDictation> dictation_;
    QPointer<KeyboardReadyView> ready_;
    QPointer<KitSheet> sheet_;
    QPointer<NavigationStack> sheetStack_;
    bool sheetShowsRecents_ = false;
    QPointer<KitAlert> alert_;
    bool alertIsConsent_ = false;
};

} // namespace tessary
