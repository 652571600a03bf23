/*
 * Holds one conversation as a deque of messages, with the set of their ids beside it to catch
 * duplicates. refreshTask() runs load() for the newest page and then markRead(), while loadOlder()
 * uses the same load() with the stored cursor to extend the list at the front. Loading and marking
 * both go through read_, which supplies the busy flag and the error text. messages_ and ids_ must
 * change together, or a later page is merged wrongly.
 */
#include "TessaryCore/messaging/SmsThreadStore.h"

#include "TessaryCore/base/CursorPaging.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/net/SMSClient.h"

namespace tessary {

SmsThreadStore::SmsThreadStore(SMSClient& client, QString peer, TokenSource tokens, std::function<void()> onRead,
                               QObject* parent)
    : RowsNotifier(parent), client_(client), peer_(std::move(peer)), tokens_(std::move(tokens)),
      onRead_(std::move(onRead))
{
    // Remembers whose messages are held, so tokenChanged() can tell a real change from a repeated
    // notice.
    token_ = tokens_();
    read_.account(tokens_).onFailure(QString::fromLatin1(failureText));
}

SmsThreadStore::~SmsThreadStore() = default;

QString SmsThreadStore::taskKey() const
{
    // Token "t1" and peer "p7" give "t1|p7|" plus the phase's key. Without a token the first part
    // is empty.
    return tokens_().value_or(QString()) + u'|' + peer_ + u'|' + phase_.key();
}

void SmsThreadStore::setPhase(ScenePhase phase)
{
    if (phase_.set(phase))
        emit changed();
}

void SmsThreadStore::tokenChanged()
{
    const std::optional<QString> now = tokens_();
    if (now == token_)
        return;
    token_ = now;
    // resetThread() leaves readKey_ alone. Without this line, going from one token to another and
    // back could make hasRead() true for messages that are gone.
    readKey_.reset();
    resetThread();
}

void SmsThreadStore::resetThread()
{
    messages_.clear();
    ids_.clear();
    cursor_.reset();
    read_.reset();
    readFailed_ = false;
    // Makes the next newest page emit scrollToLatest() again, and holds loadOlder() back until
    // that page has arrived.
    initialScroll_ = false;
    emit rowsChanged({{RowChange::Kind::reset, 0, 0}});
    emit changed();
}

QCoro::Task<> SmsThreadStore::refreshTask(CancellationToken cancel)
{
    // Taken before the first await, because token and phase can change during the reads; the
    // result must be credited to the key the task began with.
    const QString key = taskKey();
    // Outside the active phase nothing is fetched, but the key counts as read, so the page doesn't
    // ask for it again.
    if (!phase_.active()) {
        readKey_ = key;
        co_return;
    }
    auto loading = load(false, cancel);
    const auto loaded = co_await guardedAwait(this, std::move(loading), cancel);
    // An empty result ends the task here, before markRead() or a member is touched.
    if (!loaded)
        co_return;
    auto marking = markRead(cancel);
    const auto marked = co_await guardedAwait(this, std::move(marking), std::move(cancel));
    if (marked)
        readKey_ = key;
}

QCoro::Task<> SmsThreadStore::load(bool more, CancellationToken cancel)
{
    const std::optional<QString> token = tokens_();
    if (!token || cancel.isCancelled())
        co_return;
    // An older page needs a cursor and waits its turn behind a running read. A newest page has
    // neither condition and may overtake one.
    if (more && (read_.busy() || !cursor_))
        co_return;
    // Copied because cursor_ can change before the answer comes; the cursor check below needs the
    // one really sent.
    const std::optional<QString> sent = more ? cursor_ : std::nullopt;
    // Only the newest load for the same account takes its page.
    auto pending = client_.smsMessages(peer_, sent, *token);
    bool firstScroll = false;
    co_await read_.run(std::move(pending), std::move(cancel), [&](NativeSMSMessagePage& page) {
        const size_t before = messages_.size();
        if (!more) {
            messages_.clear();
            ids_.clear();
            for (AssistantSMSMessage& message : page.messages)
                if (!ids_.contains(message.message_id)) {
                    // The id goes into the set before the message is moved, since the move may
                    // empty message_id.
                    ids_.insert(message.message_id);
                    messages_.push_back(std::move(message));
                }
            emit rowsChanged({{RowChange::Kind::reset, 0, qsizetype(messages_.size())}});
        } else {
            // The page goes in front; a message it repeats moves to the page's place.
            QSet<QString> fresh;
            std::vector<AssistantSMSMessage> kept;
            kept.reserve(page.messages.size());
            bool repeats = false;
            for (AssistantSMSMessage& message : page.messages) {
                if (fresh.contains(message.message_id))
                    continue;
                fresh.insert(message.message_id);
                repeats = repeats || ids_.contains(message.message_id);
                kept.push_back(std::move(message));
            }
            // With C, D held and a page of A, B, C, the old C is erased and the result is A, B, C,
            // D. A row has then moved as well as arrived, which a single insert can't describe, so
            // a reset is sent instead.
            if (repeats)
                std::erase_if(messages_, [&](const AssistantSMSMessage& m) { return fresh.contains(m.message_id); });
            ids_.unite(fresh);
            // Moving the elements out leaves the size of kept unchanged, so it still gives the
            // right count for the signal below.
            messages_.insert(messages_.begin(), std::make_move_iterator(kept.begin()),
                             std::make_move_iterator(kept.end()));
            if (repeats)
                emit rowsChanged({{RowChange::Kind::reset, 0, qsizetype(messages_.size())}});
            else if (!kept.empty())
                emit rowsChanged({{RowChange::Kind::inserted, 0, qsizetype(kept.size())}});
        }
        // A newest page replaced the list and counts from 0, an older one from the rows held
        // before it. With 50 held and 20 new ones, the call gets 50 and 70.
        cursor_ = nextPageToken(page.next_cursor, more ? qsizetype(before) : 0, qsizetype(messages_.size()),
                                sent ? QSet<QString>{*sent} : QSet<QString>());
        firstScroll = !more && !initialScroll_;
        if (!more)
            initialScroll_ = true;
    });
    // Sent after the run, when rows, cursor and initialScroll_ are already up to date for the
    // slots.
    if (firstScroll)
        emit scrollToLatest();
}

QCoro::Task<std::optional<QString>> SmsThreadStore::loadOlder()
{
    if (!initialScroll_)
        co_return std::nullopt;
    // Copied before the load, as another message may be at the front afterwards. It is returned
    // even when the load adds nothing, and is empty for an empty list.
    std::optional<QString> first;
    if (!messages_.empty())
        first = messages_.front().message_id;
    auto loading = load(true);
    co_await std::move(loading);
    co_return first;
}

QCoro::Task<> SmsThreadStore::markRead(CancellationToken cancel)
{
    const std::optional<QString> token = tokens_();
    if (!token)
        co_return;
    auto pending = client_.markRead(peer_, *token);
    // A failed mark-read is kept in readFailed_, apart from the load's error text; the handler
    // supplies no text of its own. The next success clears the flag.
    const auto marked = co_await read_.act(
        std::move(pending), std::move(cancel), [this] { readFailed_ = false; },
        [this](const std::exception_ptr&) {
            readFailed_ = true;
            return std::optional<QString>();
        });
    // The callback runs just for an applied answer, so a failed or dropped one doesn't report the
    // conversation as read.
    if (marked == StoreRead::Outcome::applied && onRead_)
        onRead_();
}

QuibbHandoff SmsThreadStore::askAboutThread() const
{
    QuibbHandoff handoff;
    // The question stays empty and the conversation goes along as a source, attached to the draft.
    handoff.question = QString();
    handoff.title = QStringLiteral("SMS: ") + peer_;
    QuibbSourceReference source;
    source.source = QuibbSourceReference::Source::sms;
    source.peer = peer_;
    handoff.source = std::move(source);
    handoff.behavior = QuibbHandoff::Behavior::attachToDraft;
    return handoff;
}

std::vector<SmsThreadStore::Attachment> SmsThreadStore::attachments(const AssistantSMSMessage& message)
{
    std::vector<Attachment> out;
    // The number comes from the position in media_urls, not from the links kept: if the second of
    // three entries is refused, the results are numbered 1 and 3.
    for (size_t i = 0; i < message.media_urls.size(); ++i)
        if (auto url = AssistantSMSMessage::attachmentURL(message.media_urls[i]))
            out.push_back({int(i) + 1, std::move(*url)});
    return out;
}

} // namespace tessary
