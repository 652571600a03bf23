#pragma once

#include "TessaryCore/base/Generation.h"
#include "Tessary/features/vault/ui/NativeVaultCardScanner.h"
#include "Tessary/ui/miniapp/MiniAppPage.h"
#include "TessaryCore/vault/VaultEditorStore.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace tessary {

class KitTextButton;
class MiniDesignAction;
class MiniDesignExitProtection;
class MiniDesignNotice;
struct NativeContact;
class VaultEditorOptions;
class NativeVaultPresetFields;
class VaultListScreen;
class VaultSession;

// The item editor: the server's form of the item (the preset fields), "Scan card" for a card, the
// further options of other items, and "Save to vault". Its "Cancel" stands in the bar's back place,
// so the page has one way out. Sensitive values are wiped after every save,
// when the window goes to the background, when the account changes, when card access goes and
// when the editor closes.
class VaultEditorPage : public MiniAppPage {
    Q_OBJECT
public:
    VaultEditorPage(VaultListScreen& screen, std::optional<NativeVaultItem> existing, NativeVaultTemplate templ,
                    QWidget* parent = nullptr);
    ~VaultEditorPage() override;

    VaultEditorStore& model() { return model_; }
    MiniDesignAction* saveButton() const { return save_; }
    // Under Save: what a card still needs before it can be saved; hidden otherwise.
    QLabel* saveHint() const { return saveHint_; }
    // Whether the bar's "Cancel" may run cancel(): never while it saves.
    bool canCancel() const { return !model_.busy(); }
    QString title() const override { return accessibleName(); }
    std::optional<MiniAppBackPlace> backPlace() const override;
    // The back place closes the scanner while it is up, else runs cancel(), never while it saves.
    bool takeBack() override;
    NativeVaultPresetFields* presetFields() const { return presetFields_; }
    // Null for a card, which has no further options.
    KitTextButton* moreOptionsButton() const { return more_; }
    VaultEditorOptions* options() const { return options_; }
    QPushButton* scanButton() const { return scanButton_; }
    NativeVaultCardScanner* scanner() const { return scanner_; }
    const std::optional<NativeVaultCardScanSession>& scanSession() const { return scanSession_; }
    bool scannerCoverActive() const { return scannerCoverActive_; }
    const std::optional<QString>& scanNotice() const { return scanNotice_; }
    QWidget* contactPicker() const { return picker_; }

    void save();
    // Asks first when there are changes; `closeRequested` when the editor may go.
    void cancel();
    void checkCardAccess();
    void scanCard();
    void handleScanOutcome(const ScanOutcome& outcome, const QUuid& session);
    void pickContact();
    void toggleMoreOptions();

signals:
    void saved(const NativeVaultItem& item);
    void closeRequested();
    // It disappeared without edits or a running save, so nothing of it is lost when it goes.
    void leftUntouched();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void render();
    void closeScanner();
    void wipeAndClose();
    // Tells the mini app's guard about unsaved edits and a running save, so its close asks first.
    void reportExitGuard();

    VaultListScreen& screen_;
    VaultSession& session_;
    std::unique_ptr<VaultEditorStore> ownedModel_;
    VaultEditorStore& model_;
    QStackedLayout* stack_;
    QWidget* formPage_;
    QScrollArea* scroll_;
    QLabel* loadingForm_;
    NativeVaultPresetFields* presetFields_;
    QPushButton* scanButton_ = nullptr;
    QLabel* scanNoticeLabel_ = nullptr;
    KitTextButton* more_ = nullptr;
    VaultEditorOptions* options_ = nullptr;
    MiniDesignNotice* notice_ = nullptr;
    QVBoxLayout* column_;
    MiniDesignAction* save_;
    QLabel* saveHint_;
    QPointer<NativeVaultCardScanner> scanner_;
    QPointer<QWidget> picker_;
    std::optional<NativeVaultCardScanSession> scanSession_;
    std::optional<QString> scanNotice_;
    bool scannerCoverActive_ = false;
    bool presetAsked_ = false;
    bool moreOpen_ = false;
    Generation cardCheck_;
    QString noticeShown_;
    QPointer<MiniDesignExitProtection> guard_;
    bool reportedDirty_ = false;
    bool reportedBusy_ = false;
};

} // namespace tessary
