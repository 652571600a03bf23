#pragma once

#include "Tessary/features/vaultrequest/NativeVaultRequestScreen.h"

#include "TessaryCore/base/ScenePhase.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QScrollArea;
class QVBoxLayout;

namespace tessary {

class KitSymbolButton;
class MiniDesignAction;
class MiniDesignLabel;
class NativeVaultPresetFields;
class NativeVaultPublicClient;
class NativeVerificationFields;
class ScenePhaseWatcher;

// The secure one-time form behind a vault request link, as its sheet shows it: a title bar with
// Close, the state's content over the watercolour page, and an opaque cover while the window is not
// in use. It opens the request when first shown and never closes itself.
class NativeVaultRequestView : public QWidget {
    Q_OBJECT
public:
    NativeVaultRequestView(NativeVaultRequestLink link, NativeVaultPublicClient& client, std::function<void()> dismiss,
                           QWidget* parent = nullptr);
    ~NativeVaultRequestView() override;

    NativeVaultRequestScreen& screen() { return *screen_; }
    bool covered() const;
    NativeVaultPresetFields* presetFields() const;
    NativeVerificationFields* verificationFields() const;
    MiniDesignAction* action() const;
    void setScenePhase(ScenePhase phase);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rebuild();
    void sync();
    QString signature() const;

    NativeVaultPublicClient& client_;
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
    bool opened_ = false;
};

} // namespace tessary
