#pragma once

#include "Tessary/features/vault/VaultSession.h"
#include "Tessary/ui/miniapp/MiniAppScreen.h"
#include "TessaryCore/base/Generation.h"
#include "TessaryCore/vault/VaultListRules.h"
#include "TessaryCore/vault/NativeVaultSecret.h"
#include "TessaryCore/vault/VaultContactPickerStore.h"
#include "TessaryCore/vault/VaultEditorStore.h"
#include "TessaryCore/vault/VaultItemsStore.h"

#include <QObject>

#include <functional>
#include <memory>

class QWidget;

namespace tessary {

class NativeVaultView;

// The contact picker's read: the saved contacts of the account now signed in for the search typed.
// Each new key reads from the first page, after the store's pause for typing.
class VaultContactsRead : public MiniAppRead {
public:
    explicit VaultContactsRead(VaultSession& session);

    VaultContactPickerStore& store() { return store_; }

    QString readKey() const override;
    bool hasRead(const QString&) const override { return false; }
    void read(bool again, CancellationToken cancel) override;

private:
    VaultSession& session_;
    VaultContactPickerStore store_;
};

// What the vault reads and does, outside its widgets: it makes the items store and reads it for the
// signed-in account while the window is active, and makes the stores of the pages over the list (a
// field's revealed value, the editor, the contact picker) and runs their requests. The list's key is
// the account, the times it was asked to read again and the window's phase, so coming back to the
// window reads the vault anew.
class VaultListScreen : public MiniAppScreenOf<VaultSession> {
    Q_OBJECT
public:
    explicit VaultListScreen(VaultSession& session);

    // The vault's list over a screen of its own, which the page keeps.
    static NativeVaultView* page(VaultSession& session, QWidget* parent = nullptr);

    VaultItemsStore& store() { return store_; }
    const VaultItemsStore& store() const { return store_; }
    const VaultListRules& rules() const { return rules_; }

    // "Try again", or a new item saved: the list reads once more.
    void retry();

    // The holder of one concealed field's value, copied as a secret that expires.
    std::unique_ptr<NativeVaultSecret> secret() const;
    // Reveals one field of an item (or copies it) for the account now signed in, while the window is active.
    void reveal(NativeVaultSecret& secret, const QString& itemID, const QString& fieldID, bool copy) const;
    std::unique_ptr<VaultEditorStore> editor(std::optional<NativeVaultItem> existing, NativeVaultTemplate templ) const;
    // The editor's form for the account now signed in, and its save.
    void readPreset(VaultEditorStore& editor) const;
    void save(VaultEditorStore& editor) const;
    // The saved contacts the picker pages through, searched as the user types.
    std::unique_ptr<VaultContactsRead> contacts() const;
    void moreContacts(VaultContactPickerStore& contacts) const { contacts.loadMore(); }

    // Whether cards can be asked about now: the window active, an account signed in.
    bool canCheckCards() const;
    // Asks whether the account now signed in may see cards. The session's card capability follows
    // the answer, and `answered` has it, unless `owner` went, the account changed or `check` moved on.
    void checkCards(const QObject* owner, const Generation& check, std::function<void(bool allowed)> answered) const;
    // Whether an item can be changed now: an account signed in.
    bool canChange() const { return session().token() && session().services().client; }
    // Deletes an item for the account now signed in. `answered` has whether it went, or none for an
    // answer that came for another account, unless `owner` went.
    void deleteItem(const QObject* owner, const QString& id,
                    std::function<void(std::optional<bool> deleted)> answered) const;

    QString readKey() const override;
    bool hasRead(const QString& key) const override;
    void read(bool again, CancellationToken cancel) override;

protected:
    void accountReset() override;

private:
    VaultListRules rules_;
    VaultItemsStore store_;
    int revision_ = 0;
    // The key of the last keyed read, its token and whether it was answered: a read the hidden page
    // stopped before its answer is read again, an answered one is not.
    std::optional<QString> readKey_;
    CancellationToken readToken_;
    bool answered_ = false;
};

} // namespace tessary
