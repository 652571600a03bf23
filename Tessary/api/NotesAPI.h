#pragma once

#include "Tessary/api/APIArea.h"
#include "TessaryCore/notes/NotesClients.h"

namespace tessary {

// Only named here; the source file includes the full type for its calls.
class APIClient;

// Granola meetings, one meeting and its transcript pages over the application's transport.
class GranolaAPI : public APIArea<GranolaAPI, GranolaClient> {
public:
    using APIArea::APIArea;

    QCoro::Task<NativeGranolaPage> granolaMeetings(QString token) override;
    QCoro::Task<NativeGranolaDetail> granolaMeeting(QString id, QString token) override;
    // Throws APIError::invalidURL for a negative offset.
    QCoro::Task<NativeGranolaTranscriptPage> granolaTranscript(QString id, qint64 offset, QString token) override;
};

// Todoist's catalog, task pages, one task, its edit and its completion.
class TodoistAPI : public APIArea<TodoistAPI, TodoistClient> {
public:
    using APIArea::APIArea;

    static constexpr qsizetype maxSearchCharacters = 1000;

    QCoro::Task<NativeTodoistCatalog> todoistCatalog(QString token) override;
    QCoro::Task<NativeTodoistPage> todoistTasks(QString view, QString search, std::optional<QString> cursor,
                                                QString token) override;
    QCoro::Task<NativeTodoistDetail> todoistTask(QString id, QString token) override;
    // Throws APIError::invalidURL when edit.valid() is false. On success it returns the task's
    // detail from the answer, so no second read is needed to show it.
    QCoro::Task<NativeTodoistDetail> updateTodoistTask(QString id, NativeTodoistEdit edit, QString token) override;
    QCoro::Task<NativeTodoistDetail> completeTodoistTask(QString id, QString token) override;
};

// The Notion home, lists of pages and one page's content.
class NotionAPI : public APIArea<NotionAPI, NotionClient> {
public:
    using APIArea::APIArea;

    QCoro::Task<NativeNotionHome> notionHome(std::optional<NativeNotionSection> section, QString token) override;
    // A section makes the query irrelevant: it is then not sent at all.
    QCoro::Task<NativeNotionCollection> notionPages(QString query, std::optional<NativeNotionSection> section,
                                                    std::optional<QString> cursor, QString token) override;
    // Takes the bare id, not a path; encoding happens inside.
    QCoro::Task<NativeNotionContent> notionPage(QString id, QString token) override;
};

} // namespace tessary
