#include "TessaryCore/vault/VaultContactPickerStore.h"

#include "TessaryCore/base/GuardedAwait.h"

#include <QSet>

namespace tessary {

VaultContactPickerStore::VaultContactPickerStore(Fetch fetch, std::function<std::optional<QString>()> token,
                                                 Clock& clock, QObject* parent)
    : RowsNotifier(parent), fetch_(std::move(fetch)), token_(std::move(token)), clock_(clock)
{
}

QString VaultContactPickerStore::initials(const QString& name)
{
    QString out;
    for (const QString& word : name.split(u' ', Qt::SkipEmptyParts).mid(0, 2))
        out += word.left(1);
    return out;
}

void VaultContactPickerStore::clearRows()
{
    if (contacts_.empty())
        return;
    contacts_.clear();
    emit rowsChanged({RowChange{RowChange::Kind::reset, 0, 0}});
}

void VaultContactPickerStore::setQuery(QString query)
{
    if (query == query_)
        return;
    query_ = std::move(query);
    emit changed();
}

void VaultContactPickerStore::loadMore()
{
    load(false, paging_);
}

void VaultContactPickerStore::accountChanged()
{
    generation_.advance();
    clearRows();
    emit changed();
}

QCoro::Task<> VaultContactPickerStore::load(bool reset, CancellationToken cancel)
{
    const std::optional<QString> token = token_();
    if (!token)
        co_return;
    if (reset) {
        generation_.advance();
        clearRows();
        offset_ = 0;
        more_ = false;
    } else if (loading_) {
        co_return;
    }
    const QString query = query_;
    const int offset = offset_;
    loading_ = true;
    error_.reset();
    emit changed();

    auto guard = GenerationGuard(this, {&generation_}).account(token_).cancelledBy(cancel);
    if (reset) {
        auto wait = clock_.sleep(std::chrono::milliseconds(200), cancel);
        auto waited = co_await guardedAwait(guard, std::move(wait));
        if (!waited.ownerAlive())
            co_return;
        if (!waited) {
            if (waited.owns(&VaultContactPickerStore::generation_)) {
                loading_ = false;
                emit changed();
            }
            co_return;
        }
    }
    auto pending = fetch_(*token, query, offset);
    auto page = co_await guardedAwait(guard, std::move(pending));
    if (!page.ownerAlive())
        co_return;
    if (page.failed()) {
        error_ = VaultContactPickerStore::failed();
    } else if (page && query_ == query) {
        QSet<QString> known;
        for (const auto& contact : contacts_)
            known.insert(contact.id);
        const auto before = qsizetype(contacts_.size());
        for (auto& contact : page->contacts) {
            if (known.contains(contact.id))
                continue;
            contacts_.push_back(std::move(contact));
        }
        const bool fresh = qsizetype(contacts_.size()) > before;
        offset_ = offset + pageSize;
        more_ = page->more && fresh;
        if (fresh)
            emit rowsChanged({RowChange{RowChange::Kind::inserted, before, qsizetype(contacts_.size()) - before}});
    }
    if (page.owns(&VaultContactPickerStore::generation_))
        loading_ = false;
    emit changed();
}

} // namespace tessary
