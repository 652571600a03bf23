/*
 * Keeps one contacts list in step with its token, source and search: it loads pages, merges them
 * without duplicates, groups them under section headers and announces each edit of the rows. Two
 * keys steer it. identity() says whose rows may be shown, and loadKey() adds the refresh counters,
 * so a reload asks again while the old rows stay up. Inputs only move these keys; the owner then
 * runs keyedLoad, which waits and calls load. After a change to the page or the identity,
 * announceRows compares the rows with those last announced and emits the difference.
 */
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
    // Both pointers borrow from the vectors given to shownContactRows, so a view must be used
    // before either vector changes.
    const QString* letter = nullptr;
    const NativeContact* contact = nullptr;
};

std::vector<ShownContactRow> shownContactRows(const std::vector<ContactsStore::Row>& rows,
                                              const std::vector<NativeContact>& contacts)
{
    std::vector<ShownContactRow> out;
    out.reserve(rows.size());
    for (const ContactsStore::Row& row : rows) {
        // A header carries position -1 and so gets a null contact, which is how the comparisons
        // below tell it from a contact.
        const bool known = row.contact >= 0 && size_t(row.contact) < contacts.size();
        out.push_back({&row.letter, known ? &contacts[size_t(row.contact)] : nullptr});
    }
    return out;
}

bool sameContactRow(const ShownContactRow& a, const ShownContactRow& b)
{
    // Headers match by letter, and a header never matches a contact. Contacts match by id and
    // source alone, so an edited contact is still the same row and can be announced as changed.
    if (!a.contact || !b.contact)
        return !a.contact && !b.contact && *a.letter == *b.letter;
    return a.contact->id == b.contact->id && a.contact->source == b.contact->source;
}

bool sameContactContent(const ShownContactRow& a, const ShownContactRow& b)
{
    // Called only for rows that already match, so two headers have equal letters and `b` has a
    // contact whenever `a` has one.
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
        // One walk pairs each row of the shorter list with its first match in the longer; what is
        // left over was inserted or removed. From [A, a1, B, b1] to [A, a1, a2, B, b1, b2], the
        // leftovers are rows 2 and 5, two inserted runs of one.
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
    // Some row of the shorter list found no partner, as when a contact was renamed into another
    // section, so the runs gathered here don't describe the change and are dropped.
    if (kept < shorter.size())
        return rowChanges(before, after, sameContactRow, 0, sameContactContent);
    // Removed from the last run up, each run numbers its rows as the list still has them.
    if (!growing)
        std::reverse(runs.begin(), runs.end());
    // Changed rows come last and are numbered as in `after`, because by then the insertions or
    // removals have been applied. The test on the kind keeps them from joining an inserted run
    // that ends just before them.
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
    sections_.clear();
    byLetter_.clear();
}

void ContactSections::extend(const std::vector<NativeContact>& contacts, qsizetype from)
{
    for (qsizetype i = from; i < qsizetype(contacts.size()); ++i) {
        const QString letter = ContactText::sectionLetter(contacts[size_t(i)]);
        // sections_ stays in the order the letters were first met, since byLetter_ holds positions
        // in it; sorting it in place would break the lookup for the next page.
        auto found = byLetter_.constFind(letter);
        if (found == byLetter_.constEnd()) {
            found = byLetter_.insert(letter, qsizetype(sections_.size()));
            sections_.push_back(Section{letter, {}});
        }
        sections_[size_t(*found)].rows.push_back(i);
    }
}

// Sorts pointers and leaves sections_ alone. They hold only until the next extend or clear, which
// may move or destroy the sections.
std::vector<const ContactSections::Section*> ContactSections::ordered() const
{
    std::vector<const Section*> out;
    out.reserve(sections_.size());
    for (const Section& section : sections_)
        out.push_back(&section);
    std::sort(out.begin(), out.end(),
              [](const Section* a, const Section* b) { return ContactText::sectionBefore(a->letter, b->letter); });
    return out;
}

// ---- the store ----

ListStore::ContactsStore(ContactsClient& client, Clock& clock, QString token,
                         std::optional<NativeContactSource> initialSource, qint64 externalRefresh, QObject* parent)
    : RowsNotifier(parent), client_(client), clock_(clock), token_(std::move(token)), initialSource_(initialSource),
      source_(initialSource.value_or(NativeContactSource::iphone)), externalRefresh_(externalRefresh)
{
    // A page belongs to what the list showed when it was asked for, and to the session's token. A
    // failure shows as the status area's own words.
    read_
        .account([this]() -> std::optional<QString> {
            // currentToken_ is read on each call, so it may be set after construction; until then
            // the store's own token stands in. The plus sign keeps an empty token ("+") apart from
            // no token at all.
            const std::optional<QString> token = currentToken_ ? currentToken_() : std::optional<QString>(token_);
            return identity() + u'\n' + (token ? u'+' + *token : QString());
        })
        .onFailure(QString());
}

ListStore::~ContactsStore() = default;

// Starts no read. If the query changes, the rows vanish at once, as the page no longer fits
// identity(). Going from "ann" to "ann " leaves the query alone, so no row change is announced,
// though `changed` still is.
void ListStore::setSearch(const QString& search)
{
    if (search_ == search)
        return;
    search_ = search;
    announceRows();
    emit changed();
}

void ListStore::setSource(NativeContactSource source)
{
    if (source_ == source)
        return;
    source_ = source;
    announceRows();
    emit changed();
}

void ListStore::setToken(const QString& token)
{
    if (token_ == token)
        return;
    token_ = token;
    announceRows();
    emit changed();
}

// Moves only loadKey(), so the rows stay and no signal goes out; the new value takes effect at the
// next keyedLoad.
void ListStore::setExternalRefresh(qint64 value)
{
    if (externalRefresh_ == value)
        return;
    externalRefresh_ = value;
}

void ListStore::reload()
{
    ++refresh_;
}

QString ListStore::query() const
{
    return ContactText::query(search_);
}

QString ListStore::identity() const
{
    // Built from the trimmed and capped query, not the raw search, so edits that don't alter the
    // request keep the page.
    return token_ + u':' + ContactSources::id(source_) + u':' + query();
}

QString ListStore::loadKey() const
{
    return identity() + u':' + QString::number(refresh_) + u':' + QString::number(externalRefresh_);
}

const std::vector<NativeContact>& ListStore::contacts() const
{
    static const std::vector<NativeContact> none;
    return page_ && loadedIdentity_ == identity() ? page_->contacts : none;
}

std::vector<const ContactSections::Section*> ListStore::sections() const
{
    if (!page_ || loadedIdentity_ != identity())
        return {};
    return sections_.ordered();
}

void ListStore::clearPage()
{
    page_.reset();
    keys_.clear();
    sections_.clear();
    // Comes after all three are emptied, so that the rows are announced as gone.
    // lastCompletedLoadKey_ is left as it is, which is why keyedLoad also asks for a page.
    announceRows();
}

void ListStore::replaceContacts(std::vector<NativeContact> contacts)
{
    // Needs a page. The old contacts are kept aside because the positions in rows_ still refer to
    // them; announceRows needs them to tell which rows changed.
    const std::vector<NativeContact> before = std::exchange(page_->contacts, {});
    keys_.clear();
    sections_.clear();
    mergePage(page_->contacts, keys_, sections_, contacts);
    announceRows(before);
}

void ListStore::announceRows()
{
    static const std::vector<NativeContact> none;
    // Fits only when the page's contacts are unchanged or were merely appended to since the last
    // announcement, so that old positions still find the same contacts. After a replacement, pass
    // the former contacts instead.
    announceRows(page_ ? page_->contacts : none);
}

void ListStore::announceRows(const std::vector<NativeContact>& before)
{
    std::vector<Row> rows;
    const std::vector<NativeContact>& shown = contacts();
    if (!shown.empty()) {
        rows.reserve(shown.size() + size_t(sections_.count()));
        for (const ContactSections::Section* section : sections()) {
            rows.push_back(Row{section->letter, -1});
            for (const qsizetype index : section->rows)
                rows.push_back(Row{QString(), index});
        }
    }
    // Empty while no page of the current identity shows, so the first page to arrive differs from
    // rowsIdentity_ and is announced as a reset.
    QString identity = page_ && loadedIdentity_ == this->identity() ? loadedIdentity_ : QString();
    std::vector<RowChange> changes;
    if (identity != rowsIdentity_) {
        // Another token, source or query: nothing of the rows shown stays.
        if (!rows.empty() || !rows_.empty())
            changes.push_back({RowChange::Kind::reset, 0, qsizetype(rows.size())});
    } else {
        // Both views point into rows_ and `rows`, so the comparison must be finished before the
        // move below.
        const std::vector<ShownContactRow> was = shownContactRows(rows_, before);
        const std::vector<ShownContactRow> now = shownContactRows(rows, shown);
        changes = contactRowEdits(was, now);
    }
    // Stored before the signal, so a listener that calls rows() sees the rows the changes lead to.
    rows_ = std::move(rows);
    rowsIdentity_ = std::move(identity);
    if (!changes.empty())
        emit rowsChanged(changes);
}

qsizetype ListStore::mergePage(std::vector<NativeContact>& rows, QSet<QString>& keys, ContactSections& sections,
                               const std::vector<NativeContact>& page)
{
    // Marks where the new contacts begin, so only they are sorted into sections. With k1 and k2
    // held, a page of k2 and k3 appends k3 alone, extends from 2 and returns 1; the k2 already
    // held keeps its content.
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
    // The page is checked too, since clearPage can drop the rows of a key that was already
    // answered.
    if (lastCompletedLoadKey_ == loadKey() && page_)
        co_return;
    read_.reset();
    // Compared before loadedIdentity_ is overwritten below. For a mere refresh the identity is
    // equal, and the old rows stay up until the answer replaces them.
    if (loadedIdentity_ != identity()) {
        clearPage();
        consumed_ = 0;
    }
    loadedIdentity_ = identity();
    announceRows();
    emit changed();
    auto wait = clock_.sleep(debounce, cancel);
    if (!co_await guardedAwait(this, std::move(wait), cancel))
        co_return;
    co_await load(false, cancel);
}

QCoro::Task<> ListStore::load(bool more, CancellationToken cancel)
{
    // One read at a time: a call made while another is under way is dropped, not queued.
    if (read_.busy())
        co_return;
    if (more && (!page_ || !page_->more))
        co_return;
    // Taken before the request. If a reload comes while the read runs, the older key is the one
    // recorded as completed, and the next keyedLoad reads again.
    const QString key = loadKey();
    const qint64 offset = more ? consumed_ : 0;
    const QString cursor = more ? page_->next : QString();
    auto request = client_.contactPage(source_, query(), offset, cursor, token_);
    auto apply = [this, more, key, offset, cursor](NativeContactPage& answer) {
        const qint64 received = qint64(answer.contacts.size());
        if (more) {
            // An empty page ends the list whatever the answer claims. For Google, so does a cursor
            // equal to the one just sent, as it would fetch the same page for ever.
            bool next = answer.more;
            if (answer.contacts.empty())
                next = false;
            else if (source_ == NativeContactSource::google)
                next = answer.more && answer.next != cursor;
            if (!page_)
                page_ = Page{};
            // The rows shown so far stay where they are in the page's contacts.
            mergePage(page_->contacts, keys_, sections_, answer.contacts);
            announceRows();
            page_->more = next;
        } else {
            if (!page_)
                page_ = Page{};
            // A first page replaces everything, including rows that further pages had added.
            replaceContacts(std::move(answer.contacts));
            page_->more = answer.more;
        }
        page_->connected = answer.connected;
        page_->next = answer.next;
        // Counts contacts received, not rows added, as the offset refers to the backend's list.
        // With offset 50 and 50 received, of which 2 were known, 48 rows are added but the next
        // offset is 100.
        consumed_ = offset + received;
        lastCompletedLoadKey_ = key;
    };
    auto fail = [this](const std::exception_ptr& failure) {
        // Only lost access takes the rows away; after other failures they stay, and outcome() can
        // report a partial load.
        if (contactsAccessLost(failure))
            clearPage();
        return QString();
    };
    co_await read_.run(std::move(request), std::move(cancel), std::move(apply), std::move(fail));
}

void ListStore::loadMore()
{
    // The task is not awaited: a QCoro task starts at once and runs on after its handle is
    // dropped.
    load(true);
}

void ListStore::retry()
{
    load(false);
}

void ListStore::contactSaved()
{
    // A list created with a fixed source keeps it and is only reloaded.
    if (!initialSource_ && source_ != NativeContactSource::quibb) {
        source_ = NativeContactSource::quibb;
        announceRows();
        emit changed();
    }
    reload();
}

void ListStore::accessLost(const NativeContact& contact, const std::exception_ptr& error)
{
    // The list has moved on to another token, source or query, so the loss no longer concerns what
    // it shows.
    if (loadedIdentity_ != identity())
        return;
    // The read under way goes; what the list showed of a failure stays unless the list goes too.
    const bool failed = this->failed();
    read_.reset();
    const std::optional<APIError> api = caughtAPIError(error);
    if (api && api->kind() == APIError::Kind::httpError && api->statusCode() == 404) {
        if (page_) {
            std::vector<NativeContact> kept;
            kept.reserve(page_->contacts.size());
            for (const NativeContact& row : page_->contacts)
                if (row.id != contact.id)
                    kept.push_back(row);
            // Rebuilds keys and sections as well, so a header left without contacts goes along
            // with the dropped row.
            replaceContacts(std::move(kept));
        }
        if (failed)
            read_.setError(QString());
        emit changed();
        return;
    }
    clearPage();
    // An empty text still counts as a failure, because failed() asks only whether an error is set.
    read_.setError(QString());
    emit changed();
}

// ---- what the screen shows ----

ListStore::Status ListStore::status() const
{
    const bool current = loadedIdentity_ == identity();
    const bool empty = contacts().empty();
    // Comes first, so that between a new search and its keyedLoad nothing is said about the former
    // list.
    if (!current)
        return Status::nothing;
    if (loading())
        return empty ? Status::skeleton : Status::refreshing;
    if (failed())
        return Status::failure;
    if (page_ && !page_->connected)
        return Status::connect;
    if (page_ && empty)
        return Status::empty;
    // Reading page_ needs no check here: contacts() can only be non-empty when there is a page.
    if (!empty && page_->more)
        return Status::loadingMore;
    return Status::nothing;
}

std::optional<MiniAppLoadVisit::Outcome> ListStore::outcome() const
{
    using Outcome = MiniAppLoadVisit::Outcome;
    const bool current = loadedIdentity_ == identity();
    if (loading())
        return std::nullopt;
    // Asked before the failure, the other way round from status(): a source that isn't connected
    // reports accessRequired even if the last read failed.
    if (page_ && !page_->connected)
        return Outcome::accessRequired;
    if (failed())
        return page_ && current ? Outcome::partial : Outcome::error;
    if (page_ && current)
        return contacts().empty() ? Outcome::empty : Outcome::ready;
    return std::nullopt;
}

} // namespace tessary
