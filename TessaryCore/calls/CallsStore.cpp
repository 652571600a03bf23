#include "TessaryCore/calls/CallsStore.h"

#include "TessaryCore/base/GuardedAwait.h"

#include "TessaryCore/base/TextCount.h"
#include "TessaryCore/calls/CancellableSleep.h"

namespace tessary {

CallsStore::CallsStore(std::shared_ptr<CallHistoryClient> client, Clock& clock, QObject* parent)
    : ChangeNotifier(parent), client_(std::move(client)), clock_(clock)
{
}

// Waiting tasks wake from the event loop, find the store gone and stop.
CallsStore::~CallsStore() = default;

// ---- inputs ----

void CallsStore::setToken(std::optional<QString> token)
{
    if (token_ == token)
        return;
    token_ = std::move(token);
    // Nothing of another session's history stays on screen.
    phone_.clear();
    phoneIndex_.clear();
    voice_.clear();
    voiceIDs_.clear();
    identities_.clear();
    contactNames_.clear();
    query_.clear();
    filter_ = QStringLiteral("all");
    keypad_ = false;
    recipient_.clear();
    offset_ = 0;
    hasMore_ = false;
    voiceCursor_.reset();
    selectedPhone_.reset();
    selectedLive_.reset();
    rowsChanged();
    emit changed();
    updateTasks();
}

void CallsStore::setScenePhase(ScenePhase phase)
{
    if (phase_ == phase)
        return;
    phase_ = phase;
    emit changed();
    updateTasks();
}

void CallsStore::setShown(bool shown)
{
    if (shown_ == shown)
        return;
    shown_ = shown;
    updateTasks();
}

void CallsStore::setAssistantName(QString name)
{
    if (assistantName_ == name)
        return;
    assistantName_ = std::move(name);
    rowsChanged();
    emit changed();
}

void CallsStore::setQuery(QString query)
{
    if (query_ == query)
        return;
    query_ = std::move(query);
    // What was loaded for the old text is gone, so no key counts as loaded: clearing the
    // search must load again even though its key is the one loaded before the search.
    lastLoadKey_.reset();
    // Phone calls are searched by the server: the old list goes at once.
    phone_.clear();
    phoneIndex_.clear();
    offset_ = 0;
    hasMore_ = false;
    rowsChanged();
    emit changed();
    updateTasks();
}

void CallsStore::setFilter(QString filter)
{
    if (filter_ == filter)
        return;
    filter_ = std::move(filter);
    rowsChanged();
    emit changed();
}

void CallsStore::retry()
{
    ++revision_;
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
    assign(keypad_, shown);
}

void CallsStore::open(const NativeCallRow& row)
{
    if (row.voiceID) {
        assign(selectedLive_, row.voiceID);
    } else if (presentable()) {
        assign(selectedPhone_, std::optional(ConversationCallDestination{row.id}));
    }
}

// ---- the keyed tasks ----

QString CallsStore::loadKey() const
{
    return token_.value_or(QString()) + u'|' + query_ + u'|' + QString::number(revision_) + u'|'
           + scenePhaseName(phase_);
}

QString CallsStore::identityKey() const
{
    QString key = token_.value_or(QString());
    for (qsizetype i = 0; i < qsizetype(phone_.size()); ++i) {
        if (i > 0)
            key += u'|';
        key += phone_[i].callID;
    }
    return key;
}

void CallsStore::updateTasks()
{
    if (!shown_) {
        loadTask_.stop();
        identityTask_.stop();
        return;
    }
    const QString load = loadKey();
    if (loadTask_.moveTo(load))
        runLoadTask(load, loadTask_.token());
    if (identityTask_.moveTo(identityKey()))
        runIdentityTask(identityTask_.token());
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
    if (phase_ != ScenePhase::active) {
        assign(lastLoadKey_, std::optional(key));
        co_return;
    }
    if (lastLoadKey_ != key) {
        if (!query_.isEmpty()) {
            const bool waited = co_await sleepUnlessCancelled(clock_, searchDebounce, cancel);
            if (!alive.ownerAlive() || !waited)
                co_return;
        }
        co_await load(false, cancel);
        if (!alive.ownerAlive() || cancel.isCancelled())
            co_return;
        assign(lastLoadKey_, std::optional(key));
    }
    // Entries still in progress are refreshed until none is, or the user pages on (also while
    // this waits: a first-page reload then would throw the extra pages away).
    while (!cancel.isCancelled() && !loadedMore_ && anyRowInProgress()) {
        const bool waited = co_await sleepUnlessCancelled(clock_, refreshInterval, cancel);
        if (!alive.ownerAlive() || !waited || loadedMore_)
            co_return;
        co_await load(false, cancel);
        if (!alive.ownerAlive())
            co_return;
    }
}

QCoro::Task<> CallsStore::runIdentityTask(CancellationToken cancel)
{
    if (!token_)
        co_return;
    const QString token = *token_;
    std::vector<NativeContactIdentityQuery> queries;
    queries.reserve(phone_.size());
    for (const SavedPhoneCall& call : phone_) {
        const std::optional<QString>& number =
            call.direction == u"inbound" && call.fromNumber ? call.fromNumber : call.toNumber;
        if (number)
            queries.push_back({NativeContactIdentityQuery::Kind::phone, *number});
    }
    if (queries.empty()) {
        setIdentities({});
        co_return;
    }
    const std::shared_ptr<CallHistoryClient> client = client_;
    auto guard = GenerationGuard(this, {}).account([this] { return token_; }).cancelledBy(cancel);
    auto pending = client->contactIdentities(std::move(queries), token, cancel);
    auto results = co_await guardedAwait(std::move(guard), std::move(pending));
    if (results && !results.failed())
        setIdentities(std::move(*results));
}

void CallsStore::setIdentities(std::vector<NativeContactIdentityResult> identities)
{
    if (identities_ == identities)
        return;
    identities_ = std::move(identities);
    contactNames_.clear();
    for (const NativeContactIdentityResult& result : identities_)
        if (const std::optional<QString> name = result.matchedName(); name && !contactNames_.contains(result.value))
            contactNames_.insert(result.value, *name);
    rowsChanged();
    emit changed();
}

// ---- loading ----

QCoro::Task<> CallsStore::load(bool more, CancellationToken cancel)
{
    if (!token_ || cancel.isCancelled())
        co_return;
    // One "load more" at a time; a first-page load never waits, it takes over.
    if (more && loading_)
        co_return;
    requests_.advance();
    const QString token = *token_;
    const QString query = query_;
    loading_ = true;
    if (more) {
        loadedMore_ = true;
    } else {
        phoneError_ = false;
        voiceError_ = false;
        offset_ = 0;
        loadedMore_ = false;
    }
    emit changed();

    // The answers belong to this load's account and search. Both requests are under way before
    // either is awaited.
    const auto guard = GenerationGuard(this, {&requests_})
                           .account([this] { return std::pair(token_, query_); })
                           .cancelledBy(std::move(cancel));
    const std::shared_ptr<CallHistoryClient> client = client_;
    std::optional<QCoro::Task<GuardedAnswer<SavedPhoneCallPage>>> phone;
    if (!more || (hasMore_ && filter_ != u"live"))
        phone =
            guardedAwait(guard, client->phoneCalls(token, leftGraphemes(query, CallHistoryClient::maxQueryCharacters),
                                                   more ? offset_ : 0));
    std::optional<QCoro::Task<GuardedAnswer<NativeVoiceSummaryPage>>> voice;
    if (!more || (voiceCursor_ && filter_ != u"phone"))
        voice = guardedAwait(guard, client->voiceSummaries(token, more ? voiceCursor_ : std::nullopt));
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
                phoneError_ = true;
            else if (*phonePage)
                moved = takePhonePage(**phonePage, more);
        }
        if (voicePage) {
            if (voicePage->failed())
                voiceError_ = true;
            else if (*voicePage)
                moved = takeVoicePage(**voicePage, more) || moved;
        }
        if (moved)
            rowsChanged();
    }
    // A load that was taken over leaves the flag to the one that took over.
    if (guard.owns(&CallsStore::requests_))
        loading_ = false;
    emit changed();
    updateTasks();
}

bool CallsStore::takePhonePage(const SavedPhoneCallPage& page, bool more)
{
    const int base = more ? offset_ : 0;
    phoneError_ = false;
    offset_ = base + int(page.calls.size());
    // An empty page ends paging, whatever it says.
    hasMore_ = page.hasMore && !page.calls.empty();
    if (!more && updatePhoneInPlace(page.calls))
        return false;
    if (!more) {
        phone_.clear();
        phoneIndex_.clear();
    }
    for (const SavedPhoneCall& call : page.calls) {
        if (phoneIndex_.contains(call.callID))
            continue;
        phoneIndex_.insert(call.callID, qsizetype(phone_.size()));
        phone_.push_back(call);
    }
    return true;
}

bool CallsStore::updatePhoneInPlace(const std::vector<SavedPhoneCall>& calls)
{
    if (calls.size() != phone_.size())
        return false;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].callID != phone_[i].callID)
            return false;
    }
    const std::vector<NativeCallRow>& shown = rows();
    std::vector<std::pair<std::size_t, qsizetype>> changed; // call, row
    for (std::size_t i = 0; i < calls.size(); ++i) {
        if (calls[i] == phone_[i])
            continue;
        const qsizetype at = rowIndex_.value(calls[i].callID, -1);
        if (at < 0 || !NativeCallRow::phone(calls[i]).sortsLike(shown[std::size_t(at)]))
            return false;
        changed.emplace_back(i, at);
    }
    for (const auto& [i, at] : changed) {
        phone_[i] = calls[i];
        rows_[std::size_t(at)] = NativeCallRow::phone(phone_[i]);
        updatedRows_.push_back(phone_[i].callID);
    }
    if (!changed.empty())
        ++rowsRevision_;
    return true;
}

bool CallsStore::takeVoicePage(const NativeVoiceSummaryPage& page, bool more)
{
    voiceError_ = false;
    voiceCursor_ = page.next_cursor;
    if (!more && page.calls == voice_)
        return false;
    if (!more) {
        voice_.clear();
        voiceIDs_.clear();
    }
    for (const NativeVoiceSummary& summary : page.calls) {
        if (voiceIDs_.contains(summary.id))
            continue;
        voiceIDs_.insert(summary.id);
        voice_.push_back(summary);
    }
    return true;
}

// ---- derived ----

void CallsStore::rowsChanged()
{
    rowsDirty_ = true;
    ++rowsRevision_;
    ++layoutRevision_;
    updatedRows_.clear();
}

const std::vector<NativeCallRow>& CallsStore::rows() const
{
    if (rowsDirty_) {
        rows_ = NativeCallRow::ordered(phone_, voice_, query_, assistantName_);
        rowIndex_.clear();
        rowIndex_.reserve(qsizetype(rows_.size()));
        for (qsizetype i = 0; i < qsizetype(rows_.size()); ++i)
            rowIndex_.insert(rows_[std::size_t(i)].id, i);
        rowsDirty_ = false;
    }
    return rows_;
}

const NativeCallRow* CallsStore::row(const QString& id) const
{
    const std::vector<NativeCallRow>& all = rows();
    const qsizetype at = rowIndex_.value(id, -1);
    return at < 0 ? nullptr : &all[std::size_t(at)];
}

std::vector<NativeCallRow> CallsStore::visibleRows() const
{
    std::vector<NativeCallRow> visible;
    for (const NativeCallRow& row : rows()) {
        const bool keep = filter_ == u"all" || (filter_ == u"live" ? row.voiceID.has_value() : !row.voiceID);
        if (keep)
            visible.push_back(row);
    }
    return visible;
}

bool CallsStore::hasVisibleError() const
{
    return (phoneError_ && filter_ != u"live") || (voiceError_ && filter_ != u"phone");
}

bool CallsStore::showsLoadMore() const
{
    return (hasMore_ && filter_ != u"live" && !phoneError_) || (voiceCursor_ && filter_ != u"phone" && !voiceError_);
}

std::optional<MiniAppLoadVisit::Outcome> CallsStore::outcome() const
{
    using Outcome = MiniAppLoadVisit::Outcome;
    if (loading_)
        return std::nullopt;
    if (phoneError_ && voiceError_)
        return Outcome::error;
    if (phoneError_ || voiceError_)
        return lastLoadKey_ ? std::optional(Outcome::partial) : std::nullopt;
    if (!lastLoadKey_)
        return std::nullopt;
    if (phone_.empty() && voice_.empty())
        return Outcome::empty;
    return Outcome::ready;
}

const SavedPhoneCall* CallsStore::phoneCall(const QString& callID) const
{
    const auto it = phoneIndex_.constFind(callID);
    return it == phoneIndex_.cend() ? nullptr : &phone_[*it];
}

std::optional<QString> CallsStore::contactName(const QString& number) const
{
    const auto it = contactNames_.constFind(number);
    return it == contactNames_.cend() ? std::nullopt : std::optional(*it);
}

} // namespace tessary
