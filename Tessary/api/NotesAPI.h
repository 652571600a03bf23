#pragma once

#include "TessaryCore/notes/NotesClients.h"

namespace tessary {

class APIClient;

// Granola meetings, one meeting and its transcript pages over the application's transport.
class GranolaAPI : public GranolaClient {
public:
    explicit GranolaAPI(APIClient& api) : api_(api) { }
    static GranolaAPI& shared();

    QCoro::Task<NativeGranolaPage> granolaMeetings(QString token) override;
    QCoro::Task<NativeGranolaDetail> granolaMeeting(QString id, QString token) override;
    QCoro::Task<NativeGranolaTranscriptPage> granolaTranscript(QString id, qint64 offset, QString token) override;

private:
    APIClient& api_;
};

// Todoist's catalog, task pages, one task, its edit and its completion.
class TodoistAPI : public TodoistClient {
public:
    explicit TodoistAPI(APIClient& api) : api_(api) { }
    static TodoistAPI& shared();

    static constexpr qsizetype maxSearchCharacters = 1000;

    QCoro::Task<NativeTodoistCatalog> todoistCatalog(QString token) override;
    QCoro::Task<NativeTodoistPage> todoistTasks(QString view, QString search, std::optional<QString> cursor,
                                                QString token) override;
    QCoro::Task<NativeTodoistDetail> todoistTask(QString id, QString token) override;
    QCoro::Task<NativeTodoistDetail> updateTodoistTask(QString id, NativeTodoistEdit edit, QString token) override;
    QCoro::Task<NativeTodoistDetail> completeTodoistTask(QString id, QString token) override;

private:
    APIClient& api_;
};

// The Notion home, lists of pages and one page's content.
class NotionAPI : public NotionClient {
public:
    explicit NotionAPI(APIClient& api) : api_(api) { }
    static NotionAPI& shared();

    QCoro::Task<NativeNotionHome> notionHome(std::optional<NativeNotionSection> section, QString token) override;
    QCoro::Task<NativeNotionCollection> notionPages(QString query, std::optional<NativeNotionSection> section,
                                                    std::optional<QString> cursor, QString token) override;
    QCoro::Task<NativeNotionContent> notionPage(QString id, QString token) override;

private:
    APIClient& api_;
};

} // namespace tessary
