/*
 * Loads contacts for the current query one page at a time and appends those not yet listed.
 * load(true) starts a search over and loadMore continues from offset_; both run through read_,
 * which also holds the busy and error state. setQuery only records the text, so a load(true) has
 * to follow it. Row signals go out after contacts_ has changed.
 */
#include "TessaryCore/vault/VaultContactPickerStore.h"

#include "TessaryCore/base/GuardedAwait.h"

#include <QSet>

namespace tessary {

VaultContactPickerStore::VaultContactPickerStore(Fetch fetch, std::function<std::optional<QString>()> token,
                                                 Clock& clock, QObject* parent)
    : RowsNotifier(parent), fetch_(std::move(fetch)), token_(std::move(token)), clock_(clock)
{
    read_.account(token_).onFailure(failed());
}

QString VaultContactPickerStore::initials(const QString& name)
{
    QString out;
    // "Ada  King Smith" gives "AK": the double space makes no word, and the third word is cut off.
    // An empty name gives an empty text.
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
    read_.reset();
    clearRows();
    emit changed();
}

QCoro::Task<> VaultContactPickerStore::load(bool reset, CancellationToken cancel)
{
    const std::optional<QString> token = token_();
    if (!token)
        co_return;
    if (reset) {
        // The old rows go before the pause, so a new search never shows the previous results while
        // it waits. A reset also goes ahead during a running read, while a request for the next
        // page gives way to it.
        clearRows();
        offset_ = 0;
        more_ = false;
    } else if (loading()) {
        co_return;
    }
    // Copies, because the members may change during the wait; apply compares the copied query with
    // the current one.
    const QString query = query_;
    const int offset = offset_;
    // A new search waits for the typing to pause; the page is asked only while it is still wanted.
    auto steps = [this, reset, query, offset,
                  token = *token](StoreRead::Wanted wanted) -> QCoro::Task<NativeContactPage> {
        if (reset) {
            auto wait = clock_.sleep(std::chrono::milliseconds(200), wanted.cancel());
            co_await std::move(wait);
            wanted.orStop();
        }
        auto pending = fetch_(token, query, offset);
        co_return co_await std::move(pending);
    };
    auto apply = [this, query, offset](NativeContactPage& page) {
        if (query_ != query)
            return;
        QSet<QString> known;
        for (const auto& contact : contacts_)
            known.insert(contact.id);
        const auto before = qsizetype(contacts_.size());
        for (auto& contact : page.contacts) {
            if (known.contains(contact.id))
                continue;
            contacts_.push_back(std::move(contact));
        }
        const bool fresh = qsizetype(contacts_.size()) > before;
        // The offset counts positions in the full list, not rows kept: a page read from 50 moves
        // it to 100 even if ten of its contacts were already known. A page with nothing new ends
        // the paging even when it claims more, or the list could keep asking without growing.
        offset_ = offset + pageSize;
        more_ = page.more && fresh;
        if (fresh)
            emit rowsChanged({RowChange{RowChange::Kind::inserted, before, qsizetype(contacts_.size()) - before}});
    };
    co_await read_.run(std::move(steps), std::move(cancel), std::move(apply));
}

} // namespace tessary
