#include "TessaryCore/notes/NativeTodoistDetailStore.h"

#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/notes/NotesRules.h"
#include "TessaryCore/net/APIError.h"

#include <exception>

namespace tessary {

NativeTodoistDetailStore::NativeTodoistDetailStore(QObject* parent) : ChangeNotifier(parent) { }

void NativeTodoistDetailStore::publish()
{
    if (!dirty_)
        return;
    dirty_ = false;
    emit changed();
}

void NativeTodoistDetailStore::reset()
{
    generation_.advance();
    dirty_ = true;
    put(account_, std::optional<QString>());
    if (detail_) {
        detail_.reset();
        dirty_ = true;
    }
    put(error_, std::optional<QString>());
    put(notice_, std::optional<QString>());
    put(pending_, false);
    put(uncertain_, false);
    publish();
}

void NativeTodoistDetailStore::finish(qint64 generation)
{
    if (generation_.isCurrent(generation))
        put(pending_, false);
    publish();
}

QCoro::Task<> NativeTodoistDetailStore::load(QString id, QString token, TodoistClient& api, CancellationToken cancel)
{
    const bool keep = account_ == token && detail_ && detail_->object.id == id;
    if (!keep) {
        reset();
        put(account_, std::optional<QString>(token));
        publish();
    }
    if (pending_)
        co_return;
    const qint64 own = generation_.advance();
    // The account is the store's own: a reset binds it to another and moves the counter.
    auto guard = GenerationGuard(this, {&generation_}).cancelledBy(std::move(cancel));
    const bool wasUncertain = uncertain_;
    put(pending_, true);
    put(error_, std::optional<QString>());
    publish();

    auto request = api.todoistTask(id, token);
    auto answer = co_await guardedAwait(std::move(guard), std::move(request));
    if (!answer.ownerAlive())
        co_return;
    if (answer) {
        std::exception_ptr failure = answer.failure();
        if (!failure && answer->object.id == id) {
            detail_ = std::move(*answer);
            dirty_ = true;
            put(uncertain_, false);
            put(notice_, wasUncertain ? std::optional<QString>(QString::fromUtf8(refreshedNotice)) : std::nullopt);
        } else {
            // An answer about another task is no answer about this one.
            if (!failure)
                failure = std::make_exception_ptr(APIError::invalidURL());
            put(error_, std::optional<QString>(readerFailureMessage(failure, QStringLiteral("task"))));
        }
    }
    finish(own);
}

QCoro::Task<bool> NativeTodoistDetailStore::submit(std::optional<NativeTodoistEdit> edit, QString token,
                                                   TodoistClient& api, CancellationToken cancel)
{
    if (pending_ || uncertain_ || account_ != token || !detail_ || detail_->object.checked)
        co_return false;
    if (edit ? !edit->valid() : !detail_->canComplete())
        co_return false;
    const qint64 own = generation_.value();
    auto guard = GenerationGuard(this, {&generation_});
    const QString id = detail_->object.id;
    const bool saving = edit.has_value();
    put(pending_, true);
    put(error_, std::optional<QString>());
    put(notice_, std::optional<QString>());
    publish();

    auto request = saving ? api.updateTodoistTask(id, *edit, token) : api.completeTodoistTask(id, token);
    auto answer = co_await guardedAwait(std::move(guard), std::move(request));
    if (!answer.ownerAlive())
        co_return false;
    // A change whose answer is lost may have happened: it stays in doubt until the task is read again.
    if (answer) {
        if (answer.failed()) {
            put(uncertain_, true);
            put(error_, std::optional<QString>(QString::fromUtf8(unconfirmedError)));
        } else if (!cancel.isCancelled()) {
            if (answer->object.id == id) {
                detail_ = std::move(*answer);
                dirty_ = true;
                put(notice_, std::optional<QString>(QString::fromUtf8(saving ? savedNotice : completedNotice)));
                finish(own);
                co_return true;
            }
            put(uncertain_, true);
            put(error_, std::optional<QString>(QString::fromUtf8(unconfirmedError)));
        }
    }
    finish(own);
    co_return false;
}

} // namespace tessary
