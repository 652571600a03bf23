#include "TessaryCore/contacts/ContactsStore.h"

#include "TessaryCore/contacts/ContactText.h"
#include "TessaryCore/net/APIError.h"

#include <algorithm>
#include <span>

namespace tessary {

using ListStore = ContactsStore;

namespace {

// A row as the list shows it, with what it reads.
struct ShownContactRow {
    const QString* letter = nullptr;
    const NativeContact* contact = nullptr;
};

std::vector<ShownContactRow> shownContactRows(const std::vector<ContactsStore::Row>& rows,
                                              const std::vector<NativeContact>& contacts)
{
    std::vector<ShownContactRow> out;
    out.reserve(rows.size());
    for (const ContactsStore::Row& row : rows) {
        const bool known = row.contact >= 0 && size_t(row.contact) < contacts.size();
        out.push_back({&row.letter, known ? &contacts[size_t(row.contact)] : nullptr});
    }
    return out;
}

bool sameContactRow(const ShownContactRow& a, const ShownContactRow& b)
{
    if (!a.contact || !b.contact)
        return !a.contact && !b.contact && *a.letter == *b.letter;
    return a.contact->id == b.contact->id && a.contact->source == b.contact->source;
}

bool sameContactContent(const ShownContactRow& a, const ShownContactRow& b)
{
    return !a.contact || *a.contact == *b.contact;
}

// How the rows went from `before` to `after` when one holds all of the other's rows in their order
// (a further page lands in several sections, a dropped contact may take its header along): the
// runs of inserted or removed rows, then the rows kept that read differently. Anything else is
// rowChanges' single run, or a reset.
std::vector<RowChange> contactRowEdits(std::span<const ShownContactRow> before, std::span<const ShownContactRow> after)
{
    using Kind = RowChange::Kind;
    const bool growing = after.size() >= before.size();
    const std::span<const ShownContactRow> longer = growing ? after : before;
    const std::span<const ShownContactRow> shorter = growing ? before : after;
    std::vector<RowChange> runs;
    std::vector<qsizetype> redrawn; // rows of `after`
    size_t kept = 0;
    for (size_t row = 0; row < longer.size(); ++row) {
        if (kept < shorter.size() && sameContactRow(shorter[kept], longer[row])) {
            if (!sameContactContent(shorter[kept], longer[row]))
                redrawn.push_back(qsizetype(growing ? row : kept));
            ++kept;
            continue;
        }
        if (!runs.empty() && runs.back().first + runs.back().count == qsizetype(row))
            ++runs.back().count;
        else
            runs.push_back({growing ? Kind::inserted : Kind::removed, qsizetype(row), 1});
    }
    if (kept < shorter.size())
        return rowChanges(before, after, sameContactRow, 0, sameContactContent);
    // Removed from the last run up, each run numbers its rows as the list still has them.
    if (!growing)
        std::reverse(runs.begin(), runs.end());
    for (const qsizetype row : redrawn) {
        if (!runs.empty() && runs.back().kind == Kind::changed && runs.back().first + runs.back().count == row)
            ++runs.back().count;
        else
            runs.push_back({Kind::changed, row, 1});
    }
    return runs;
}

} // namespace

// ---- sections ----

void ContactSections::clear()
{
    m_sections.clear();
    m_byLetter.clear();
}

void ContactSections::extend(const std::vector<NativeContact>& contacts, qsizetype from)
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
                         std::optional<NativeContactSource> initialSource, qint64 externalRefresh, QObject* parent)
    : RowsNotifier(parent), m_client(client), m_clock(clock), m_token(std::move(token)), m_initialSource(initialSource),
      m_source(initialSource.value_or(NativeContactSource::iphone)), m_externalRefresh(externalRefresh)
{
    // A page belongs to what the list showed when it was asked for, and to the session's token. A
    // failure shows as the status area's own words.
    m_read
        .account([this]() -> std::optional<QString> {
            const std::optional<QString> token = m_currentToken ? m_currentToken() : std::optional<QString>(m_token);
            return identity() + u'\n' + (token ? u'+' + *token : QString());
        })
        .onFailure(QString());
}

ListStore::~ContactsStore() = default;

void ListStore::setSearch(const QString& search)
{
    if (m_search == search)
        return;
    m_search = search;
    announceRows();
    emit changed();
}

void ListStore::setSource(NativeContactSource source)
{
    if (m_source == source)
        return;
    m_source = source;
    announceRows();
    emit changed();
}

void ListStore::setToken(const QString& token)
{
    if (m_token == token)
        return;
    m_token = token;
    announceRows();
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

const std::vector<NativeContact>& ListStore::contacts() const
{
    static const std::vector<NativeContact> none;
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
    m_page.reset();
    m_keys.clear();
    m_sections.clear();
    announceRows();
}

void ListStore::replaceContacts(std::vector<NativeContact> contacts)
{
    const std::vector<NativeContact> before = std::exchange(m_page->contacts, {});
    m_keys.clear();
    m_sections.clear();
    mergePage(m_page->contacts, m_keys, m_sections, contacts);
    announceRows(before);
}

void ListStore::announceRows()
{
    static const std::vector<NativeContact> none;
    announceRows(m_page ? m_page->contacts : none);
}

void ListStore::announceRows(const std::vector<NativeContact>& before)
{
    std::vector<Row> rows;
    const std::vector<NativeContact>& shown = contacts();
    if (!shown.empty()) {
        rows.reserve(shown.size() + size_t(m_sections.count()));
        for (const ContactSections::Section* section : sections()) {
            rows.push_back(Row{section->letter, -1});
            for (const qsizetype index : section->rows)
                rows.push_back(Row{QString(), index});
        }
    }
    QString identity = m_page && m_loadedIdentity == this->identity() ? m_loadedIdentity : QString();
    std::vector<RowChange> changes;
    if (identity != m_rowsIdentity) {
        // Another token, source or query: nothing of the rows shown stays.
        if (!rows.empty() || !m_rows.empty())
            changes.push_back({RowChange::Kind::reset, 0, qsizetype(rows.size())});
    } else {
        const std::vector<ShownContactRow> was = shownContactRows(m_rows, before);
        const std::vector<ShownContactRow> now = shownContactRows(rows, shown);
        changes = contactRowEdits(was, now);
    }
    m_rows = std::move(rows);
    m_rowsIdentity = std::move(identity);
    if (!changes.empty())
        emit rowsChanged(changes);
}

qsizetype ListStore::mergePage(std::vector<NativeContact>& rows, QSet<QString>& keys, ContactSections& sections,
                               const std::vector<NativeContact>& page)
{
    const qsizetype from = qsizetype(rows.size());
    for (const NativeContact& contact : page) {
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
    m_read.reset();
    if (m_loadedIdentity != identity()) {
        clearPage();
        m_consumed = 0;
    }
    m_loadedIdentity = identity();
    announceRows();
    emit changed();
    auto wait = m_clock.sleep(debounce, cancel);
    if (!co_await guardedAwait(this, std::move(wait), cancel))
        co_return;
    co_await load(false, cancel);
}

QCoro::Task<> ListStore::load(bool more, CancellationToken cancel)
{
    if (m_read.busy())
        co_return;
    if (more && (!m_page || !m_page->more))
        co_return;
    const QString key = loadKey();
    const qint64 offset = more ? m_consumed : 0;
    const QString cursor = more ? m_page->next : QString();
    auto request = m_client.contactPage(m_source, query(), offset, cursor, m_token);
    co_await m_read.run(
        std::move(request), std::move(cancel),
        [this, more, key, offset, cursor](NativeContactPage& answer) {
            const qint64 received = qint64(answer.contacts.size());
            if (more) {
                bool next = answer.more;
                if (answer.contacts.empty())
                    next = false;
                else if (m_source == NativeContactSource::google)
                    next = answer.more && answer.next != cursor;
                if (!m_page)
                    m_page = Page{};
                // The rows shown so far stay where they are in the page's contacts.
                mergePage(m_page->contacts, m_keys, m_sections, answer.contacts);
                announceRows();
                m_page->more = next;
            } else {
                if (!m_page)
                    m_page = Page{};
                replaceContacts(std::move(answer.contacts));
                m_page->more = answer.more;
            }
            m_page->connected = answer.connected;
            m_page->next = answer.next;
            m_consumed = offset + received;
            m_lastCompletedLoadKey = key;
        },
        [this](const std::exception_ptr& failure) {
            if (contactsAccessLost(failure))
                clearPage();
            return QString();
        });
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
    if (!m_initialSource && m_source != NativeContactSource::quibb) {
        m_source = NativeContactSource::quibb;
        announceRows();
        emit changed();
    }
    reload();
}

void ListStore::accessLost(const NativeContact& contact, const std::exception_ptr& error)
{
    if (m_loadedIdentity != identity())
        return;
    // The read under way goes; what the list showed of a failure stays unless the list goes too.
    const bool failed = this->failed();
    m_read.reset();
    const std::optional<APIError> api = caughtAPIError(error);
    if (api && api->kind() == APIError::Kind::httpError && api->statusCode() == 404) {
        if (m_page) {
            std::vector<NativeContact> kept;
            kept.reserve(m_page->contacts.size());
            for (const NativeContact& row : m_page->contacts)
                if (row.id != contact.id)
                    kept.push_back(row);
            replaceContacts(std::move(kept));
        }
        if (failed)
            m_read.setError(QString());
        emit changed();
        return;
    }
    clearPage();
    m_read.setError(QString());
    emit changed();
}

// ---- what the screen shows ----

ListStore::Status ListStore::status() const
{
    const bool current = m_loadedIdentity == identity();
    const bool empty = contacts().empty();
    if (!current)
        return Status::nothing;
    if (loading())
        return empty ? Status::skeleton : Status::refreshing;
    if (failed())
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
    if (loading())
        return std::nullopt;
    if (m_page && !m_page->connected)
        return Outcome::accessRequired;
    if (failed())
        return m_page && current ? Outcome::partial : Outcome::error;
    if (m_page && current)
        return contacts().empty() ? Outcome::empty : Outcome::ready;
    return std::nullopt;
}

} // namespace tessary
