/*
 * Fakes of three clients for notes and tasks, and builders for the records that tests answer them
 * with. An override passes its arguments to hold along with the vector for that kind of call, so a
 * test finds the request there, checks what was asked and answers it when it chooses. The idsOf
 * and ids helpers turn results and expectations into plain id lists for comparing.
 */
#pragma once

#include "TessaryCore/notes/NotesClients.h"
#include "tests/core/google/FakeGoogleClients.h"
#include "tests/support/HeldRequest.h"

#include <initializer_list>
#include <vector>

namespace tessary::test {

// Every request is held until the test answers it, in whatever order the test chooses.
class FakeGranolaClient : public GranolaClient {
public:
    // The first type is the answer, the rest are the method's arguments in the order passed to
    // hold; here just the token. A changed signature must be changed in both places.
    std::vector<HeldRequest<NativeGranolaPage, QString>> lists;
    std::vector<HeldRequest<NativeGranolaDetail, QString, QString>> meetings;
    // id, offset, token
    std::vector<HeldRequest<NativeGranolaTranscriptPage, QString, qint64, QString>> transcripts;

    QCoro::Task<NativeGranolaPage> granolaMeetings(QString token) override { return hold(lists, std::move(token)); }
    QCoro::Task<NativeGranolaDetail> granolaMeeting(QString id, QString token) override
    {
        return hold(meetings, std::move(id), std::move(token));
    }
    QCoro::Task<NativeGranolaTranscriptPage> granolaTranscript(QString id, qint64 offset, QString token) override
    {
        return hold(transcripts, std::move(id), std::move(offset), std::move(token));
    }
};

class FakeTodoistClient : public TodoistClient {
public:
    std::vector<HeldRequest<NativeTodoistCatalog, QString>> catalogs;
    // view, search, cursor, token
    std::vector<HeldRequest<NativeTodoistPage, QString, QString, std::optional<QString>, QString>> pages;
    // Reads and completions have the same types, id and token, and are kept apart so that a test
    // can tell which of the two was asked.
    std::vector<HeldRequest<NativeTodoistDetail, QString, QString>> reads;
    // id, the changes wanted, token
    std::vector<HeldRequest<NativeTodoistDetail, QString, NativeTodoistEdit, QString>> edits;
    std::vector<HeldRequest<NativeTodoistDetail, QString, QString>> completions;

    QCoro::Task<NativeTodoistCatalog> todoistCatalog(QString token) override
    {
        return hold(catalogs, std::move(token));
    }
    QCoro::Task<NativeTodoistPage> todoistTasks(QString view, QString search, std::optional<QString> cursor,
                                                QString token) override
    {
        return hold(pages, std::move(view), std::move(search), std::move(cursor), std::move(token));
    }
    QCoro::Task<NativeTodoistDetail> todoistTask(QString id, QString token) override
    {
        return hold(reads, std::move(id), std::move(token));
    }
    QCoro::Task<NativeTodoistDetail> updateTodoistTask(QString id, NativeTodoistEdit edit, QString token) override
    {
        return hold(edits, std::move(id), std::move(edit), std::move(token));
    }
    QCoro::Task<NativeTodoistDetail> completeTodoistTask(QString id, QString token) override
    {
        return hold(completions, std::move(id), std::move(token));
    }
};

class FakeNotionClient : public NotionClient {
public:
    std::vector<HeldRequest<NativeNotionHome, std::optional<NativeNotionSection>, QString>> homes;
    // query, section, cursor, token
    std::vector<HeldRequest<NativeNotionCollection, QString, std::optional<NativeNotionSection>, std::optional<QString>,
                            QString>>
        lists;
    std::vector<HeldRequest<NativeNotionContent, QString, QString>> pages;

    QCoro::Task<NativeNotionHome> notionHome(std::optional<NativeNotionSection> section, QString token) override
    {
        return hold(homes, std::move(section), std::move(token));
    }
    QCoro::Task<NativeNotionCollection> notionPages(QString query, std::optional<NativeNotionSection> section,
                                                    std::optional<QString> cursor, QString token) override
    {
        return hold(lists, std::move(query), std::move(section), std::move(cursor), std::move(token));
    }
    QCoro::Task<NativeNotionContent> notionPage(QString id, QString token) override
    {
        return hold(pages, std::move(id), std::move(token));
    }
};

// ---- records ----

inline NativeGranolaTranscriptPage transcriptPage(const QString& text, bool truncated, std::optional<qint64> next)
{
    // truncated and next are set separately, so a test can also build a page that is cut short yet
    // gives no next offset.
    return NativeGranolaTranscriptPage{text, truncated, next};
}

inline NativeGranolaMeeting granolaMeeting(const QString& id, const QString& title, const QString& date,
                                           std::vector<QString> attendees = {})
{
    // Filled by position, so the order must follow the fields of NativeGranolaMeeting; the fourth
    // is left absent.
    return NativeGranolaMeeting{id, title, date, std::nullopt, std::move(attendees)};
}

inline NativeGranolaDetail granolaDetail(const QString& id)
{
    NativeGranolaDetail d;
    d.id = id;
    // Id m1 gives the title "Meeting m1", while the date is the same whatever the id; fields not
    // set here keep their defaults.
    d.title = QStringLiteral("Meeting ") + id;
    d.date = QStringLiteral("2026-01-01T10:00:00Z");
    return d;
}

inline NativeTodoistTask todoistTask(const QString& id, const QString& content = {})
{
    NativeTodoistTask t;
    t.id = id;
    // Id 7 without content gives "Task 7". An empty content cannot be asked for, as it selects
    // this default; set it on the result instead.
    t.content = content.isEmpty() ? QStringLiteral("Task ") + id : content;
    t.projectId = QStringLiteral("p1");
    t.priority = QStringLiteral("p4");
    return t;
}

// A task that may be completed: no subtasks, not recurring, open.
inline NativeTodoistDetail todoistDetail(const QString& id, const QString& content = {})
{
    NativeTodoistDetail d;
    d.object = todoistTask(id, content);
    // Just the subtask count is set here; that the task is open and not recurring rests on the
    // defaults of the records.
    d.childCount = 0;
    return d;
}

inline NativeTodoistPage todoistPage(std::initializer_list<const char*> ids, std::optional<QString> next, bool hasMore)
{
    NativeTodoistPage page;
    for (const char* id : ids)
        page.tasks.push_back(todoistTask(QString::fromLatin1(id)));
    // The cursor and hasMore are not derived from each other, so a page may claim more without a
    // cursor, or the reverse.
    page.nextCursor = std::move(next);
    page.hasMore = hasMore;
    return page;
}

inline NativeNotionPage notionPage(const QString& id)
{
    NativeNotionPage p;
    p.id = id;
    p.title = QStringLiteral("Page ") + id;
    p.url = QStringLiteral("https://www.notion.so/") + id;
    return p;
}

// An empty id list gives a collection without pages; status is passed on unchecked, for states
// other than ready.
inline NativeNotionCollection notionCollection(std::initializer_list<const char*> ids, std::optional<QString> next,
                                               const QString& status = QStringLiteral("ready"))
{
    NativeNotionCollection c;
    c.status = status;
    for (const char* id : ids)
        c.pages.push_back(notionPage(QString::fromLatin1(id)));
    c.next_cursor = std::move(next);
    return c;
}

// Keeps order and duplicates, so comparing with ids also catches a page listed twice or out of
// place.
inline std::vector<QString> idsOf(const std::vector<NativeNotionPage>& pages)
{
    std::vector<QString> out;
    for (const auto& p : pages)
        out.push_back(p.id);
    return out;
}

inline std::vector<QString> idsOf(const std::vector<NativeTodoistTask>& tasks)
{
    std::vector<QString> out;
    for (const auto& t : tasks)
        out.push_back(t.id);
    return out;
}

// The expected side of such a comparison: ids({"a", "b"}) equals idsOf of pages a and b in that
// order. fromLatin1 suits plain ASCII ids.
inline std::vector<QString> ids(std::initializer_list<const char*> list)
{
    std::vector<QString> out;
    for (const char* id : list)
        out.push_back(QString::fromLatin1(id));
    return out;
}

} // namespace tessary::test
