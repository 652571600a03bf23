#pragma once

#include "Tessary/features/notes/NotesSession.h"
#include "Tessary/ui/miniapp/MiniAppScreen.h"
#include "TessaryCore/notes/GranolaMeetingStore.h"
#include "TessaryCore/notes/GranolaMeetingsStore.h"
#include "TessaryCore/notes/NotionPagesStore.h"
#include "TessaryCore/notes/NativeTodoistDetailStore.h"
#include "TessaryCore/notes/TodoistTasksStore.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <utility>

namespace tessary {

// A notes page's screen, over the notes session.
using NotesScreen = MiniAppScreenOf<NotesSession>;

// A first page: read when its key moves and nothing answers it yet, again after its connection
// sheet closed, and again when the mini app is shown again (once the page is on screen).
class NotesFirstScreen : public NotesScreen {
    Q_OBJECT
public:
    using NotesScreen::NotesScreen;

    // A connection sheet rose over the page: the page reads anew, once, as it shows again.
    void sheetShown() { again_ = true; }
    void read(bool again, CancellationToken cancel) override;

protected:
    bool readAgain() const { return again_; }
    // The first page read as the key asks (`fresh` false), or read anew.
    virtual void startRead(bool fresh, CancellationToken cancel) = 0;

private:
    bool again_ = false;
};

// A notes page's screen over the model it makes (`Model(args…, this)`).
template <typename Model, typename Base = NotesScreen>
class NotesModelScreen : public Base {
public:
    Model& model() const { return *model_; }

protected:
    template <typename... Args>
    explicit NotesModelScreen(NotesSession& session, Args&&... args)
        : Base(session), model_(new Model(std::forward<Args>(args)..., this))
    {
    }

    Model* const model_;
};

// One entry's screen, read on every appearance under its model's key; another account starts its
// model over.
template <typename Model>
class NotesEntryScreen : public NotesModelScreen<Model> {
public:
    QString readKey() const override { return this->model_->loadKey(); }
    bool hasRead(const QString&) const override { return false; }

protected:
    using NotesModelScreen<Model>::NotesModelScreen;

    void accountReset() override { this->model_->tokenChanged(); }
};

// Granola's meetings: the connection check and the meetings, read once per token.
class GranolaMeetingsScreen : public NotesModelScreen<GranolaMeetingsStore, NotesFirstScreen> {
    Q_OBJECT
public:
    explicit GranolaMeetingsScreen(NotesSession& session);
    static MiniAppPage* page(NotesSession& session);

    void retry();
    void openMeeting(const QString& id);

    QString readKey() const override { return session().tokenText(); }
    bool hasRead(const QString& key) const override;

protected:
    void accountReset() override;
    void startRead(bool fresh, CancellationToken cancel) override;
};

// One meeting, read on every appearance; after its connection sheet closes the transcript starts
// over and the meeting loads again.
class GranolaMeetingScreen : public NotesEntryScreen<GranolaMeetingStore> {
    Q_OBJECT
public:
    GranolaMeetingScreen(QString id, NotesSession& session);
    static MiniAppPage* page(QString id, NotesSession& session);

    void retry();
    void retryTranscript() { model_->retryTranscript(); }
    void moreShown() { model_->loadMoreShown(); }
    // A connection sheet rose over the page: as it shows again the transcript starts over and the
    // meeting loads again.
    void sheetShown() { sheetShown_ = true; }

    void read(bool again, CancellationToken cancel) override;

protected:
    void accountReset() override;

private:
    bool sheetShown_ = false;
};

// Todoist's tasks of one view and search: the connection, the catalog and the pages of tasks.
class TodoistTasksScreen : public NotesModelScreen<TodoistTasksStore, NotesFirstScreen> {
    Q_OBJECT
public:
    explicit TodoistTasksScreen(NotesSession& session);
    static MiniAppPage* page(NotesSession& session);

    void setView(const QString& view);
    void setSearch(const QString& search);
    void more(CancellationToken cancel);
    void retry();
    void retryCatalog();
    void openTask(const QString& id);

    QString readKey() const override { return model_->loadKey(); }
    bool hasRead(const QString& key) const override;

protected:
    void accountReset() override;
    void startRead(bool fresh, CancellationToken cancel) override;
};

// One Todoist task, read on every appearance, and its changes.
class TodoistTaskScreen : public NotesScreen {
    Q_OBJECT
public:
    TodoistTaskScreen(QString id, NotesSession& session, std::function<void()> onChanged);
    static MiniAppPage* page(QString id, NotesSession& session, std::function<void()> onChanged);

    NativeTodoistDetailStore& store() const { return *store_; }
    void retry() { loadTask({}); }
    // Saves `edit`, or completes the task without one.
    void submit(std::optional<NativeTodoistEdit> edit);

    QString readKey() const override;
    bool hasRead(const QString&) const override { return false; }
    void read(bool again, CancellationToken cancel) override;

signals:
    // The task was read anew, or a change of it confirmed: the form closes.
    void settled();

protected:
    void accountReset() override;

private:
    QCoro::Task<> loadTask(CancellationToken cancel);

    QString id_;
    std::function<void()> onChanged_;
    // Shared with a change in flight, which reaches the store even when the screen goes first.
    std::shared_ptr<NativeTodoistDetailStore> store_;
};

// Notion's home, a collection opened from it, or a search.
class NotionPagesScreen : public NotesModelScreen<NotionPagesStore, NotesFirstScreen> {
    Q_OBJECT
public:
    explicit NotionPagesScreen(NotesSession& session);
    static MiniAppPage* page(NotesSession& session);

    void setQuery(const QString& query);
    void setSection(std::optional<NativeNotionSection> section);
    void more(CancellationToken cancel);
    void retry();
    // Reads one section of the home again.
    void retrySection(std::optional<NativeNotionSection> section);
    void openPage(const QString& id);

    QString readKey() const override { return model_->taskKey(); }
    bool hasRead(const QString& key) const override;

protected:
    void accountReset() override;
    void startRead(bool fresh, CancellationToken cancel) override;
};

// One Notion page, read on every appearance.
class NotionPageScreen : public NotesEntryScreen<NotionPageStore> {
    Q_OBJECT
public:
    NotionPageScreen(QString id, NotesSession& session);
    static MiniAppPage* page(QString id, NotesSession& session);

    void retry();

    void read(bool again, CancellationToken cancel) override;
};

} // namespace tessary
