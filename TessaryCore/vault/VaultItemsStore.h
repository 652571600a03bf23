#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/vault/VaultListRules.h"
#include "TessaryCore/vault/VaultClient.h"

#include <QCoroTask>

#include <functional>
#include <optional>
#include <vector>

namespace tessary {

// The vault's items, read whole for the signed-in account, each with the list's sort key, and
// whether cards may show (asked first, for the same account). A read for another account, one
// overtaken by a newer read, or one of a store gone applies nothing. Its rows change as a whole:
// each read, change of an item and emptying is a reset. Main thread only.
class VaultItemsStore : public RowsNotifier {
    Q_OBJECT
public:
    using Account = std::function<std::optional<QString>()>;
    // Whether the account may see cards ("vault_cards").
    using CardsAllowed = std::function<QCoro::Task<bool>(QString token)>;

    VaultItemsStore(Account account, const VaultListRules& rules, QObject* parent = nullptr);

    const std::vector<NativeVaultItem>& items() const { return items_; }
    const std::vector<QCollatorSortKey>& keys() const { return keys_; }
    // Loading until a first read ended.
    bool loading() const { return !begun_ || read_.busy(); }
    const std::optional<QString>& error() const { return read_.error(); }
    bool cardsAllowed() const { return cardsAllowed_; }

    QCoro::Task<> load(QString token, VaultClient& client, CardsAllowed cards, CancellationToken cancel);
    // The item of an item's page was saved (its new value) or deleted (none).
    void applyChange(const std::optional<QString>& id, const std::optional<NativeVaultItem>& changed);
    // Empty, with nothing in flight applying any more.
    void reset();

    static QString loadFailed() { return QStringLiteral("Could not refresh Vault. Please try again."); }

private:
    void sortAgain();
    void announceAll();

    Account account_;
    const VaultListRules& rules_;
    std::vector<NativeVaultItem> items_;
    std::vector<QCollatorSortKey> keys_;
    bool begun_ = false;
    bool cardsAllowed_ = false;
    StoreRead read_{this};
};

} // namespace tessary
