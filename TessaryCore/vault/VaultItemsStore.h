#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/Generation.h"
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

    const std::vector<NativeVaultItem>& items() const { return m_items; }
    const std::vector<QCollatorSortKey>& keys() const { return m_keys; }
    bool loading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }
    bool cardsAllowed() const { return m_cardsAllowed; }

    QCoro::Task<> load(QString token, VaultClient& client, CardsAllowed cards, CancellationToken cancel);
    // The item of an item's page was saved (its new value) or deleted (none).
    void applyChange(const std::optional<QString>& id, const std::optional<NativeVaultItem>& changed);
    // Empty, with nothing in flight applying any more.
    void reset();

    static QString loadFailed() { return QStringLiteral("Could not refresh Vault. Please try again."); }

private:
    void sortAgain();
    void announceAll();

    Account m_account;
    const VaultListRules& m_rules;
    std::vector<NativeVaultItem> m_items;
    std::vector<QCollatorSortKey> m_keys;
    bool m_loading = true;
    std::optional<QString> m_error;
    bool m_cardsAllowed = false;
    Generation m_requests;
};

} // namespace tessary
