/*
 * Holds the text thread with one peer: a refresh replaces the list, older pages go in front, and
 * the thread is then marked as read. runKeyed() builds a key from token, peer and phase and starts
 * refreshTask() when it changes. messages_ and ids_ change together and hold a message id once;
 * cursor_ is empty when there is no older page to ask for. Starting a load makes an earlier one
 * outdated, so answers cannot be mixed.
 */
#include "TessaryCore/messaging/NativeSMSThreadModel.h"

#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/net/SMSClient.h"

namespace tessary {

NativeSMSThreadModel::NativeSMSThreadModel(SMSClient& client, QString peer, TokenSource tokens,
                                           std::function<void()> onRead, QObject* parent)
    : ChangeNotifier(parent), client_(client), peer_(std::move(peer)), tokens_(std::move(tokens)),
      onRead_(std::move(onRead))
{
    // Remembered so that tokenChanged() can ignore a notice that brings the same token, which
    // would otherwise empty the thread.
    token_ = tokens_();
}

NativeSMSThreadModel::~NativeSMSThreadModel()
{
    stop();
}

QString NativeSMSThreadModel::taskKey() const
{
    // The phase is part of the key, so coming back to the active phase refreshes the thread even
    // with the same token.
    return tokens_().value_or(QString()) + u'|' + peer_ + u'|' + scenePhaseName(phase_);
}

void NativeSMSThreadModel::start()
{
    started_ = true;
    runKeyed();
}

void NativeSMSThreadModel::stop()
{
    started_ = false;
    task_.stop();
}

void NativeSMSThreadModel::runKeyed()
{
    if (started_ && task_.moveTo(taskKey()))
        refreshTask(task_.token());
}

void NativeSMSThreadModel::setPhase(ScenePhase phase)
{
    if (phase_ == phase)
        return;
    phase_ = phase;
    emit changed();
    runKeyed();
}

void NativeSMSThreadModel::tokenChanged()
{
    const std::optional<QString> now = tokens_();
    if (now == token_)
        return;
    token_ = now;
    // The old account's messages go before the new load starts, so they are not shown while it
    // runs.
    resetThread();
    runKeyed();
}

void NativeSMSThreadModel::resetThread()
{
    messages_.clear();
    ids_.clear();
    cursor_.reset();
    error_.reset();
    readFailed_ = false;
    initialScroll_ = false;
    emit messagesReset();
    emit changed();
}

QCoro::Task<> NativeSMSThreadModel::refreshTask(CancellationToken cancel)
{
    // The key has moved all the same, so the next change to active is seen as new.
    if (phase_ != ScenePhase::active)
        co_return;
    const GenerationGuard alive(this, {});
    auto loading = load(false, cancel);
    co_await std::move(loading);
    if (!alive.ownerAlive())
        co_return;
    auto marking = markRead(cancel);
    co_await std::move(marking);
}

QCoro::Task<> NativeSMSThreadModel::load(bool more, CancellationToken cancel)
{
    const std::optional<QString> token = tokens_();
    if (!token || cancel.isCancelled())
        co_return;
    // An older page waits for no other load and needs a cursor; a refresh is let through and
    // overrules the load in flight.
    if (more && (loading_ || !cursor_))
        co_return;
    loads_.advance();
    const std::optional<QString> sent = more ? cursor_ : std::nullopt;
    loading_ = true;
    error_.reset();
    emit changed();
    auto guard = GenerationGuard(this, {&loads_}).account(tokens_).cancelledBy(cancel);
    auto request = client_.smsMessages(peer_, sent, *token);
    auto page = co_await guardedAwait(std::move(guard), std::move(request));
    // An overtaken load leaves loading_ to the one that replaced it.
    if (page.owns())
        loading_ = false;
    if (page.failed())
        error_ = QString::fromLatin1(failureText);
    if (!page || page.failed()) {
        if (page.ownerAlive())
            emit changed();
        co_return;
    }
    const size_t before = messages_.size();
    const bool pageEmpty = page->messages.empty();
    if (!more) {
        messages_.clear();
        ids_.clear();
        for (AssistantSMSMessage& message : page->messages)
            if (!ids_.contains(message.message_id)) {
                // The id is recorded before the message is moved from. When a page holds an id
                // twice, the first one stays.
                ids_.insert(message.message_id);
                messages_.push_back(std::move(message));
            }
        emit messagesReset();
    } else {
        // The page goes in front; a message it repeats moves to the page's place.
        QSet<QString> fresh;
        std::vector<AssistantSMSMessage> kept;
        kept.reserve(page->messages.size());
        bool repeats = false;
        for (AssistantSMSMessage& message : page->messages) {
            if (fresh.contains(message.message_id))
                continue;
            fresh.insert(message.message_id);
            repeats = repeats || ids_.contains(message.message_id);
            kept.push_back(std::move(message));
        }
        // With C, D held and a page of A, B, C, the old C is erased and the list becomes A, B, C,
        // D.
        if (repeats)
            std::erase_if(messages_, [&](const AssistantSMSMessage& m) { return fresh.contains(m.message_id); });
        ids_.unite(fresh);
        messages_.insert(messages_.begin(), std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()));
        // A removal from the middle cannot be told as a prepend, so the list is reset. A page of
        // A, B before C, D repeats nothing and reports 2 prepended.
        if (repeats)
            emit messagesReset();
        else if (!kept.empty())
            emit messagesPrepended(int(kept.size()));
    }
    // Paging ends when a page is empty, adds nothing, names no next cursor or names the one just
    // sent. Without these tests loadOlder() could ask for the same page over and over. A page of
    // just C, D on top of C, D leaves the size at 2 and so ends it.
    if (pageEmpty || (more && messages_.size() == before) || !page->next_cursor || page->next_cursor == sent)
        cursor_.reset();
    else
        cursor_ = page->next_cursor;
    // Only the first refresh since creation or resetThread() scrolls; later ones leave the
    // reader's position alone.
    const bool firstScroll = !more && !initialScroll_;
    if (!more)
        initialScroll_ = true;
    emit changed();
    if (firstScroll)
        emit scrollToLatest();
}

QCoro::Task<std::optional<QString>> NativeSMSThreadModel::loadOlder()
{
    // Older pages wait until a first refresh has been applied.
    if (!initialScroll_)
        co_return std::nullopt;
    std::optional<QString> first;
    // Taken before the load, because afterwards the front is a different message; the caller gets
    // the id that was on top. No member is read after the wait, when the model may be gone.
    if (!messages_.empty())
        first = messages_.front().message_id;
    auto loading = load(true);
    co_await std::move(loading);
    co_return first;
}

QCoro::Task<> NativeSMSThreadModel::markRead(CancellationToken cancel)
{
    const std::optional<QString> token = tokens_();
    if (!token)
        co_return;
    auto guard = GenerationGuard(this, {}).account(tokens_).cancelledBy(cancel);
    auto request = client_.markRead(peer_, *token);
    auto marked = co_await guardedAwait(std::move(guard), std::move(request));
    if (!marked)
        co_return;
    const bool ok = !marked.failed();
    // A failed mark is kept apart from error_, and the next successful one clears it.
    readFailed_ = !ok;
    emit changed();
    // Told only after the backend accepted the mark, and last, when the model's own state is
    // settled.
    if (ok && onRead_)
        onRead_();
}

QuibbHandoff NativeSMSThreadModel::askAboutThread() const
{
    // The handoff carries the peer as its source and no message text.
    QuibbHandoff handoff;
    handoff.question = QString();
    handoff.title = QStringLiteral("SMS: ") + peer_;
    QuibbSourceReference source;
    source.source = QuibbSourceReference::Source::sms;
    source.peer = peer_;
    handoff.source = std::move(source);
    handoff.behavior = QuibbHandoff::Behavior::attachToDraft;
    return handoff;
}

std::vector<NativeSMSThreadModel::Attachment> NativeSMSThreadModel::attachments(const AssistantSMSMessage& message)
{
    std::vector<Attachment> out;
    // Numbers follow the place in media_urls, so an entry without a usable URL leaves a gap: if
    // the second of three has none, the result is numbered 1 and 3.
    for (size_t i = 0; i < message.media_urls.size(); ++i)
        if (auto url = AssistantSMSMessage::attachmentURL(message.media_urls[i]))
            out.push_back({int(i) + 1, std::move(*url)});
    return out;
}

} // namespace tessary
