#include "TessaryCore/contacts/ContactsStore.h"

#include "TessaryCore/contacts/ContactText.h"
#include "TessaryCore/net/APIError.h"

#include "TessaryCore/base/GuardedAwait.h"

#include <algorithm>

namespace tessary {

using ListStore = ContactsStore;

// ---- sections ----

void ContactSections::clear()
{
    m_sections.clear();
    m_byLetter.clear();
}

void ContactSections::extend(const std::vector<Contact>& contacts, qsizetype from)
{
    for (qsizetype i = from; i < qsizetype(contacts.size()); ++i) {
        const QString letter = ContactText::sectionLetter(contacts[size_t(i)]);
        auto found = m_byLetter.constFind(letter);
        if (found == m_byLetter.constEnd()) {
            found = m_byLetter.insert(letter, qsizetype(m_sections.size()));
            m_sections.push_back(Section{letter, {}});
        }
        m_sections[size_t(*found)].rows.push_back(i);
    }
}

std::vector<const ContactSections::Section*> ContactSections::ordered() const
{
    std::vector<const Section*> out;
    out.reserve(m_sections.size());
    for (const Section& section : m_sections)
        out.push_back(&section);
    std::sort(out.begin(), out.end(),
              [](const Section* a, const Section* b) { return ContactText::sectionBefore(a->letter, b->letter); });
    return out;
}

// ---- the store ----

ListStore::ContactsStore(ContactsClient& client, Clock& clock, QString token,
                         std::optional<ContactSource> initialSource, qint64 externalRefresh, QObject* parent)
    : ChangeNotifier(parent), m_client(client), m_clock(clock), m_token(std::move(token)),
      m_initialSource(initialSource), m_source(initialSource.value_or(ContactSource::iphone)),
      m_externalRefresh(externalRefresh)
{
}

ListStore::~ContactsStore() = default;

void ListStore::setSearch(const QString& search)
{
    if (m_search == search)
        return;
    m_search = search;
    emit changed();
}

void ListStore::setSource(ContactSource source)
{
    if (m_source == source)
        return;
    m_source = source;
    emit changed();
}

void ListStore::setToken(const QString& token)
{
    if (m_token == token)
        return;
    m_token = token;
    emit changed();
}

void ListStore::setExternalRefresh(qint64 value)
{
    if (m_externalRefresh == value)
        return;
    m_externalRefresh = value;
}

void ListStore::reload()
{
    ++m_refresh;
}

QString ListStore::query() const
{
    return ContactText::query(m_search);
}

QString ListStore::identity() const
{
    return m_token + u':' + ContactSources::id(m_source) + u':' + query();
}

QString ListStore::loadKey() const
{
    return identity() + u':' + QString::number(m_refresh) + u':' + QString::number(m_externalRefresh);
}

const std::vector<Contact>& ListStore::contacts() const
{
    static const std::vector<Contact> none;
    return m_page && m_loadedIdentity == identity() ? m_page->contacts : none;
}

std::vector<const ContactSections::Section*> ListStore::sections() const
{
    if (!m_page || m_loadedIdentity != identity())
        return {};
    return m_sections.ordered();
}

void ListStore::clearPage()
{
    ++m_rowsGeneration;
    m_page.reset();
    m_keys.clear();
    m_sections.clear();
}

void ListStore::replaceContacts(std::vector<Contact> contacts)
{
    ++m_rowsGeneration;
    m_keys.clear();
    m_sections.clear();
    m_page->contacts.clear();
    mergePage(m_page->contacts, m_keys, m_sections, contacts);
}

qsizetype ListStore::mergePage(std::vector<Contact>& rows, QSet<QString>& keys, ContactSections& sections,
                               const std::vector<Contact>& page)
{
    const qsizetype from = qsizetype(rows.size());
    for (const Contact& contact : page) {
        QString key = contact.key();
        if (keys.contains(key))
            continue;
        keys.insert(std::move(key));
        rows.push_back(contact);
    }
    sections.extend(rows, from);
    return qsizetype(rows.size()) - from;
}

// ---- loads ----

QCoro::Task<> ListStore::keyedLoad(CancellationToken cancel)
{
    if (m_lastCompletedLoadKey == loadKey() && m_page)
        co_return;
    m_requestID.advance();
    m_loading = false;
    m_failed = false;
    if (m_loadedIdentity != identity()) {
        clearPage();
        m_consumed = 0;
    }
    m_loadedIdentity = identity();
    emit changed();
    auto guard = GenerationGuard(this, {}).cancelledBy(cancel);
    auto wait = m_clock.sleep(debounce, cancel);
    if (!co_await guardedAwait(std::move(guard), std::move(wait)))
        co_return;
    co_await load(false, cancel);
}

QCoro::Task<> ListStore::load(bool more, CancellationToken cancel)
{
    if (m_loading)
        co_return;
    if (more && (!m_page || !m_page->more))
        co_return;
    m_requestID.advance();
    const QString key = loadKey();
    const qint64 offset = more ? m_consumed : 0;
    const QString cursor = more ? m_page->next : QString();
    m_loading = true;
    m_failed = false;
    emit changed();

    // The page belongs to what the list showed when it was asked for, and to the session's token.
    const auto account = [this] {
        return std::pair(identity(), m_currentToken ? m_currentToken() : std::optional<QString>(m_token));
    };
    auto guard = GenerationGuard(this, {&m_requestID}).account(account).cancelledBy(std::move(cancel));
    auto request = m_client.contactPage(m_source, query(), offset, cursor, m_token);
    auto answer = co_await guardedAwait(std::move(guard), std::move(request));
    if (!answer.ownerAlive())
        co_return;
    if (!answer) {
        // The latest load ended, for nothing: no "loading" is left behind it.
        if (answer.owns(&ListStore::m_requestID) && m_loading) {
            m_loading = false;
            emit changed();
        }
        co_return;
    }
    m_loading = false;
    if (answer.failed()) {
        if (contactsAccessLost(answer.failure()))
            clearPage();
        m_failed = true;
        emit changed();
        co_return;
    }
    const qint64 received = qint64(answer->contacts.size());
    if (more) {
        bool next = answer->more;
        if (answer->contacts.empty())
            next = false;
        else if (m_source == ContactSource::google)
            next = answer->more && answer->next != cursor;
        if (!m_page)
            m_page = Page{};
        mergePage(m_page->contacts, m_keys, m_sections, answer->contacts);
        ++m_rowsGeneration;
        m_page->more = next;
    } else {
        if (!m_page)
            m_page = Page{};
        replaceContacts(std::move(answer->contacts));
        m_page->more = answer->more;
    }
    m_page->connected = answer->connected;
    m_page->next = answer->next;
    m_consumed = offset + received;
    m_lastCompletedLoadKey = key;
    emit changed();
}

void ListStore::loadMore()
{
    load(true);
}

void ListStore::retry()
{
    load(false);
}

void ListStore::contactSaved()
{
    if (!m_initialSource && m_source != ContactSource::quibb) {
        m_source = ContactSource::quibb;
        emit changed();
    }
    reload();
}

void ListStore::accessLost(const Contact& contact, const std::exception_ptr& error)
{
    if (m_loadedIdentity != identity())
        return;
    m_requestID.advance();
    m_loading = false;
    const std::optional<APIError> api = caughtAPIError(error);
    if (api && api->kind() == APIError::Kind::httpError && api->statusCode() == 404) {
        if (m_page) {
            std::vector<Contact> kept;
            kept.reserve(m_page->contacts.size());
            for (Contact& row : m_page->contacts)
                if (row.id != contact.id)
                    kept.push_back(std::move(row));
            replaceContacts(std::move(kept));
        }
        emit changed();
        return;
    }
    clearPage();
    m_failed = true;
    emit changed();
}

// ---- what the screen shows ----

ListStore::Status ListStore::status() const
{
    const bool current = m_loadedIdentity == identity();
    const bool empty = contacts().empty();
    if (!current)
        return Status::nothing;
    if (m_loading)
        return empty ? Status::skeleton : Status::refreshing;
    if (m_failed)
        return Status::failure;
    if (m_page && !m_page->connected)
        return Status::connect;
    if (m_page && empty)
        return Status::empty;
    if (!empty && m_page->more)
        return Status::loadingMore;
    return Status::nothing;
}

std::optional<MiniAppLoadVisit::Outcome> ListStore::outcome() const
{
    using Outcome = MiniAppLoadVisit::Outcome;
    const bool current = m_loadedIdentity == identity();
    if (m_loading)
        return std::nullopt;
    if (m_page && !m_page->connected)
        return Outcome::accessRequired;
    if (m_failed)
        return m_page && current ? Outcome::partial : Outcome::error;
    if (m_page && current)
        return contacts().empty() ? Outcome::empty : Outcome::ready;
    return std::nullopt;
}

} // namespace tessary
