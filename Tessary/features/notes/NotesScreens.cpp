/*
 * Turns appearances, key changes and user actions on the notes pages into loads on their stores.
 * List screens go through `NotesFirstScreen::read`, which settles whether the read is fresh and
 * calls `startRead`; their `hasRead` tells whether a key is already answered. Entry screens have
 * no such shortcut and override `read` themselves. Reads asked for again run without the caller's
 * cancellation token, while appearance reads carry it.
 */
#include "Tessary/features/notes/NotesScreens.h"

#include "Tessary/features/notes/ui/NativeGranolaView.h"
#include "Tessary/features/notes/ui/NativeNotionView.h"
#include "Tessary/features/notes/ui/NativeTodoistView.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "TessaryCore/base/GuardedAwait.h"

#include <utility>

namespace tessary {

void NotesFirstScreen::read(bool again, CancellationToken cancel)
{
    // Asked to read again while another page covers this one: it reads as it shows.
    if (again && !pageShown()) {
        again_ = true;
        return;
    }
    // The exchange stands on the left so the flag is cleared even when `again` is true. With the
    // operands swapped, `||` would skip it and the next ordinary read would be fresh a second
    // time.
    const bool fresh = std::exchange(again_, false) || again;
    // A read that is fresh just because of the remembered flag still carries the caller's token.
    startRead(fresh, again ? CancellationToken() : std::move(cancel));
}

// ---- Granola ----

GranolaMeetingsScreen::GranolaMeetingsScreen(NotesSession& session)
    : NotesModelScreen(session, session.connections(), session.granola(), session.tokens(), session.clock())
{
}

void GranolaMeetingsScreen::accountReset()
{
    model_->resetForAccountChange();
}

MiniAppPage* GranolaMeetingsScreen::page(NotesSession& session)
{
    return pageOf<NativeGranolaView>(new GranolaMeetingsScreen(session));
}

bool GranolaMeetingsScreen::hasRead(const QString& key) const
{
    // Without an owner, or with another token's owner, the key counts as unread. The key here is
    // the session's token text.
    const auto& owner = model_->connectionOwner();
    return !readAgain() && owner && *owner == key;
}

// Fresh or keyed, the read is the same full load, so the flag goes unnamed.
void GranolaMeetingsScreen::startRead(bool, CancellationToken cancel)
{
    model_->load(std::move(cancel));
}

void GranolaMeetingsScreen::retry()
{
    model_->load();
}

void GranolaMeetingsScreen::openMeeting(const QString& id)
{
    push(GranolaMeetingScreen::page(id, session()));
}

GranolaMeetingScreen::GranolaMeetingScreen(QString id, NotesSession& session)
    : NotesEntryScreen(session, std::move(id), session.granola(), session.tokens())
{
}

void GranolaMeetingScreen::accountReset()
{
    NotesEntryScreen::accountReset();
    // A sheet raised under the former account must not send the new account's first read down the
    // sheet path.
    sheetShown_ = false;
}

MiniAppPage* GranolaMeetingScreen::page(QString id, NotesSession& session)
{
    return pageOf<NativeGranolaDetailView>(new GranolaMeetingScreen(std::move(id), session));
}

void GranolaMeetingScreen::retry()
{
    model_->loadDetail();
}

void GranolaMeetingScreen::read(bool again, CancellationToken cancel)
{
    // The sheet flag is consumed in the second branch, so an `again` read leaves it set for the
    // next appearance.
    if (again)
        model_->loadDetail();
    else if (std::exchange(sheetShown_, false))
        model_->sheetDismissed();
    else
        model_->run(std::move(cancel));
}

// ---- Todoist ----

TodoistTasksScreen::TodoistTasksScreen(NotesSession& session)
    : NotesModelScreen(session, session.connections(), session.todoist(), session.tokens(), session.clock())
{
}

void TodoistTasksScreen::accountReset()
{
    model_->resetForAccountChange();
}

MiniAppPage* TodoistTasksScreen::page(NotesSession& session)
{
    return pageOf<NativeTodoistView>(new TodoistTasksScreen(session));
}

bool TodoistTasksScreen::hasRead(const QString& key) const
{
    // Connection and tasks are checked apart: the owner may still match the token while the view
    // or search has moved the key away from `loadedKey()`.
    return !readAgain() && model_->connectionOwner() == session().token() && model_->loadedKey() == key;
}

void TodoistTasksScreen::startRead(bool fresh, CancellationToken cancel)
{
    if (fresh) {
        model_->loadConnection(std::move(cancel));
        return;
    }
    // Both tasks share one token: it is copied here and moved on the next line, so the order of
    // these two calls matters.
    model_->onTokenTask(cancel);
    model_->onKeyTask(std::move(cancel));
}

void TodoistTasksScreen::setView(const QString& view)
{
    // The model changes first because `readKey()` is computed from it.
    model_->setView(view);
    runKeyed();
}

void TodoistTasksScreen::setSearch(const QString& search)
{
    model_->setSearch(search);
    runKeyed();
}

void TodoistTasksScreen::more(CancellationToken cancel)
{
    model_->loadTasks(true, std::move(cancel));
}

void TodoistTasksScreen::retry()
{
    model_->retryLoad();
}

void TodoistTasksScreen::retryCatalog()
{
    model_->loadCatalog(std::nullopt);
}

void TodoistTasksScreen::openTask(const QString& id)
{
    // An unfinished change holds this callback and can call it after the tasks screen is gone,
    // hence the guarded pointer.
    const QPointer<TodoistTasksStore> model(model_);
    push(TodoistTaskScreen::page(id, session(), [model] {
        if (model)
            model->loadTasks(false);
    }));
}

TodoistTaskScreen::TodoistTaskScreen(QString id, NotesSession& session, std::function<void()> onChanged)
    : NotesScreen(session), id_(std::move(id)), onChanged_(std::move(onChanged)),
      store_(std::make_shared<NativeTodoistDetailStore>())
{
}

void TodoistTaskScreen::accountReset()
{
    store_->reset();
}

MiniAppPage* TodoistTaskScreen::page(QString id, NotesSession& session, std::function<void()> onChanged)
{
    return pageOf<NativeTodoistDetailView>(new TodoistTaskScreen(std::move(id), session, std::move(onChanged)));
}

QString TodoistTaskScreen::readKey() const
{
    // The token is part of the key, so the same task under another account is a new read: token
    // "abc" and id "42" give "abc:42".
    return session().tokenText() + u':' + id_;
}

void TodoistTaskScreen::read(bool again, CancellationToken cancel)
{
    // An appearance starts from an empty store. A repeated read keeps the store's state, so
    // `loadTask` can still see a change in doubt.
    if (!again) {
        store_->reset();
        emit settled();
    }
    loadTask(again ? CancellationToken() : std::move(cancel));
}

QCoro::Task<> TodoistTaskScreen::loadTask(CancellationToken cancel)
{
    const std::optional<QString> token = session().token();
    if (!token)
        co_return;
    // This copy keeps the store alive across the await even if the screen is destroyed meanwhile.
    const std::shared_ptr<NativeTodoistDetailStore> store = store_;
    // Sampled before the load, which may change it. Uncertain before and not after reports a
    // change; uncertain both times, or neither, reports nothing.
    const bool wasUncertain = store->uncertain();
    auto loading = store->load(id_, *token, session().todoist(), std::move(cancel));
    auto loaded = co_await guardedAwait(this, std::move(loading));
    // A change in doubt that the task read again settles: the tasks screen reads its list again.
    if (loaded && wasUncertain && !store->uncertain()) {
        emit settled();
        if (onChanged_)
            onChanged_();
    }
}

void TodoistTaskScreen::submit(std::optional<NativeTodoistEdit> edit)
{
    const std::optional<QString> token = session().token();
    if (!token)
        return;
    // Not tied to the screen: a change in flight still reaches the store and the tasks screen.
    [](QPointer<TodoistTaskScreen> self, std::shared_ptr<NativeTodoistDetailStore> store,
       std::optional<NativeTodoistEdit> edit, QString token, TodoistClient* api, std::function<void()> onChanged,
       MiniAppSession::Tokens tokens) -> QCoro::Task<> {
        // The lambda captures nothing because captures would die with the temporary lambda at the
        // end of the statement, while parameters live in the coroutine's frame. `api` is a bare
        // pointer, so the client must outlive the change.
        auto change = store->submit(std::move(edit), token, *api);
        const bool confirmed = co_await std::move(change);
        // The account may have changed during the await. A result for the former token, or one
        // arriving with no token, is not announced.
        if (!confirmed || tokens() != token)
            co_return;
        if (self)
            emit self->settled();
        // Runs whether or not the task's screen still exists, so the list behind it can reload.
        if (onChanged)
            onChanged();
    }(this, store_, std::move(edit), *token, &session().todoist(), onChanged_, session().tokens());
}

// ---- Notion ----

NotionPagesScreen::NotionPagesScreen(NotesSession& session)
    : NotesModelScreen(session, session.notion(), session.tokens(), session.clock())
{
}

void NotionPagesScreen::accountReset()
{
    model_->accountReset();
}

MiniAppPage* NotionPagesScreen::page(NotesSession& session)
{
    return pageOf<NativeNotionView>(new NotionPagesScreen(session));
}

bool NotionPagesScreen::hasRead(const QString& key) const
{
    // `loaded()` knows nothing of keys, so the asked key must first equal the model's current one.
    return !readAgain() && key == readKey() && model_->loaded();
}

void NotionPagesScreen::startRead(bool fresh, CancellationToken cancel)
{
    if (fresh)
        model_->loadPages(false, std::nullopt, std::move(cancel));
    else
        model_->keyedLoad(std::move(cancel));
}

void NotionPagesScreen::setQuery(const QString& query)
{
    model_->setQuery(query);
    runKeyed();
}

void NotionPagesScreen::setSection(std::optional<NativeNotionSection> section)
{
    model_->setSection(section);
    runKeyed();
}

void NotionPagesScreen::more(CancellationToken cancel)
{
    model_->loadPages(true, std::nullopt, std::move(cancel));
}

void NotionPagesScreen::retry()
{
    model_->loadPages(false, std::nullopt);
}

void NotionPagesScreen::retrySection(std::optional<NativeNotionSection> section)
{
    // A section retry during a load is dropped, not queued.
    if (!model_->store().loading())
        model_->loadPages(false, section);
}

void NotionPagesScreen::openPage(const QString& id)
{
    push(NotionPageScreen::page(id, session()));
}

NotionPageScreen::NotionPageScreen(QString id, NotesSession& session)
    : NotesEntryScreen(session, std::move(id), session.notion(), session.tokens())
{
}

MiniAppPage* NotionPageScreen::page(QString id, NotesSession& session)
{
    return pageOf<NativeNotionDetailView>(new NotionPageScreen(std::move(id), session));
}

void NotionPageScreen::retry()
{
    model_->loadPage();
}

void NotionPageScreen::read(bool again, CancellationToken cancel)
{
    if (again)
        model_->loadPage();
    else
        model_->keyed(std::move(cancel));
}

} // namespace tessary
