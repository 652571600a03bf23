#include "TessaryCore/calls/CallsStore.h"

#include "TessaryCore/base/GuardedAwait.h"

#include "TessaryCore/base/TextCount.h"
#include "TessaryCore/calls/CancellableSleep.h"

namespace tessary {

CallsStore::CallsStore(std::shared_ptr<CallHistoryClient> client, Clock& clock, QObject* parent)
    : ChangeNotifier(parent), client_(std::move(client)), clock_(clock)
{
    // A load's answers belong to the session and the search it was asked for.
    read_.account([this]() -> std::optional<QString> {
        if (!token_)
            return std::nullopt;
        return *token_ + QChar(0) + query_;
    });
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
    // Not tied to the load task: only a newer load, the session or the search can make its answer stale.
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
    if (phase_ != ScenePhase::active) {
        assign(lastLoadKey_, std::optional(key));
        co_return;
    }
    if (lastLoadKey_ != key) {
        if (!query_.isEmpty()) {
            auto debouncing = sleepUnlessCancelled(clock_, searchDebounce, cancel);
            auto waited = co_await guardedAwait(this, std::move(debouncing), cancel);
            if (!waited || !*waited)
                co_return;
        }
        auto loading = load(false, cancel);
        if (!co_await guardedAwait(this, std::move(loading), cancel))
            co_return;
        assign(lastLoadKey_, std::optional(key));
    }
    // Entries still in progress are refreshed until none is, or the user pages on (also while
    // this waits: a first-page reload then would throw the extra pages away).
    while (!cancel.isCancelled() && !loadedMore_ && anyRowInProgress()) {
        auto waiting = sleepUnlessCancelled(clock_, refreshInterval, cancel);
        auto waited = co_await guardedAwait(this, std::move(waiting), cancel);
        if (!waited || !*waited || loadedMore_)
            co_return;
        auto refreshing = load(false, cancel);
        if (!co_await guardedAwait(this, std::move(refreshing), cancel))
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
    // The task's key holds the session: another one cancels the look-up.
    auto pending = client->contactIdentities(std::move(queries), token, cancel);
    auto results = co_await guardedAwait(this, std::move(pending), cancel);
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

namespace {

// One list's answer of a load: its page, or that its request failed. A failure of one list shows
// beside the other list's page.
template <typename Page>
struct ListAnswer {
    std::optional<Page> page;
    bool failed = false;
};

template <typename Page>
QCoro::Task<ListAnswer<Page>> answerOf(QCoro::Task<Page> request)
{
    // The page is named before it is returned: GCC 12 destroys a value awaited inside a braced
    // initializer twice.
    try {
        Page page = co_await std::move(request);
        co_return ListAnswer<Page>{std::move(page), false};
    } catch (...) {
        co_return ListAnswer<Page>{std::nullopt, true};
    }
}

// What a load's requests answered; a list that was not asked has none.
struct LoadedPages {
    std::optional<ListAnswer<SavedPhoneCallPage>> phone;
    std::optional<ListAnswer<NativeVoiceSummaryPage>> voice;
};

QCoro::Task<LoadedPages> bothPages(std::optional<QCoro::Task<ListAnswer<SavedPhoneCallPage>>> phone,
                                   std::optional<QCoro::Task<ListAnswer<NativeVoiceSummaryPage>>> voice)
{
    LoadedPages pages;
    if (phone)
        pages.phone = co_await std::move(*phone);
    if (voice)
        pages.voice = co_await std::move(*voice);
    co_return pages;
}

} // namespace

QCoro::Task<> CallsStore::load(bool more, CancellationToken cancel)
{
    if (!token_ || cancel.isCancelled())
        co_return;
    // One "load more" at a time; a first-page load never waits, it takes over.
    if (more && read_.busy())
        co_return;
    const QString token = *token_;
    if (more) {
        loadedMore_ = true;
    } else {
        phoneError_ = false;
        voiceError_ = false;
        offset_ = 0;
        loadedMore_ = false;
    }

    // The answers belong to this load's account and search. Both requests are under way before
    // either is awaited; the client stays while they are, whatever happens to the store.
    const std::shared_ptr<CallHistoryClient> client = client_;
    std::optional<QCoro::Task<ListAnswer<SavedPhoneCallPage>>> phone;
    if (!more || (hasMore_ && filter_ != u"live"))
        phone = answerOf(client->phoneCalls(token, leftGraphemes(query_, CallHistoryClient::maxQueryCharacters),
                                            more ? offset_ : 0));
    std::optional<QCoro::Task<ListAnswer<NativeVoiceSummaryPage>>> voice;
    if (!more || (voiceCursor_ && filter_ != u"phone"))
        voice = answerOf(client->voiceSummaries(token, more ? voiceCursor_ : std::nullopt));
    auto request = bothPages(std::move(phone), std::move(voice));
    auto apply = [this, more](LoadedPages& pages) {
        bool moved = false;
        if (pages.phone) {
            if (pages.phone->failed)
                phoneError_ = true;
            else
                moved = takePhonePage(*pages.phone->page, more);
        }
        if (pages.voice) {
            if (pages.voice->failed)
                voiceError_ = true;
            else
                moved = takeVoicePage(*pages.voice->page, more) || moved;
        }
        if (moved)
            rowsChanged();
    };
    // A load that was taken over leaves the loading flag to the one that took over.
    if (co_await read_.run(std::move(request), std::move(cancel), std::move(apply)) == StoreRead::Outcome::applied)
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
    if (loading())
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
