/*
 * Loads the vault's items for one account and keeps them beside their sort keys for a list to
 * show. A load hands read_ three steps: one that fetches, one that applies the result and one that
 * answers a failure. Wherever items_ is replaced or edited, keys_ is rebuilt or cleared before the
 * rows are announced, so observers find the two in step.
 */
#include "TessaryCore/vault/VaultItemsStore.h"

#include "TessaryCore/base/GuardedAwait.h"

namespace tessary {

VaultItemsStore::VaultItemsStore(Account account, const VaultListRules& rules, QObject* parent)
    : RowsNotifier(parent), account_(std::move(account)), rules_(rules)
{
    // The member is passed because the parameter has already been moved from.
    read_.account(account_);
}

// Nothing is reordered here: keys_[i] becomes the key of items_[i], the pairing that
// VaultListRules::visible relies on when it sorts indices.
void VaultItemsStore::sortAgain()
{
    keys_.clear();
    keys_.reserve(items_.size());
    for (const auto& item : items_)
        keys_.push_back(rules_.sortKey(item));
}

void VaultItemsStore::announceAll()
{
    emit rowsChanged({RowChange{RowChange::Kind::reset, 0, qsizetype(items_.size())}});
}

QCoro::Task<> VaultItemsStore::load(QString token, VaultClient& client, CardsAllowed cards, CancellationToken cancel)
{
    begun_ = true;
    // Whether cards may show is asked first; the items are asked only while the read is still wanted.
    auto steps = [this, token, &client,
                  cards = std::move(cards)](StoreRead::Wanted wanted) -> QCoro::Task<std::vector<NativeVaultItem>> {
        bool allowed = false;
        if (cards) {
            auto asking = cards(token);
            try {
                allowed = co_await std::move(asking);
            } catch (const CancellationError&) {
                // Rethrown because the catch-all below would otherwise take a cancelled load for a
                // failed card check and go on to the items.
                throw;
            } catch (...) {
                // Cards stay hidden when the check fails; the items are read all the same.
            }
            wanted.orStop();
        }
        cardsAllowed_ = allowed;
        auto reading = client.vaultItems(token);
        co_return co_await std::move(reading);
    };
    auto apply = [this](std::vector<NativeVaultItem>& items) {
        items_ = std::move(items);
        sortAgain();
        announceAll();
    };
    auto fail = [this](const std::exception_ptr&) -> std::optional<QString> {
        // The old items stay, but cardsAllowed_ may have changed before the items failed, so the
        // rows are announced all the same.
        announceAll();
        return loadFailed();
    };
    co_await read_.run(std::move(steps), std::move(cancel), std::move(apply), std::move(fail));
}

void VaultItemsStore::applyChange(const std::optional<QString>& id, const std::optional<NativeVaultItem>& changed)
{
    VaultListRules::applyChange(items_, id, changed);
    sortAgain();
    announceAll();
    // The parameter hides the signal of the same name, hence the explicit this.
    emit this->changed();
}

void VaultItemsStore::reset()
{
    read_.reset();
    items_.clear();
    keys_.clear();
    announceAll();
    emit changed();
}

} // namespace tessary
