/*
 * Holds the state behind the share sheet and drives it from loading to sending. start reads the
 * session, creates the client and then loads the content and the chat list side by side; send
 * works only once both the content and the client exist. Each wait goes through guardedAwait with
 * closed_, and a result that tests false ends the coroutine before it touches the model again. The
 * first send freezes its turn in submission_, and later attempts send that same turn. Views learn
 * of changes through changed and chatsChanged.
 */
#include "TessaryShare/model/ShareModel.h"

#include "TessaryCore/base/GuardedAwait.h"

namespace tessary {

namespace {

using Kind = ShareError::Kind;

// A ShareError says why; anything else is a failed send.
QString sendFailure(const std::exception_ptr& failure)
{
    // An exception_ptr has to be rethrown before its type can be told.
    try {
        std::rethrow_exception(failure);
    } catch (const ShareError& error) {
        return error.text();
    } catch (...) {
        return ShareError::text(Kind::failed);
    }
}

QString contentFailure(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        // Unlike a failed send, a failed load shows the error's own sentence, as it may name what
        // is wrong with the file.
        return ShareContent::describe(error);
    } catch (...) {
        return ShareError::text(Kind::failed);
    }
}

} // namespace

ShareModel::ShareModel(Services services, std::optional<ShareContent> content, QObject* parent)
    : QObject(parent), services_(std::move(services)), content_(std::move(content))
{
}

ShareModel::~ShareModel()
{
    // The client aborts what is still out as it goes, and the answer comes back at once, while this
    // model is still being destroyed: it must find the sheet closed.
    closed_.cancel();
    client_.reset();
}

// Signals only when the value really differs. Both arguments must deduce the same T, which is why
// callers spell out std::optional<QString>.
template <typename T>
void ShareModel::set(T& field, T value)
{
    if (field == value)
        return;
    field = std::move(value);
    emit changed();
}

void ShareModel::setInstruction(const QString& instruction)
{
    set(instruction_, instruction);
}

void ShareModel::setDestination(const Destination& destination)
{
    set(destination_, destination);
}

QString ShareModel::message() const
{
    return ShareContent::message(instruction_, content_ ? content_->text : QString());
}

QCoro::Task<> ShareModel::start(std::vector<ShareAttachment> attachments, CancellationToken cancel)
{
    // One start per model: a second call does nothing, even if the first ended without a session.
    if (loaded_)
        co_return;
    loaded_ = true;
    std::optional<QuibbWidgetSession> session;
    if (services_.loadSession) {
        auto loading = services_.loadSession();
        auto read = co_await guardedAwait(this, std::move(loading), closed_);
        if (!read)
            co_return;
        // The read's own failure is not shown: the user can only sign in again.
        if (!read.failed())
            session = std::move(*read);
    }
    // A session naming another server, or a token unfit for a header, is no session of the application's.
    if (!session || !ShareClient::usable(*session, services_.origin)) {
        set(error_, std::optional<QString>(ShareError::text(Kind::signIn)));
        set(loadingChats_, false);
        co_return;
    }
    client_ = std::make_unique<ShareClient>(*session, services_.origin, services_.loadSession, services_.transport);
    emit changed();

    // The chat list loads beside the content; both end before the start does.
    auto chats = loadChats();
    // The chat request is already on its way here, as a QCoro task runs from its call up to its
    // first wait. The content's failure doesn't stop the list.
    auto loading = ShareContent::load(std::move(attachments), cancel);
    auto content = co_await guardedAwait(this, std::move(loading), closed_);
    if (content.failed())
        set(error_, std::optional<QString>(contentFailure(content.failure())));
    else if (content)
        set(content_, std::optional<ShareContent>(std::move(*content)));
    co_await std::move(chats);
}

QCoro::Task<> ShareModel::loadChats()
{
    if (!client_)
        co_return;
    set(loadingChats_, true);
    set(chatError_, false);
    auto loading = client_->chats();
    auto loaded = co_await guardedAwait(this, std::move(loading), closed_);
    if (!loaded)
        co_return;
    // Emptied on failure too, so an old list doesn't stay beside chatError_.
    chats_.clear();
    if (!loaded.failed())
        for (ConversationChat& chat : *loaded)
            if (!chat.is_main)
                chats_.push_back(std::move(chat));
    emit chatsChanged();
    set(chatError_, loaded.failed());
    set(loadingChats_, false);
    // chats_ is filled without set(), so the change is announced by hand.
    emit changed();
}

bool ShareModel::canSend() const
{
    if (!content_ || !client_ || busy_)
        return false;
    // Once frozen, the turn no longer depends on the instruction or the destination, so neither is
    // tested again.
    if (submission_)
        return true;
    // The limit covers the whole message: a shared text of 3,990 units leaves 8 for the
    // instruction, as the blank line takes 2. A new chat is ruled out once creating one has ended
    // in doubt.
    return message().size() <= ShareContent::longestText
           && (destination_.kind != Destination::Kind::newChat || !newChatUnconfirmed_);
}

QCoro::Task<bool> ShareModel::send()
{
    if (!canSend())
        co_return false;
    set(busy_, true);
    set(error_, std::optional<QString>());
    const auto fail = [this](const std::exception_ptr& failure) {
        set(error_, std::optional<QString>(sendFailure(failure)));
        set(busy_, false);
    };
    // Checked on its own first, so a changed account is reported as such and not as an unconfirmed
    // new chat.
    auto checking = client_->checkAccount();
    auto checked = co_await guardedAwait(this, std::move(checking), closed_);
    if (!checked)
        co_return false;
    if (checked.failed()) {
        fail(checked.failure());
        co_return false;
    }
    // Skipped on a retry, which therefore neither creates another chat nor takes a new turn id.
    if (!submission_) {
        if (destination_.kind == Destination::Kind::newChat) {
            auto creating = client_->createChat();
            auto created = co_await guardedAwait(this, std::move(creating), closed_);
            if (!created)
                co_return false;
            if (created.failed()) {
                // The backend may have made it all the same: the reloaded list offers it.
                set(newChatUnconfirmed_, true);
                set(error_, std::optional<QString>(ShareError::text(Kind::newChatUnconfirmed)));
                auto reloading = loadChats();
                auto reloaded = co_await guardedAwait(this, std::move(reloading), closed_);
                // The reload's own failure doesn't matter here; busy_ must drop either way,
                // provided the model still exists.
                if (reloaded.ownerAlive())
                    set(busy_, false);
                co_return false;
            }
            set(destination_, Destination::existing(created->id, created->title));
        }
        // By now a new chat has become an existing destination, so nullopt is left for the main
        // chat. Text and files are copied, and later edits don't reach them.
        submission_ = ShareSubmission{QUuid::createUuid(), message(), content_->files,
                                      destination_.kind == Destination::Kind::existing ? std::optional(destination_.id)
                                                                                       : std::nullopt};
        emit changed();
    }
    auto submitting = client_->submitTurn(*submission_);
    auto submitted = co_await guardedAwait(this, std::move(submitting), closed_);
    if (!submitted)
        co_return false;
    // submission_ is kept, so canSend allows another attempt as soon as busy_ is cleared.
    if (submitted.failed()) {
        fail(submitted.failure());
        co_return false;
    }
    set(busy_, false);
    co_return true;
}

} // namespace tessary
