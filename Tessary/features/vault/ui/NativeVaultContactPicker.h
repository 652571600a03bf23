#pragma once

#include "Tessary/ui/kit/KitSheet.h"
#include "TessaryCore/vault/VaultContactPickerStore.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace tessary {

class MiniAppPage;
class VaultContactsRead;
class VaultListScreen;
class VaultSession;

// The sheet that links a saved contact to a vault item: a search over the saved contacts, paged
// as the list is scrolled, the linked one checked. A tap hands the contact back and closes.
class NativeVaultContactPicker : public KitSheet {
    Q_OBJECT
public:
    NativeVaultContactPicker(VaultListScreen& screen, std::optional<QString> selected,
                             std::function<void(const NativeContact&)> onSelect, QWidget* parent = nullptr);
    ~NativeVaultContactPicker() override;

    VaultContactPickerStore& model() { return model_; }
    QLineEdit* searchField() const { return search_; }
    // The row buttons, in list order.
    QList<QAbstractButton*> rows() const;
    void select(const NativeContact& contact);

private:
    // The store's rows as it announces them: a page more, or a new start.
    void applyRows(const std::vector<RowChange>& changes);
    void render();
    void pageIfShown();

    VaultListScreen& screen_;
    VaultSession& session_;
    std::optional<QString> selected_;
    std::function<void(const NativeContact&)> onSelect_;
    std::unique_ptr<VaultContactsRead> read_;
    VaultContactPickerStore& model_;
    // Holds the sheet's content and reads the contacts while it shows and as the search moves.
    MiniAppPage* page_;
    QLineEdit* search_;
    QScrollArea* scroll_;
    QWidget* rowsPage_;
    QVBoxLayout* rowsColumn_;
    QVBoxLayout* statusColumn_;
    QWidget* pagingRow_ = nullptr;
    bool selecting_ = false;
};

} // namespace tessary
