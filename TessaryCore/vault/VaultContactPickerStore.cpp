#include "TessaryCore/vault/VaultContactPickerStore.h"

#include "TessaryCore/base/GuardedAwait.h"

#include <QSet>

namespace tessary {

VaultContactPickerStore::VaultContactPickerStore(Fetch fetch, std::function<std::optional<QString>()> token,
                                                 Clock& clock, QObject* parent)
    : ChangeNotifier(parent), m_fetch(std::move(fetch)), m_token(std::move(token)), m_clock(clock)
{
}

QString VaultContactPickerStore::initials(const QString& name)
{
    QString out;
    for (const QString& word : name.split(u' ', Qt::SkipEmptyParts).mid(0, 2))
        out += word.left(1);
    return out;
}

void VaultContactPickerStore::restart()
{
    const QString key = m_token().value_or(QString()) + u':' + m_query;
    if (m_keyed.moveTo(key))
        load(true, m_keyed.token());
}

void VaultContactPickerStore::setQuery(QString query)
{
    if (query == m_query)
        return;
    m_query = std::move(query);
    emit changed();
    restart();
}

void VaultContactPickerStore::loadMore()
{
    load(false, m_paging);
}

void VaultContactPickerStore::accountChanged()
{
    m_keyed.stop();
    m_contacts.clear();
    m_generation.advance();
    emit changed();
}

QCoro::Task<> VaultContactPickerStore::load(bool reset, CancellationToken cancel)
{
    const std::optional<QString> token = m_token();
    if (!token)
        co_return;
    if (reset) {
        m_generation.advance();
        m_contacts.clear();
        m_offset = 0;
        m_more = false;
    } else if (m_loading) {
        co_return;
    }
    const QString query = m_query;
    const int offset = m_offset;
    m_loading = true;
    m_error.reset();
    emit changed();

    auto guard = GenerationGuard(this, {&m_generation}).account(m_token).cancelledBy(cancel);
    if (reset) {
        auto wait = m_clock.sleep(std::chrono::milliseconds(200), cancel);
        auto waited = co_await guardedAwait(guard, std::move(wait));
        if (!waited.ownerAlive())
            co_return;
        if (!waited) {
            if (waited.owns(&VaultContactPickerStore::m_generation)) {
                m_loading = false;
                emit changed();
            }
            co_return;
        }
    }
    auto pending = m_fetch(*token, query, offset);
    auto page = co_await guardedAwait(guard, std::move(pending));
    if (!page.ownerAlive())
        co_return;
    if (page.failed()) {
        m_error = VaultContactPickerStore::failed();
    } else if (page && m_query == query) {
        QSet<QString> known;
        for (const auto& contact : m_contacts)
            known.insert(contact.id);
        bool fresh = false;
        for (auto& contact : page->contacts) {
            if (known.contains(contact.id))
                continue;
            fresh = true;
            m_contacts.push_back(std::move(contact));
        }
        m_offset = offset + pageSize;
        m_more = page->more && fresh;
    }
    if (page.owns(&VaultContactPickerStore::m_generation))
        m_loading = false;
    emit changed();
}

} // namespace tessary
