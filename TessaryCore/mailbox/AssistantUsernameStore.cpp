/*
 * Loads, edits and saves the assistant's username, leaving the account check and the error text to
 * read_. load() and save() each build the client's request and hand it over with a lambda that
 * stores the answer in draft_ and identity_ together. busy_ covers a save and the onSaved_ work
 * after it.
 */
#include "TessaryCore/mailbox/AssistantUsernameStore.h"

#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/TextCount.h"

namespace tessary {

AssistantUsernameStore::AssistantUsernameStore(AssistantEmailClient& client, TokenSource tokens, Saved onSaved,
                                               QObject* parent)
    : ChangeNotifier(parent), client_(client), tokens_(std::move(tokens)), onSaved_(std::move(onSaved))
{
    read_.account(tokens_).onFailure(QString::fromUtf8(loadFailedText));
}

bool AssistantUsernameStore::isDirty() const
{
    // With nothing loaded, or with a locked username, the result is false whatever the draft
    // holds.
    return identity_ && !identity_->locked && draft_ != identity_->username.value_or(QString());
}

bool AssistantUsernameStore::saveEnabled() const
{
    if (busy_)
        return false;
    if (identity_ && identity_->username && draft_ == *identity_->username)
        return false;
    const qsizetype characters = graphemeCount(draft_);
    return characters >= 3 && characters <= 30;
}

QString AssistantUsernameStore::permanentText() const
{
    if (!identity_)
        return {};
    if (identity_->username)
        return u'@' + *identity_->username;
    return identity_->email.value_or(QStringLiteral("Email activated"));
}

void AssistantUsernameStore::setDraft(const QString& draft)
{
    assign(draft_, draft);
}

QCoro::Task<> AssistantUsernameStore::load(CancellationToken cancel)
{
    // The draft is left alone here and replaced when the answer is applied; without an identity it
    // does not count as dirty meanwhile.
    identity_.reset();
    read_.setError(std::nullopt);
    emit changed();
    const std::optional<QString> token = tokens_();
    if (!token)
        co_return;
    auto asked = client_.assistantUsername(*token);
    co_await read_.run(std::move(asked), std::move(cancel), [this](AssistantUsername& loaded) {
        draft_ = loaded.username.value_or(QString());
        identity_ = std::move(loaded);
    });
}

QCoro::Task<> AssistantUsernameStore::save()
{
    if (busy_)
        co_return;
    const std::optional<QString> token = tokens_();
    if (!token)
        co_return;
    busy_ = true;
    read_.setError(std::nullopt);
    emit changed();
    // Busy ends whatever became of the save; only the same account takes its answer.
    auto saving = client_.saveAssistantUsername(draft_, *token);
    // A failure becomes saveFailedText, which offersRetry() does not match, and leaves draft_ as
    // typed.
    auto change = read_.act(
        std::move(saving), {},
        [this](AssistantUsername& saved) {
            draft_ = saved.username.value_or(QString());
            identity_ = std::move(saved);
        },
        [](const std::exception_ptr&) { return std::optional<QString>(QString::fromUtf8(saveFailedText)); });
    auto answer = co_await guardedAwait(this, std::move(change));
    // The store may be gone after either wait, and then busy_ must not be touched.
    if (!answer.ownerAlive())
        co_return;
    // A save that was not applied skips onSaved_ but still reaches the end, where busy_ is
    // cleared.
    if (*answer == StoreRead::Outcome::applied && onSaved_) {
        auto following = onSaved_();
        auto followed = co_await guardedAwait(this, std::move(following));
        if (!followed.ownerAlive())
            co_return;
    }
    busy_ = false;
    emit changed();
}

} // namespace tessary
