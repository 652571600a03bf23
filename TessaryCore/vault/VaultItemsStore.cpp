#include "TessaryCore/vault/VaultItemsStore.h"

#include "TessaryCore/base/GuardedAwait.h"

namespace tessary {

VaultItemsStore::VaultItemsStore(Account account, const VaultListRules& rules, QObject* parent)
    : RowsNotifier(parent), account_(std::move(account)), rules_(rules)
{
}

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
    requests_.advance();
    loading_ = true;
    error_.reset();
    emit changed();
    auto guard = GenerationGuard(this, {&requests_}).cancelledBy(std::move(cancel));
    if (account_)
        guard.account(account_);
    bool allowedCards = false;
    if (cards) {
        auto pending = cards(token);
        auto allowed = co_await guardedAwait(guard, std::move(pending));
        if (!allowed.ownerAlive())
            co_return;
        if (!allowed) {
            if (allowed.owns(&VaultItemsStore::requests_))
                loading_ = false;
            emit changed();
            co_return;
        }
        allowedCards = !allowed.failed() && *allowed;
    }
    cardsAllowed_ = allowedCards;
    auto pending = client.vaultItems(token);
    auto loaded = co_await guardedAwait(guard, std::move(pending));
    if (!loaded.ownerAlive())
        co_return;
    if (loaded.failed()) {
        error_ = loadFailed();
        announceAll();
    } else if (loaded) {
        items_ = std::move(*loaded);
        sortAgain();
        announceAll();
    }
    if (loaded.owns(&VaultItemsStore::requests_))
        loading_ = false;
    emit changed();
}

void VaultItemsStore::applyChange(const std::optional<QString>& id, const std::optional<NativeVaultItem>& changed)
{
    VaultListRules::applyChange(items_, id, changed);
    sortAgain();
    announceAll();
    emit this->changed();
}

void VaultItemsStore::reset()
{
    requests_.advance();
    items_.clear();
    keys_.clear();
    error_.reset();
    announceAll();
    emit changed();
}

} // namespace tessary
