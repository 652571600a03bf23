#include "Tessary/api/NotesAPI.h"

#include "Tessary/api/APIClient.h"
#include "TessaryCore/base/TextCount.h"

namespace tessary {

namespace {

const QString granolaMeetingsPath = QStringLiteral("/api/v1/granola/meetings");
const QString todoistTasksPath = QStringLiteral("/api/v1/todoist/tasks");
const QString notionPagesPath = QStringLiteral("/api/v1/notion/pages");

// One entry below `root`, its id as one encoded segment.
QString entryPath(const QString& root, const QString& id)
{
    // An id holding "/" stays one segment and cannot reach a deeper path. Suffixes such as
    // "/transcript" or "/complete" are therefore added after this call, not passed in as part of
    // the id.
    return root + u'/' + APIClient::pathSegment(id);
}

// A notesChange carries its body with "Content-Type" and no "Accept".
HTTPRequest notesChange(APIClient& api, const QString& path, const QByteArray& method, QByteArray body,
                        const QString& token)
{
    HTTPRequest request = api.makeRequest(path, {}, method, std::move(body), token);
    // Header names are case-insensitive, so "accept" is removed as well; the other headers stay as
    // makeRequest() set them.
    request.headers.removeIf(
        [](const auto& header) { return header.first.compare("Accept", Qt::CaseInsensitive) == 0; });
    return request;
}

} // namespace

// ---- Granola ----

QCoro::Task<NativeGranolaPage> GranolaAPI::granolaMeetings(QString token)
{
    auto pending = api_.get<NativeGranolaPage>(granolaMeetingsPath, {}, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeGranolaDetail> GranolaAPI::granolaMeeting(QString id, QString token)
{
    auto pending = api_.get<NativeGranolaDetail>(entryPath(granolaMeetingsPath, id), {}, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeGranolaTranscriptPage> GranolaAPI::granolaTranscript(QString id, qint64 offset, QString token)
{
    // Offset 0 is valid and is sent; -1 throws without a request.
    if (offset < 0)
        throw APIError::invalidURL();
    const APIClient::QueryItems items{{QStringLiteral("offset"), QString::number(offset)}};
    const QString path = entryPath(granolaMeetingsPath, id) + QStringLiteral("/transcript");
    auto pending = api_.get<NativeGranolaTranscriptPage>(path, items, std::move(token));
    co_return co_await std::move(pending);
}

// ---- Todoist ----

QCoro::Task<NativeTodoistCatalog> TodoistAPI::todoistCatalog(QString token)
{
    auto pending = api_.get<NativeTodoistCatalog>(QStringLiteral("/api/v1/todoist/catalog"), {}, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeTodoistPage> TodoistAPI::todoistTasks(QString view, QString search, std::optional<QString> cursor,
                                                        QString token)
{
    // The search is cut to its first 1000 graphemes, not UTF-16 units, so a character built from
    // several units is never split. A shorter search is sent whole, and an empty one still adds
    // the item.
    APIClient::QueryItems items{{QStringLiteral("view"), view},
                                {QStringLiteral("search"), leftGraphemes(search, maxSearchCharacters)}};
    APIClient::addCursor(items, cursor);
    auto pending = api_.get<NativeTodoistPage>(todoistTasksPath, items, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeTodoistDetail> TodoistAPI::todoistTask(QString id, QString token)
{
    auto pending = api_.get<NativeTodoistDetail>(entryPath(todoistTasksPath, id), {}, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeTodoistDetail> TodoistAPI::updateTodoistTask(QString id, NativeTodoistEdit edit, QString token)
{
    // Uses the same error as a bad offset, so a caller cannot tell from the error kind which input
    // was refused.
    if (!edit.valid())
        throw APIError::invalidURL();
    QByteArray body = json::encodeBytes(edit);
    const QString path = entryPath(todoistTasksPath, id);
    // The token is passed twice in one expression and moved in neither place: the order in which
    // arguments are evaluated is not fixed, so a move could empty it before notesChange() reads
    // it.
    auto pending = api_.perform<NativeTodoistDetail>(notesChange(api_, path, "PATCH", std::move(body), token), token);
    co_return co_await std::move(pending);
}

QCoro::Task<NativeTodoistDetail> TodoistAPI::completeTodoistTask(QString id, QString token)
{
    const QString path = entryPath(todoistTasksPath, id) + QStringLiteral("/complete");
    // The action lies in the path; the body is just an empty JSON object. The answer is decoded as
    // the task's detail, as after an edit.
    auto pending =
        api_.perform<NativeTodoistDetail>(notesChange(api_, path, "POST", QByteArrayLiteral("{}"), token), token);
    co_return co_await std::move(pending);
}

// ---- Notion ----

QCoro::Task<NativeNotionHome> NotionAPI::notionHome(std::optional<NativeNotionSection> section, QString token)
{
    APIClient::QueryItems items;
    // Without a section the parameter is left out, not sent empty.
    if (section)
        items.append({QStringLiteral("section"), NativeNotionSections::rawValue(*section)});
    auto pending = api_.get<NativeNotionHome>(QStringLiteral("/api/v1/notion/home"), items, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeNotionCollection> NotionAPI::notionPages(QString query, std::optional<NativeNotionSection> section,
                                                           std::optional<QString> cursor, QString token)
{
    APIClient::QueryItems items;
    // Section and query exclude each other, and the section wins: with a section and the query
    // "plan" only "collection" is sent, and "plan" is dropped. Without a section "query" is sent
    // even when empty.
    if (section)
        items.append({QStringLiteral("collection"), NativeNotionSections::rawValue(*section)});
    else
        items.append({QStringLiteral("query"), query});
    // Added in both cases, so a section's list and a search page on in the same way.
    APIClient::addCursor(items, cursor);
    auto pending = api_.get<NativeNotionCollection>(notionPagesPath, items, std::move(token));
    co_return co_await std::move(pending);
}

QCoro::Task<NativeNotionContent> NotionAPI::notionPage(QString id, QString token)
{
    // The id is encoded as a segment below the same root that notionPages() lists from.
    auto pending = api_.get<NativeNotionContent>(entryPath(notionPagesPath, id), {}, std::move(token));
    co_return co_await std::move(pending);
}

} // namespace tessary
