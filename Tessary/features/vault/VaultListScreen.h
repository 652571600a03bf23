#pragma once

#include "Tessary/features/vault/VaultSession.h"
#include "Tessary/ui/miniapp/MiniAppPage.h"
#include "TessaryCore/vault/NativeVaultList.h"
#include "TessaryCore/vault/VaultItemsStore.h"

#include <QObject>

class QWidget;

namespace tessary {

class VaultPage;

// What the vault's list reads, outside its widgets: it makes the items store and reads it for the
// signed-in account while the window is active. Its key is the account, the times it was asked to
// read again and the window's phase, so coming back to the window reads the vault anew.
class VaultListScreen : public QObject, public MiniAppRead {
    Q_OBJECT
public:
    explicit VaultListScreen(VaultSession& session, QObject* parent = nullptr);

    // The vault's list over a screen of its own, which the page keeps.
    static VaultPage* page(VaultSession& session, QWidget* parent = nullptr);

    VaultSession& session() const { return session_; }
    VaultItemsStore& store() { return store_; }
    const VaultItemsStore& store() const { return store_; }
    const NativeVaultList& rules() const { return rules_; }

    // "Try again", or a new item saved: the list reads once more.
    void retry();

    QString readKey() const override;
    bool hasRead(const QString& key) const override;
    void read(bool again, CancellationToken cancel) override;

signals:
    // The key moved: the page reads it while it is on screen.
    void keyMoved();
    // Another account: the store is empty and the page starts over.
    void accountChanged();

private:
    VaultSession& session_;
    NativeVaultList rules_;
    VaultItemsStore store_;
    int revision_ = 0;
    // The key of the last keyed read and its token: a read the hidden page stopped is read again.
    std::optional<QString> readKey_;
    CancellationToken readToken_;
};

} // namespace tessary
