#pragma once

#include "TessaryCore/vault/NativeVaultEditorModel.h"

#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;

namespace tessary {

class MiniDesignAction;
class MiniDesignNotice;
class VaultSession;

// The item editor: the item's name and fields (a concealed one through secure entry), the approved
// websites of a login one per line, and "Save to vault". Sensitive values are wiped after every
// save, when the window goes to the background, when the account changes and when it closes.
class NativeVaultEditorView : public QWidget {
    Q_OBJECT
public:
    NativeVaultEditorView(VaultSession& session, std::optional<NativeVaultItem> existing, NativeVaultTemplate templ,
                          QWidget* parent = nullptr);
    ~NativeVaultEditorView() override;

    NativeVaultEditorModel& model() { return model_; }
    MiniDesignAction* saveButton() const { return save_; }
    QLineEdit* titleField() const { return title_; }
    QLineEdit* fieldEditor(int index) const;
    QPlainTextEdit* websitesField() const { return websites_; }

    void save();
    // Asks first when there are changes; `closeRequested` when the editor may go.
    void cancel();

signals:
    void saved(const NativeVaultItem& item);
    void closeRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildFields();
    void render();
    void pullDraft();

    VaultSession& session_;
    NativeVaultEditorModel model_;
    QVBoxLayout* fieldsColumn_;
    QLabel* loadingForm_;
    QLineEdit* title_;
    std::vector<QLineEdit*> editors_;
    QPlainTextEdit* websites_ = nullptr;
    QLabel* websitesLabel_ = nullptr;
    MiniDesignNotice* notice_ = nullptr;
    QVBoxLayout* column_;
    MiniDesignAction* save_;
    bool presetAsked_ = false;
    bool syncing_ = false;
};

} // namespace tessary
