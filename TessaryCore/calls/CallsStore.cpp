#include "TessaryCore/calls/CallsStore.h"

#include "TessaryCore/base/GuardedAwait.h"

#include "TessaryCore/base/TextCount.h"
#include "TessaryCore/calls/CancellableSleep.h"

namespace tessary {

CallsStore::CallsStore(std::shared_ptr<CallHistoryClient> client, Clock& clock, QObject* parent)
    : ChangeNotifier(parent), m_client(std::move(client)), m_clock(clock)
{
}

// Waiting tasks wake from the event loop, find the store gone and stop.
CallsStore::~CallsStore() = default;

// ---- inputs ----

void CallsStore::setToken(std::optional<QString> token)
{
    if (m_token == token)
        return;
    m_token = std::move(token);
    // Nothing of another session's history stays on screen.
    m_phone.clear();
    m_phoneIndex.clear();
    m_voice.clear();
    m_voiceIDs.clear();
    m_identities.clear();
    m_contactNames.clear();
    m_query.clear();
    m_filter = QStringLiteral("all");
    m_keypad = false;
    m_recipient.clear();
    m_offset = 0;
    m_hasMore = false;
    m_voiceCursor.reset();
    m_selectedPhone.reset();
    m_selectedLive.reset();
    rowsChanged();
    emit changed();
    updateTasks();
}

void CallsStore::setScenePhase(ScenePhase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    emit changed();
    updateTasks();
}

void CallsStore::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    updateTasks();
}

void CallsStore::setAssistantName(QString name)
{
    if (m_assistantName == name)
        return;
    m_assistantName = std::move(name);
    rowsChanged();
    emit changed();
}

void CallsStore::setQuery(QString query)
{
    if (m_query == query)
        return;
    m_query = std::move(query);
    // What was loaded for the old text is gone, so no key counts as loaded: clearing the
    // search must load again even though its key is the one loaded before the search.
    m_lastLoadKey.reset();
    // Phone calls are searched by the server: the old list goes at once.
    m_phone.clear();
    m_phoneIndex.clear();
    m_offset = 0;
    m_hasMore = false;
    rowsChanged();
    emit changed();
    updateTasks();
}

void CallsStore::setFilter(QString filter)
{
    if (m_filter == filter)
        return;
    m_filter = std::move(filter);
    rowsChanged();
    emit changed();
}

void CallsStore::retry()
{
    ++m_revision;
    emit changed();
    updateTasks();
}

void CallsStore::loadMore()
{
    // Not tied to the load task: only the load id can make its answer stale.
    load(true);
}

void CallsStore::setKeypad(bool shown)
{
    if (shown && !presentable())
        return;
    assign(m_keypad, shown);
}

void CallsStore::open(const NativeCallRow& row)
{
    if (row.voiceID) {
        assign(m_selectedLive, row.voiceID);
    } else if (presentable()) {
        assign(m_selectedPhone, std::optional(ConversationCallDestination{row.id}));
    }
}

// ---- the keyed tasks ----

QString CallsStore::loadKey() const
{
    return m_token.value_or(QString()) + u'|' + m_query + u'|' + QString::number(m_revision) + u'|'
           + scenePhaseName(m_phase);
}

QString CallsStore::identityKey() const
{
    QString key = m_token.value_or(QString());
    for (qsizetype i = 0; i < qsizetype(m_phone.size()); ++i) {
        if (i > 0)
            key += u'|';
        key += m_phone[i].callID;
    }
    return key;
}

void CallsStore::updateTasks()
{
    if (!m_shown) {
        m_loadTask.stop();
        m_identityTask.stop();
        return;
    }
    const QString load = loadKey();
    if (m_loadTask.moveTo(load))
        runLoadTask(load, m_loadTask.token());
    if (m_identityTask.moveTo(identityKey()))
        runIdentityTask(m_identityTask.token());
}

bool CallsStore::anyRowInProgress() const
{
    for (const NativeCallRow& row : rows())
        if (row.active)
            return true;
    return false;
}

QCoro::Task<> CallsStore::runLoadTask(QString key, CancellationToken cancel)
{
    const GenerationGuard alive(this, {});
    if (m_phase != ScenePhase::active) {
        assign(m_lastLoadKey, std::optional(key));
        co_return;
    }
    if (m_lastLoadKey != key) {
        if (!m_query.isEmpty()) {
            const bool waited = co_await sleepUnlessCancelled(m_clock, searchDebounce, cancel);
            if (!alive.ownerAlive() || !waited)
                co_return;
        }
        co_await load(false, cancel);
        if (!alive.ownerAlive() || cancel.isCancelled())
            co_return;
        assign(m_lastLoadKey, std::optional(key));
    }
    // Entries still in progress are refreshed until none is, or the user pages on (also while
    // this waits: a first-page reload then would throw the extra pages away).
    while (!cancel.isCancelled() && !m_loadedMore && anyRowInProgress()) {
        const bool waited = co_await sleepUnlessCancelled(m_clock, refreshInterval, cancel);
        if (!alive.ownerAlive() || !waited || m_loadedMore)
            co_return;
        co_await load(false, cancel);
        if (!alive.ownerAlive())
            co_return;
    }
}

QCoro::Task<> CallsStore::runIdentityTask(CancellationToken cancel)
{
    if (!m_token)
        co_return;
    const QString token = *m_token;
    std::vector<NativeContactIdentityQuery> queries;
    queries.reserve(m_phone.size());
    for (const SavedPhoneCall& call : m_phone) {
        const std::optional<QString>& number =
            call.direction == u"inbound" && call.fromNumber ? call.fromNumber : call.toNumber;
        if (number)
            queries.push_back({NativeContactIdentityQuery::Kind::phone, *number});
    }
    if (queries.empty()) {
        setIdentities({});
        co_return;
    }
    const std::shared_ptr<CallHistoryClient> client = m_client;
    auto guard = GenerationGuard(this, {}).account([this] { return m_token; }).cancelledBy(cancel);
    auto pending = client->contactIdentities(std::move(queries), token, cancel);
    auto results = co_await guardedAwait(std::move(guard), std::move(pending));
    if (results && !results.failed())
        setIdentities(std::move(*results));
}

void CallsStore::setIdentities(std::vector<NativeContactIdentityResult> identities)
{
    if (m_identities == identities)
        return;
    m_identities = std::move(identities);
    m_contactNames.clear();
    for (const NativeContactIdentityResult& result : m_identities)
        if (const std::optional<QString> name = result.matchedName(); name && !m_contactNames.contains(result.value))
            m_contactNames.insert(result.value, *name);
    rowsChanged();
    emit changed();
}

// ---- loading ----

QCoro::Task<> CallsStore::load(bool more, CancellationToken cancel)
{
    if (!m_token || cancel.isCancelled())
        co_return;
    // One "load more" at a time; a first-page load never waits, it takes over.
    if (more && m_loading)
        co_return;
    m_requests.advance();
    const QString token = *m_token;
    const QString query = m_query;
    m_loading = true;
    if (more) {
        m_loadedMore = true;
    } else {
        m_phoneError = false;
        m_voiceError = false;
        m_offset = 0;
        m_loadedMore = false;
    }
    emit changed();

    // The answers belong to this load's account and search. Both requests are under way before
    // either is awaited.
    const auto guard = GenerationGuard(this, {&m_requests})
                           .account([this] { return std::pair(m_token, m_query); })
                           .cancelledBy(std::move(cancel));
    const std::shared_ptr<CallHistoryClient> client = m_client;
    std::optional<QCoro::Task<GuardedAnswer<SavedPhoneCallPage>>> phone;
    if (!more || (m_hasMore && m_filter != u"live"))
        phone =
            guardedAwait(guard, client->phoneCalls(token, leftGraphemes(query, CallHistoryClient::maxQueryCharacters),
                                                   more ? m_offset : 0));
    std::optional<QCoro::Task<GuardedAnswer<NativeVoiceSummaryPage>>> voice;
    if (!more || (m_voiceCursor && m_filter != u"phone"))
        voice = guardedAwait(guard, client->voiceSummaries(token, more ? m_voiceCursor : std::nullopt));
    std::optional<GuardedAnswer<SavedPhoneCallPage>> phonePage;
    if (phone)
        phonePage.emplace(co_await std::move(*phone));
    std::optional<GuardedAnswer<NativeVoiceSummaryPage>> voicePage;
    if (voice)
        voicePage.emplace(co_await std::move(*voice));
    if (!guard.ownerAlive())
        co_return;

    if (guard.isCurrent()) {
        bool moved = false;
        if (phonePage) {
            if (phonePage->failed())
                m_phoneError = true;
            else if (*phonePage)
                moved = takePhonePage(**phonePage, more);
        }
        if (voicePage) {
            if (voicePage->failed())
                m_voiceError = true;
            else if (*voicePage)
                moved = takeVoicePage(**voicePage, more) || moved;
        }
        if (moved)
            rowsChanged();
    }
    // A load that was taken over leaves the flag to the one that took over.
    if (guard.owns(&CallsStore::m_requests))
        m_loading = false;
    emit changed();
    updateTasks();
}

bool CallsStore::takePhonePage(const SavedPhoneCallPage& page, bool more)
{
    const int base = more ? m_offset : 0;
    m_phoneError = false;
    m_offset = base + int(page.calls.size());
    // An empty page ends paging, whatever it says.
    m_hasMore = page.hasMore && !page.calls.empty();
    if (!more && updatePhoneInPlace(page.calls))
        return false;
    if (!more) {
        m_phone.clear();
        m_phoneIndex.clear();
    }
    for (const SavedPhoneCall& call : page.calls) {
        if (m_phoneIndex.contains(call.callID))
            continue;
        m_phoneIndex.insert(call.callID, qsizetype(m_phone.size()));
        m_phone.push_back(call);
    }
    return true;
}

bool CallsStore::updatePhoneInPlace(const std::vector<SavedPhoneCall>& calls)
{
    if (calls.size() != m_phone.size())
        return false;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].callID != m_phone[i].callID)
            return false;
    }
    const std::vector<NativeCallRow>& shown = rows();
    std::vector<std::pair<std::size_t, qsizetype>> changed; // call, row
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i] == m_phone[i])
            continue;
        const qsizetype at = m_rowIndex.value(calls[i].callID, -1);
        if (at < 0 || !NativeCallRow::phone(calls[i]).sortsLike(shown[std::size_t(at)]))
            return false;
        changed.emplace_back(i, at);
    }
    for (const auto& [i, at] : changed) {
        m_phone[i] = calls[i];
        m_rows[std::size_t(at)] = NativeCallRow::phone(m_phone[i]);
        m_updatedRows.push_back(m_phone[i].callID);
    }
    if (!changed.empty())
        ++m_rowsRevision;
    return true;
}

bool CallsStore::takeVoicePage(const NativeVoiceSummaryPage& page, bool more)
{
    m_voiceError = false;
    m_voiceCursor = page.next_cursor;
    if (!more && page.calls == m_voice)
        return false;
    if (!more) {
        m_voice.clear();
        m_voiceIDs.clear();
    }
    for (const NativeVoiceSummary& summary : page.calls) {
        if (m_voiceIDs.contains(summary.id))
            continue;
        m_voiceIDs.insert(summary.id);
        m_voice.push_back(summary);
    }
    return true;
}

// ---- derived ----

void CallsStore::rowsChanged()
{
    m_rowsDirty = true;
    ++m_rowsRevision;
    ++m_layoutRevision;
    m_updatedRows.clear();
}

const std::vector<NativeCallRow>& CallsStore::rows() const
{
    if (m_rowsDirty) {
        m_rows = NativeCallRow::ordered(m_phone, m_voice, m_query, m_assistantName);
        m_rowIndex.clear();
        m_rowIndex.reserve(qsizetype(m_rows.size()));
        for (qsizetype i = 0; i < qsizetype(m_rows.size()); ++i)
            m_rowIndex.insert(m_rows[std::size_t(i)].id, i);
        m_rowsDirty = false;
    }
    return m_rows;
}

const NativeCallRow* CallsStore::row(const QString& id) const
{
    const std::vector<NativeCallRow>& all = rows();
    const qsizetype at = m_rowIndex.value(id, -1);
    return at < 0 ? nullptr : &all[std::size_t(at)];
}

std::vector<NativeCallRow> CallsStore::visibleRows() const
{
    std::vector<NativeCallRow> visible;
    for (const NativeCallRow& row : rows()) {
        const bool keep = m_filter == u"all" || (m_filter == u"live" ? row.voiceID.has_value() : !row.voiceID);
        if (keep)
            visible.push_back(row);
    }
    return visible;
}

bool CallsStore::hasVisibleError() const
{
    return (m_phoneError && m_filter != u"live") || (m_voiceError && m_filter != u"phone");
}

bool CallsStore::showsLoadMore() const
{
    return (m_hasMore && m_filter != u"live" && !m_phoneError)
           || (m_voiceCursor && m_filter != u"phone" && !m_voiceError);
}

std::optional<MiniAppLoadVisit::Outcome> CallsStore::outcome() const
{
    using Outcome = MiniAppLoadVisit::Outcome;
    if (m_loading)
        return std::nullopt;
    if (m_phoneError && m_voiceError)
        return Outcome::error;
    if (m_phoneError || m_voiceError)
        return m_lastLoadKey ? std::optional(Outcome::partial) : std::nullopt;
    if (!m_lastLoadKey)
        return std::nullopt;
    if (m_phone.empty() && m_voice.empty())
        return Outcome::empty;
    return Outcome::ready;
}

const SavedPhoneCall* CallsStore::phoneCall(const QString& callID) const
{
    const auto it = m_phoneIndex.constFind(callID);
    return it == m_phoneIndex.cend() ? nullptr : &m_phone[*it];
}

std::optional<QString> CallsStore::contactName(const QString& number) const
{
    const auto it = m_contactNames.constFind(number);
    return it == m_contactNames.cend() ? std::nullopt : std::optional(*it);
}

} // namespace tessary
