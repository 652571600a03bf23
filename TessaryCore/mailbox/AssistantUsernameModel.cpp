/*
 * Reads the assistant's username from the backend, keeps an editable draft beside it and saves
 * that draft. Both coroutines note the session token before they wait and drop the answer if the
 * token source gives another one afterwards. Loads carry a number so that a later one overrules an
 * earlier, while busy_ keeps saves from overlapping.
 */
#include "TessaryCore/mailbox/AssistantUsernameModel.h"

#include "TessaryCore/base/TextCount.h"

#include <QPointer>

namespace tessary {

AssistantUsernameModel::AssistantUsernameModel(AssistantEmailClient& client, TokenSource tokens, Saved onSaved,
                                               QObject* parent)
    : ChangeNotifier(parent), client_(client), tokens_(std::move(tokens)), onSaved_(std::move(onSaved))
{
}

bool AssistantUsernameModel::isDirty() const
{
    // An identity without a username compares as an empty string, so an empty draft is not dirty
    // there; before a load answers, nothing is.
    return identity_ && !identity_->locked && draft_ != identity_->username.value_or(QString());
}

bool AssistantUsernameModel::saveEnabled() const
{
    if (busy_)
        return false;
    if (identity_ && identity_->username && draft_ == *identity_->username)
        return false;
    // Both ends are included: 3 and 30 characters pass, 2 and 31 do not.
    const qsizetype characters = graphemeCount(draft_);
    return characters >= 3 && characters <= 30;
}

QString AssistantUsernameModel::permanentText() const
{
    if (!identity_)
        return {};
    if (identity_->username)
        return u'@' + *identity_->username;
    return identity_->email.value_or(QStringLiteral("Email activated"));
}

void AssistantUsernameModel::setDraft(const QString& draft)
{
    assign(draft_, draft);
}

QCoro::Task<> AssistantUsernameModel::load(CancellationToken cancel)
{
    // Cleared before the token is looked at, so a session without a token shows no identity from
    // an earlier one.
    identity_.reset();
    error_.reset();
    emit changed();
    const std::optional<QString> token = tokens_();
    if (!token)
        co_return;
    QPointer<AssistantUsernameModel> self(this);
    const qint64 request = loads_.advance();
    const auto wanted = [&] {
        // self is tested first because tokens_ and loads_ are members of the model.
        return self && tokens_() == token && !cancel.isCancelled() && loads_.isCurrent(request);
    };
    try {
        AssistantUsername loaded = co_await client_.assistantUsername(*token);
        if (!wanted())
            co_return;
        draft_ = loaded.username.value_or(QString());
        identity_ = std::move(loaded);
    } catch (...) {
        if (!wanted())
            co_return;
        error_ = QString::fromUtf8(loadFailedText);
    }
    emit changed();
}

QCoro::Task<> AssistantUsernameModel::save()
{
    if (busy_)
        co_return;
    const std::optional<QString> token = tokens_();
    if (!token)
        co_return;
    QPointer<AssistantUsernameModel> self(this);
    busy_ = true;
    error_.reset();
    emit changed();
    bool saved = false;
    try {
        AssistantUsername answer = co_await client_.saveAssistantUsername(draft_, *token);
        // The model may have gone during the wait, so no member is touched before this test.
        if (!self)
            co_return;
        if (tokens_() == token) {
            draft_ = answer.username.value_or(QString());
            identity_ = std::move(answer);
            saved = true;
            emit changed();
        }
    } catch (...) {
        if (!self)
            co_return;
        if (tokens_() == token)
            error_ = QString::fromUtf8(saveFailedText);
    }
    // busy_ stays set while onSaved_ runs, so a second save() returns at once until that work is
    // done too.
    if (saved && onSaved_) {
        co_await onSaved_();
        if (!self)
            co_return;
    }
    busy_ = false;
    emit changed();
}

} // namespace tessary
