#pragma once

#include "TessaryCore/notes/GranolaRecords.h"
#include "TessaryCore/notes/NotionRecords.h"
#include "TessaryCore/notes/TodoistRecords.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace tessary {

// The session token as the account holds it now; screens read it when a load begins and again
// when its answer comes back.
using NotesTokenSource = std::function<std::optional<QString>()>;

// The Granola endpoints the meetings screens call. Every call throws APIError; an id that cannot be
// one path segment ("", ".", "..") and a negative offset fail with invalidURL before anything is sent.
class GranolaClient {
public:
    virtual ~GranolaClient() = default;
    virtual QCoro::Task<NativeGranolaPage> granolaMeetings(QString token) = 0;
    virtual QCoro::Task<NativeGranolaDetail> granolaMeeting(QString id, QString token) = 0;
    virtual QCoro::Task<NativeGranolaTranscriptPage> granolaTranscript(QString id, qint64 offset, QString token) = 0;
};

// The Todoist endpoints. An edit that is not valid is refused before sending (invalidURL).
class TodoistClient {
public:
    virtual ~TodoistClient() = default;
    virtual QCoro::Task<NativeTodoistCatalog> todoistCatalog(QString token) = 0;
    // "view" and "search" always go (the search cut to its first 1,000 characters); "cursor" only when given.
    virtual QCoro::Task<NativeTodoistPage> todoistTasks(QString view, QString search, std::optional<QString> cursor,
                                                        QString token) = 0;
    virtual QCoro::Task<NativeTodoistDetail> todoistTask(QString id, QString token) = 0;
    virtual QCoro::Task<NativeTodoistDetail> updateTodoistTask(QString id, NativeTodoistEdit edit, QString token) = 0;
    virtual QCoro::Task<NativeTodoistDetail> completeTodoistTask(QString id, QString token) = 0;
};

// The Notion endpoints: the home (or one of its sections), a list of pages and one page.
class NotionClient {
public:
    virtual ~NotionClient() = default;
    virtual QCoro::Task<NativeNotionHome> notionHome(std::optional<NativeNotionSection> section, QString token) = 0;
    // "collection" for a section, else "query"; then "cursor" when given.
    virtual QCoro::Task<NativeNotionCollection> notionPages(QString query, std::optional<NativeNotionSection> section,
                                                            std::optional<QString> cursor, QString token) = 0;
    virtual QCoro::Task<NativeNotionContent> notionPage(QString id, QString token) = 0;
};

} // namespace tessary
