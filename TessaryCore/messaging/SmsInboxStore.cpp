/*
 * Keeps an SMS inbox for one account: the paged, searchable list of conversations, the names found
 * for its peers and the assistant's own number. Changes of phase, query, token or retry counter do
 * not fetch the list themselves; they move loadKey(), and read() then fetches whatever no longer
 * answers it. Number, list and names are fetched by separate tasks that share read_, each with its
 * own key for what was last asked or answered. A list page that is applied leads on to a new
 * look-up of names when the peers have changed.
 */
#include "TessaryCore/messaging/SmsInboxStore.h"

#include "TessaryCore/base/Clock.h"
#include "TessaryCore/base/CursorPaging.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/net/AssistantNumberClient.h"
#include "TessaryCore/net/ContactIdentityClient.h"
#include "TessaryCore/net/SMSClient.h"

#include <QTextBoundaryFinder>

namespace tessary {

SmsInboxStore::SmsInboxStore(Services services, QObject* parent) : RowsNotifier(parent), services_(std::move(services))
{
    // Kept so that tokenChanged() can tell a real change of account from a repeated notice.
    token_ = services_.tokens();
    // This text is for the list; the number and name look-ups have failure handlers of their own
    // that return no message.
    read_.account(services_.tokens).onFailure(QString::fromLatin1(failureText));
}

SmsInboxStore::~SmsInboxStore() = default;

QString SmsInboxStore::numberKey() const
{
    // Query and retry counter are left out, so typing or trying again does not ask for the number
    // again.
    return services_.tokens().value_or(QString()) + u'|' + phase_.key();
}

QString SmsInboxStore::loadKey() const
{
    // With token t, query ann and revision 2 the key is t|ann|2| followed by the phase's key.
    return services_.tokens().value_or(QString()) + u'|' + query_ + u'|' + QString::number(revision_) + u'|'
           + phase_.key();
}

QString SmsInboxStore::identityKey() const
{
    // Peers go in list order, so a reordered list counts as a change too. Token t with peers a and
    // b gives ta|b; an empty list gives the token alone.
    QString key = services_.tokens().value_or(QString());
    for (size_t i = 0; i < threads_.size(); ++i) {
        if (i)
            key += u'|';
        key += threads_[i].peer;
    }
    return key;
}

bool SmsInboxStore::hasRead(const QString& key) const
{
    // Both parts must match: a list that answers the key does not count while its number is still
    // to be read.
    return lastLoadKey_ == key && numberReadKey_ == numberKey();
}

void SmsInboxStore::read(CancellationToken cancel)
{
    followsPeers_ = true;
    // A number still on its way was asked under a token the page has just cancelled: asked again.
    if (numberReadKey_ != numberKey())
        readNumber(cancel);
    // The token is moved here, so the number's read above had to take a copy.
    reloadIfNeeded(std::move(cancel));
    // Covers a list that already answers its key and is not loaded again; after a fresh page
    // loadThreads() makes this call itself.
    followPeers();
}

QCoro::Task<> SmsInboxStore::readNumber(CancellationToken cancel)
{
    // Taken before the wait and compared after it, so a read that outlived a change of token or
    // phase does not mark the new key as read.
    const QString key = numberKey();
    if (!phase_.active()) {
        // Outside the active phase the key is marked as read without a request. The phase is part
        // of the key, so becoming active calls for a real read.
        numberReadKey_ = key;
        co_return;
    }
    auto loading = loadNumber(cancel);
    const auto loaded = co_await guardedAwait(this, std::move(loading), std::move(cancel));
    if (loaded && numberKey() == key)
        numberReadKey_ = key;
}

void SmsInboxStore::followPeers()
{
    // The test comes first so that the key does not move, and no names are asked for, before the
    // first read().
    if (followsPeers_ && identityTask_.moveTo(identityKey()))
        resolveIdentities(identityTask_.token());
}

void SmsInboxStore::setPhase(ScenePhase phase)
{
    if (phase_.set(phase))
        emit changed();
}

void SmsInboxStore::clearList()
{
    threads_.clear();
    // peers_ mirrors the rows, so the two are cleared together; a peer left behind would make
    // loadThreads() drop its row as a duplicate.
    peers_.clear();
    cursor_.reset();
    emit rowsChanged({{RowChange::Kind::reset, 0, 0}});
}

void SmsInboxStore::setQuery(const QString& query)
{
    if (query_ == query)
        return;
    // Changed first, so that an answer still on its way for the old query fails the comparison in
    // loadThreads().
    query_ = query;
    clearList();
    emit changed();
    followPeers();
}

void SmsInboxStore::tokenChanged()
{
    const std::optional<QString> now = services_.tokens();
    if (now == token_)
        return;
    token_ = now;
    // Forgotten so that the next read() asks for the new account's number.
    numberReadKey_.reset();
    resetForAccount();
    followPeers();
}

void SmsInboxStore::retryLoad()
{
    // Nothing is loaded here: lastLoadKey_ no longer equals loadKey(), so the next read() fetches
    // the list again.
    ++revision_;
    emit changed();
}

void SmsInboxStore::resetForAccount()
{
    // The two signals at the end wait until rows, names, query and number are empty, so a listener
    // then finds nothing of the last account.
    threads_.clear();
    peers_.clear();
    identities_.clear();
    cursor_.reset();
    read_.reset();
    query_.clear();
    number_.reset();
    copiedNumber_ = false;
    numberUnavailable_ = false;
    numberLoaded_ = false;
    emit rowsChanged({{RowChange::Kind::reset, 0, 0}});
    emit changed();
}

QCoro::Task<> SmsInboxStore::loadThreads(bool more, CancellationToken cancel)
{
    const std::optional<QString> token = services_.tokens();
    if (!token || cancel.isCancelled())
        co_return;
    // A further page needs a cursor and an idle read_. A first page goes ahead even while busy and
    // replaces the older request.
    if (more && (read_.busy() || !cursor_))
        co_return;
    // Query and cursor are copied because both members can change during the wait.
    const QString query = query_;
    const std::optional<QString> sent = more ? cursor_ : std::nullopt;
    // Only the newest load for the same account takes its page, and a search only while it is still
    // the one typed.
    auto pending = services_.sms->smsThreads(query, sent, *token);
    const auto outcome = co_await read_.run(std::move(pending), std::move(cancel), [&](NativeSMSThreadPage& page) {
        if (query_ != query)
            return;
        const qsizetype before = more ? qsizetype(threads_.size()) : 0;
        // Old rows are dropped only once the answer is here, so they stay on show during a reload
        // and survive one that fails.
        if (!more) {
            threads_.clear();
            peers_.clear();
        }
        const size_t first = threads_.size();
        threads_.reserve(threads_.size() + page.threads.size());
        for (NativeSMSThread& thread : page.threads) {
            if (peers_.contains(thread.peer))
                continue;
            // Done before the move below, which can leave thread.peer empty.
            peers_.insert(thread.peer);
            threads_.push_back(std::move(thread));
        }
        // The counts differ by the rows that were kept, not by the size of the page: 20 rows and a
        // page of 10 with 3 known peers give 20 and 27.
        cursor_ = nextPageToken(page.next_cursor, before, qsizetype(threads_.size()),
                                sent ? QSet<QString>{*sent} : QSet<QString>());
        // In that example the rows inserted are 7 from index 20. A further page of nothing but
        // known peers sends no row signal.
        if (!more)
            emit rowsChanged({{RowChange::Kind::reset, 0, qsizetype(threads_.size())}});
        else if (threads_.size() > first)
            emit rowsChanged({{RowChange::Kind::inserted, qsizetype(first), qsizetype(threads_.size() - first)}});
    });
    if (outcome == StoreRead::Outcome::applied)
        followPeers();
}

QCoro::Task<> SmsInboxStore::reloadIfNeeded(CancellationToken cancel)
{
    const QString key = loadKey();
    if (!phase_.active()) {
        // As with the number, an inactive phase marks the key as answered without a request.
        lastLoadKey_ = key;
        emit changed();
        co_return;
    }
    if (lastLoadKey_ == key)
        co_return;
    if (!query_.isEmpty()) {
        // Only a search waits. When ann is typed within 250 ms, each letter moves the key and
        // cancels the wait before it, so one request goes out for the whole word.
        auto waiting = services_.clock->sleep(searchPause, cancel);
        const auto paused = co_await guardedAwait(this, std::move(waiting), cancel);
        if (!paused)
            co_return;
    }
    auto loading = loadThreads(false, cancel);
    const auto loaded = co_await guardedAwait(this, std::move(loading), std::move(cancel));
    // Cancelled or without an owner, the load leaves the key unmarked, so the next read() tries
    // again.
    if (!loaded)
        co_return;
    // The key from the start is stored, not the current one, so a query typed meanwhile still
    // counts as unread. A load that ended in an error is marked too; the same key is not fetched
    // again until something such as retryLoad() moves it.
    lastLoadKey_ = key;
    emit changed();
}

QCoro::Task<> SmsInboxStore::loadNumber(CancellationToken cancel)
{
    const std::optional<QString> token = services_.tokens();
    if (!token)
        co_return;
    // A failed number shows as unavailable only while none is known; the list's error stays its own.
    auto pending = services_.numbers->assistantNumber(*token);
    co_await read_.act(
        std::move(pending), std::move(cancel),
        [this](AssistantNumber& answer) {
            // The copied mark belongs to one number and ends when another arrives.
            if (answer.number != number_)
                copiedNumber_ = false;
            number_ = answer.number;
            numberUnavailable_ = false;
            numberLoaded_ = true;
        },
        [this](const std::exception_ptr&) -> std::optional<QString> {
            // A number already known stays on show after a failure, and is then not reported as
            // unavailable.
            numberUnavailable_ = !number_;
            // Set on failure too, since outcome() and showsEmptyCard() wait for it.
            numberLoaded_ = true;
            return std::nullopt;
        });
}

QCoro::Task<> SmsInboxStore::resolveIdentities(CancellationToken cancel)
{
    const std::optional<QString> token = services_.tokens();
    if (!token)
        co_return;
    std::vector<NativeContactIdentityQuery> queries;
    queries.reserve(threads_.size());
    for (const NativeSMSThread& thread : threads_)
        queries.push_back({ContactIdentityKind::phone, thread.peer});
    auto pending = services_.identities->contactIdentities(std::move(queries), *token, cancel);
    // A look-up that fails leaves the numbers as they are.
    co_await read_.act(
        std::move(pending), std::move(cancel),
        [this](std::vector<NativeContactIdentityResult>& found) {
            // The whole set is replaced, so names of peers no longer listed go with it.
            identities_ = std::move(found);
            // The names of the rows change, not the rows.
            if (!threads_.empty())
                emit rowsChanged({{RowChange::Kind::changed, 0, qsizetype(threads_.size())}});
        },
        [](const std::exception_ptr&) { return std::optional<QString>(); });
}

QCoro::Task<> SmsInboxStore::refresh()
{
    auto loading = loadThreads(false);
    const auto loaded = co_await guardedAwait(this, std::move(loading));
    // Only the owner's life is tested, so a list that failed to load does not keep the number from
    // being refreshed.
    if (!loaded.ownerAlive())
        co_return;
    // The number follows the list, and neither request looks at or marks the keys that read()
    // uses.
    auto number = loadNumber();
    co_await std::move(number);
}

void SmsInboxStore::numberCopied()
{
    if (copiedNumber_)
        return;
    copiedNumber_ = true;
    emit changed();
}

void SmsInboxStore::markThreadRead(const QString& peer)
{
    for (size_t i = 0; i < threads_.size(); ++i)
        if (threads_[i].peer == peer) {
            // A thread already read sends no signal.
            if (threads_[i].unread) {
                threads_[i].unread = false;
                emit rowsChanged({{RowChange::Kind::changed, qsizetype(i), 1}});
                emit changed();
            }
            // There is one row per peer, so the search can end at the first match.
            return;
        }
}

std::optional<QString> SmsInboxStore::matchedName(const QString& peer) const
{
    for (const NativeContactIdentityResult& result : identities_)
        if (result.value == peer)
            return result.matchedName();
    return std::nullopt;
}

QString SmsInboxStore::contactInitials(const QString& name)
{
    QString out;
    int taken = 0;
    for (const QString& word : name.split(u' ', Qt::SkipEmptyParts)) {
        // The count is compared before it rises, so two words pass and the third ends the loop:
        // Ada King Lee gives AK.
        if (taken++ == 2)
            break;
        // Whole graphemes are taken, so a letter with a combining accent or an emoji built from
        // several code points is not cut apart.
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
        const qsizetype end = graphemes.toNextBoundary();
        // Without a boundary the whole word is used. Letter case is left as it is.
        out += word.left(end > 0 ? end : word.size());
    }
    return out;
}

std::optional<MiniAppLoadVisit::Outcome> SmsInboxStore::outcome() const
{
    using Outcome = MiniAppLoadVisit::Outcome;
    // No outcome until the list is idle and the number has been answered or has failed.
    if (read_.busy() || !numberLoaded_)
        return std::nullopt;
    if (read_.error())
        return Outcome::error;
    if (!lastLoadKey_)
        return std::nullopt;
    // Tested before the rows, so a failed number makes the visit partial whether or not there are
    // conversations.
    if (numberUnavailable_)
        return Outcome::partial;
    return threads_.empty() ? Outcome::empty : Outcome::ready;
}

QString SmsInboxStore::emptyTitle() const
{
    // The cases here and in emptyMessage() must keep the same order, or the title and the text of
    // the card could disagree.
    if (query_.isEmpty() && !number_ && !numberUnavailable_)
        return QStringLiteral("A number for your assistant");
    if (!query_.isEmpty())
        return QStringLiteral("No matching conversations");
    return QStringLiteral("No messages yet");
}

QString SmsInboxStore::emptyMessage(const QString& assistantName) const
{
    if (query_.isEmpty() && !number_ && !numberUnavailable_)
        return QStringLiteral("Get ") + assistantName + QStringLiteral(" a number for texts and calls.");
    if (!query_.isEmpty())
        return QStringLiteral("Try a phone number or another search.");
    // With no query and no number, this is reached only when the number could not be loaded; the
    // first test took the other case.
    if (!number_)
        return QStringLiteral("Get a number to start texting.");
    return QStringLiteral("Ask ") + assistantName + QStringLiteral(" to send your first text.");
}

bool SmsInboxStore::showsEmptyCard() const
{
    // lastLoadKey_ keeps the card away until a first list read has ended.
    return !read_.busy() && numberLoaded_ && lastLoadKey_ && threads_.empty() && !read_.error();
}

QString SmsInboxStore::timeLabel(const QDateTime& date, const QDateTime& now, const DeviceCalendar& device)
{
    // Both times are turned into device dates first, so the calendar day decides and not the hours
    // between: 23:30 seen at 00:10 is already Yesterday.
    const QDate day = date.toTimeZone(device.zone).date();
    const QDate today = now.toTimeZone(device.zone).date();
    if (day == today)
        return formatShortTime(date, device.zone, device.locale);
    if (day == today.addDays(-1))
        return QStringLiteral("Yesterday");
    // Any other day lands here, a future one included.
    return formatDateTemplate(date, u"MMMd", device.zone, device.locale);
}

QuibbHandoff SmsInboxStore::sendTextHandoff()
{
    return {.question = QStringLiteral("Help me send a text."), .title = QStringLiteral("Send a text")};
}

} // namespace tessary
