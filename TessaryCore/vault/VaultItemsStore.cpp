#include "TessaryCore/vault/VaultItemsStore.h"

#include "TessaryCore/base/GuardedAwait.h"

namespace tessary {

VaultItemsStore::VaultItemsStore(Account account, const VaultListRules& rules, QObject* parent)
    : RowsNotifier(parent), m_account(std::move(account)), m_rules(rules)
{
}

void VaultItemsStore::sortAgain()
{
    m_keys.clear();
    m_keys.reserve(m_items.size());
    for (const auto& item : m_items)
        m_keys.push_back(m_rules.sortKey(item));
}

void VaultItemsStore::announceAll()
{
    emit rowsChanged({RowChange{RowChange::Kind::reset, 0, qsizetype(m_items.size())}});
}

QCoro::Task<> VaultItemsStore::load(QString token, VaultClient& client, CardsAllowed cards, CancellationToken cancel)
{
    m_requests.advance();
    m_loading = true;
    m_error.reset();
    emit changed();
    auto guard = GenerationGuard(this, {&m_requests}).cancelledBy(std::move(cancel));
    if (m_account)
        guard.account(m_account);
    bool allowedCards = false;
    if (cards) {
        auto pending = cards(token);
        auto allowed = co_await guardedAwait(guard, std::move(pending));
        if (!allowed.ownerAlive())
            co_return;
        if (!allowed) {
            if (allowed.owns(&VaultItemsStore::m_requests))
                m_loading = false;
            emit changed();
            co_return;
        }
        allowedCards = !allowed.failed() && *allowed;
    }
    m_cardsAllowed = allowedCards;
    auto pending = client.vaultItems(token);
    auto loaded = co_await guardedAwait(guard, std::move(pending));
    if (!loaded.ownerAlive())
        co_return;
    if (loaded.failed()) {
        m_error = loadFailed();
        announceAll();
    } else if (loaded) {
        m_items = std::move(*loaded);
        sortAgain();
        announceAll();
    }
    if (loaded.owns(&VaultItemsStore::m_requests))
        m_loading = false;
    emit changed();
}

void VaultItemsStore::applyChange(const std::optional<QString>& id, const std::optional<NativeVaultItem>& changed)
{
    VaultListRules::applyChange(m_items, id, changed);
    sortAgain();
    announceAll();
    emit this->changed();
}

void VaultItemsStore::reset()
{
    m_requests.advance();
    m_items.clear();
    m_keys.clear();
    m_error.reset();
    announceAll();
    emit changed();
}

} // namespace tessary
