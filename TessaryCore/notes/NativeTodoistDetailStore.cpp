#include "TessaryCore/notes/NativeTodoistDetailStore.h"

#include "TessaryCore/notes/NotesRules.h"
#include "TessaryCore/net/APIError.h"

#include <exception>

namespace tessary {

NativeTodoistDetailStore::NativeTodoistDetailStore(QObject* parent) : ChangeNotifier(parent) { }

void NativeTodoistDetailStore::reset()
{
    read_.reset();
    account_.reset();
    detail_.reset();
    notice_.reset();
    changing_ = false;
    uncertain_ = false;
    emit changed();
}

QCoro::Task<> NativeTodoistDetailStore::load(QString id, QString token, TodoistClient& api, CancellationToken cancel)
{
    const bool keep = account_ == token && detail_ && detail_->object.id == id;
    if (!keep) {
        reset();
        account_ = token;
    }
    if (pending())
        co_return;
    // The account is the store's own: a reset binds it to another and stales what is under way.
    const bool wasUncertain = uncertain_;
    auto request = api.todoistTask(id, token);
    auto apply = [this, id, wasUncertain](NativeTodoistDetail& detail) {
        // An answer about another task is no answer about this one.
        if (detail.object.id != id)
            throw APIError::invalidURL();
        detail_ = std::move(detail);
        uncertain_ = false;
        notice_ = wasUncertain ? std::optional<QString>(QString::fromUtf8(refreshedNotice)) : std::nullopt;
    };
    auto fail = [](const std::exception_ptr& failure) { return readerFailureMessage(failure, QStringLiteral("task")); };
    co_await read_.run(std::move(request), std::move(cancel), std::move(apply), std::move(fail));
}

QCoro::Task<bool> NativeTodoistDetailStore::submit(std::optional<NativeTodoistEdit> edit, QString token,
                                                   TodoistClient& api, CancellationToken cancel)
{
    if (pending() || uncertain_ || account_ != token || !detail_ || detail_->object.checked)
        co_return false;
    if (edit ? !edit->valid() : !detail_->canComplete())
        co_return false;
    const QString id = detail_->object.id;
    const bool saving = edit.has_value();
    changing_ = true;
    read_.setError(std::nullopt);
    notice_.reset();
    emit changed();

    // A change whose answer is lost may have happened: it stays in doubt until the task is read again.
    const auto inDoubt = [this] {
        changing_ = false;
        uncertain_ = true;
        return std::optional<QString>(QString::fromUtf8(unconfirmedError));
    };
    bool confirmed = false;
    auto request = saving ? api.updateTodoistTask(id, *edit, token) : api.completeTodoistTask(id, token);
    co_await read_.act(
        std::move(request), {},
        [&](NativeTodoistDetail& detail) {
            // Cancelled, even a confirmed change is not taken.
            if (cancel.isCancelled()) {
                changing_ = false;
                return;
            }
            if (detail.object.id != id) {
                read_.setError(inDoubt());
                return;
            }
            changing_ = false;
            detail_ = std::move(detail);
            notice_ = QString::fromUtf8(saving ? savedNotice : completedNotice);
            confirmed = true;
        },
        [&](const std::exception_ptr&) { return inDoubt(); });
    co_return confirmed;
}

} // namespace tessary
