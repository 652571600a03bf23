#pragma once

#include "TessaryCore/base/Generation.h"
#include "TessaryCore/vault/VaultRecords.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tessary {

class KitTextButton;
class MiniDesignNotice;
class NativeVaultCardPreview;
class NativeVaultFieldView;
class VaultListScreen;
class VaultSession;

// One stored item: its title and kind, a row per field with reveal and copy, the approved
// websites, and Edit and Delete. The page never holds a revealed value: its rows do, and they are
// made anew (their values dropped) on edit, deletion, account change, the window leaving the
// active state and when the page goes.
class NativeVaultDetailView : public QWidget {
    Q_OBJECT
public:
    NativeVaultDetailView(VaultListScreen& screen, NativeVaultItem item, QWidget* parent = nullptr);
    ~NativeVaultDetailView() override;

    const NativeVaultItem& item() const { return item_; }
    bool busy() const { return busy_; }
    const std::optional<QString>& error() const { return error_; }
    qint64 secretEpoch() const { return secretEpoch_; }
    const std::vector<NativeVaultFieldView*>& rows() const { return rows_; }
    QAbstractButton* editButton() const;
    QAbstractButton* deleteButton() const;
    // Edit and Delete, for the bar the page stands under.
    QWidget* barItems() const { return barItems_; }
    QPushButton* contactButton() const { return contact_; }
    NativeVaultCardPreview* cardPreview() const { return preview_; }
    bool cardAccessChecked() const { return cardAccessChecked_; }
    // A card shows only once the connection store said "vault_cards" for this session.
    bool contentShown() const;
    void checkCardAccess();

    // The editor saved this item.
    void replaceItem(NativeVaultItem item);
    void askToDelete();
    void confirmDelete();
    // Drops every revealed value on the page.
    void dropSecrets();

    static QString initials(const std::optional<QString>& name);

signals:
    void editRequested(const NativeVaultItem& item);
    // The linked contact's page, for the saved contact with this id.
    void contactRequested(const QString& contactID);
    // The item after an edit, or none after a deletion.
    void changed(const std::optional<NativeVaultItem>& item);
    void closeRequested();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void render();
    void syncAccess();

    VaultListScreen& screen_;
    VaultSession& session_;
    NativeVaultItem item_;
    bool busy_ = false;
    std::optional<QString> error_;
    qint64 secretEpoch_ = 0;
    std::vector<NativeVaultFieldView*> rows_;
    KitTextButton* edit_;
    KitTextButton* delete_;
    QWidget* barItems_;
    QPushButton* contact_ = nullptr;
    NativeVaultCardPreview* preview_ = nullptr;
    QLabel* checking_;
    QScrollArea* scroll_;
    bool cardAccessChecked_ = false;
    Generation cardCheck_;
};

} // namespace tessary
