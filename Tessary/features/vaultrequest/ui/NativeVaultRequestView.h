#pragma once

#include "Tessary/features/vaultrequest/NativeVaultRequestScreen.h"
#include "Tessary/ui/miniapp/MiniAppPage.h"
#include "TessaryCore/base/ScenePhase.h"

#include <QPointer>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace tessary {

class KitSymbolButton;
class MiniDesignAction;
class MiniDesignLabel;
class NativeVaultPresetFields;
class NativeVerificationFields;
class ScenePhaseWatcher;

// The secure one-time form behind a vault request link, as its sheet shows it: a title bar with
// Close, the state's content over the watercolour page, and an opaque cover while the window is not
// in use. Its screen opens the request when the form first shows; the form never closes itself.
class NativeVaultRequestView : public MiniAppPage {
    Q_OBJECT
public:
    // Takes `screen`.
    NativeVaultRequestView(NativeVaultRequestScreen* screen, std::function<void()> dismiss, QWidget* parent = nullptr);
    ~NativeVaultRequestView() override;

    QString title() const override { return screen_->navigationTitle(); }

    NativeVaultRequestScreen& screen() { return *screen_; }
    bool covered() const;
    NativeVaultPresetFields* presetFields() const;
    NativeVerificationFields* verificationFields() const;
    MiniDesignAction* action() const;
    void setScenePhase(ScenePhase phase);

protected:
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild();
    void sync();
    QString signature() const;

    NativeVaultRequestScreen* screen_;
    std::function<void()> dismiss_;
    MiniDesignLabel* title_;
    KitSymbolButton* close_;
    QScrollArea* scroll_;
    QVBoxLayout* column_;
    QWidget* cover_;
    ScenePhaseWatcher* phase_;
    ScenePhase shownPhase_ = ScenePhase::active;
    QPointer<NativeVaultPresetFields> presetFields_;
    QPointer<NativeVerificationFields> verificationFields_;
    QPointer<MiniDesignAction> action_;
    QString built_;
};

} // namespace tessary
