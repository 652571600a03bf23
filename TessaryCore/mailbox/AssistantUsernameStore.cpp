#include "TessaryCore/mailbox/AssistantUsernameStore.h"

#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/TextCount.h"

namespace tessary {

AssistantUsernameStore::AssistantUsernameStore(AssistantEmailClient& client, TokenSource tokens, Saved onSaved,
                                               QObject* parent)
    : ChangeNotifier(parent), client_(client), tokens_(std::move(tokens)), onSaved_(std::move(onSaved))
{
}

bool AssistantUsernameStore::isDirty() const
{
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
    identity_.reset();
    error_.reset();
    emit changed();
    const std::optional<QString> token = tokens_();
    if (!token)
        co_return;
    loads_.advance();
    auto guard = GenerationGuard(this, {&loads_}).account(tokens_).cancelledBy(std::move(cancel));
    auto asked = client_.assistantUsername(*token);
    auto loaded = co_await guardedAwait(std::move(guard), std::move(asked));
    if (!loaded)
        co_return;
    if (loaded.failed()) {
        error_ = QString::fromUtf8(loadFailedText);
    } else {
        draft_ = loaded->username.value_or(QString());
        identity_ = std::move(*loaded);
    }
    emit changed();
}

QCoro::Task<> AssistantUsernameStore::save()
{
    if (busy_)
        co_return;
    const std::optional<QString> token = tokens_();
    if (!token)
        co_return;
    busy_ = true;
    error_.reset();
    emit changed();
    // Busy ends whatever became of the save; only the same account takes its answer.
    auto guard = GenerationGuard(this, {}).account(tokens_);
    auto saving = client_.saveAssistantUsername(draft_, *token);
    auto answer = co_await guardedAwait(guard, std::move(saving));
    if (!answer.ownerAlive())
        co_return;
    const bool saved = answer && !answer.failed();
    if (answer.failed()) {
        error_ = QString::fromUtf8(saveFailedText);
    } else if (saved) {
        draft_ = answer->username.value_or(QString());
        identity_ = std::move(*answer);
        emit changed();
    }
    if (saved && onSaved_) {
        co_await onSaved_();
        if (!guard.ownerAlive())
            co_return;
    }
    busy_ = false;
    emit changed();
}

} // namespace tessary
