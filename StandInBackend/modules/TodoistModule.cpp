#include "StandInBackend/modules/TodoistModule.h"

#include "StandInBackend/AccountRoom.h"
#include "StandInBackend/modules/ProviderGate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTimeZone>

namespace tessary::standin {

namespace {

// catalog() reads this table by project index up to projectCount, so it needs at least that many
// names.
const char* const todoistProjectNames[] = {"Inbox",     "Work",         "Home",         "Side project",
                                           "Groceries", "Reading list", "Garden",       "Travel",
                                           "Fitness",   "Finances",     "Team offsite", "Learning"};
const char* const todoistVerbs[] = {"Review", "Call", "Write", "Book", "Plan", "Pay", "Fix", "Order"};
const char* const todoistObjects[] = {"the quarterly report", "the dentist", "release notes",
                                      "train tickets",        "the sprint",  "the electricity bill",
                                      "the garden gate",      "printer ink"};

// Turns an id from a request back into an index, or -1. Comparing with taskID() at the end lets
// just one spelling of each id through: "td_007" parses as 7 but is refused because taskID(7) is
// "td_7", and "td_5" is refused because task 5 has the special id.
int taskIndexOf(const QString& id)
{
    if (id == TodoistModule::taskID(5))
        return 5;
    if (!id.startsWith(u"td_"))
        return -1;
    bool ok = false;
    const int index = id.mid(3).toInt(&ok);
    return ok && index >= 0 && index < TodoistModule::taskCount && TodoistModule::taskID(index) == id ? index : -1;
}

QString taskCursorFor(int offset)
{
    return QStringLiteral("tasks~%1").arg(offset);
}

} // namespace

TodoistModule::TodoistModule() : today_(QDate::currentDate()) { }

QString TodoistModule::taskID(int index)
{
    // One id holds a slash, a space and a plus: it must still travel as one path segment.
    if (index == 5)
        return QStringLiteral("td/5 a+b");
    return QStringLiteral("td_%1").arg(index);
}

QString TodoistModule::projectID(int index)
{
    return QStringLiteral("proj_%1").arg(index);
}

// Builds the unchanged task from its index and today_ alone, so the same index gives the same task
// on every read. Task 13, for example, is "Pay the dentist (13)" in proj_1 with priority p4, open,
// due today at 15:30 UTC, not recurring, labelled home and errand.
QJsonObject TodoistModule::seed(int index) const
{
    QJsonObject t{
        {"id", taskID(index)},
        {"content",
         QStringLiteral("%1 %2 (%3)")
             .arg(QLatin1StringView(todoistVerbs[index % 8]), QLatin1StringView(todoistObjects[(index / 8) % 8]))
             .arg(index)},
        {"description", index % 4 == 0 ? QStringLiteral("Notes for this task: check the details first.") : QString()},
        {"projectId", projectID(index % projectCount)},
        {"priority", QStringLiteral("p%1").arg(1 + (index * 3) % 4)},
        {"checked", index % 97 == 3}};
    // Remainders 4 and 5 get no dueDate key at all, which list() and detail() test with
    // contains(). Remainder 2 falls 3 to 22 days ahead: task 8 is due in 11 days.
    switch (index % 6) {
    case 0: t.insert("dueDate", today_.toString(Qt::ISODate)); break;
    case 1: t.insert("dueDate", QDateTime(today_, QTime(15, 30), QTimeZone::utc()).toString(Qt::ISODateWithMs)); break;
    case 2: t.insert("dueDate", today_.addDays(3 + index % 20).toString(Qt::ISODate)); break;
    case 3: t.insert("dueDate", today_.addDays(-1).toString(Qt::ISODate)); break;
    default: break;
    }
    if (index % 17 == 4)
        t.insert("recurring", true);
    else if (index % 17 == 9)
        t.insert("recurring", QStringLiteral("every Monday"));
    else
        t.insert("recurring", false);
    if (index % 3 == 0)
        t.insert("labels", QJsonArray{"work"});
    else if (index % 4 == 1)
        t.insert("labels", QJsonArray{"home", "errand"});
    // Must agree with detail(), which lists the task after an index ending in 8 as its child: task
    // 19 names td_18 as parent.
    if (index % 10 == 9)
        t.insert("parentId", taskID(index - 1));
    if (index % 53 == 7)
        t.insert("isUncompletable", true);
    return t;
}

QJsonObject TodoistModule::task(const QUuid& user, int index) const
{
    const auto account = changes_.constFind(user);
    // A changed copy is a whole task, not a set of differences, so it replaces the seed outright.
    if (account != changes_.cend())
        if (const auto changed = account->constFind(index); changed != account->cend())
            return *changed;
    return seed(index);
}

QJsonObject TodoistModule::detail(const QUuid& user, int index) const
{
    QJsonObject d{{"object", task(user, index)}};
    // Here the answer leaves out childCount, hasMoreChildren and children altogether. This test
    // comes first, so task 198 reports the error although td_199 names it as parent.
    if (index % 37 == 13) {
        d.insert("childrenError", QStringLiteral("Subtasks could not be read."));
        return d;
    }
    // Every tenth task is the subtask of the one before it.
    QJsonArray children;
    if (index % 10 == 8 && index + 1 < taskCount) {
        const QJsonObject child = task(user, index + 1);
        QJsonObject c{
            {"id", child.value("id")}, {"content", child.value("content")}, {"checked", child.value("checked")}};
        if (child.contains("dueDate"))
            c.insert("dueDate", child.value("dueDate"));
        children.append(c);
    }
    d.insert("childCount", children.size());
    d.insert("hasMoreChildren", false);
    d.insert("children", children);
    return d;
}

void TodoistModule::install(StandInServer& server)
{
    server_ = &server;
    server.route("GET", QStringLiteral("/api/v1/todoist/catalog"), [this](const Request& r) { return catalog(r); });
    server.route("GET", QStringLiteral("/api/v1/todoist/tasks"), [this](const Request& r) { return list(r); });
    server.route("GET", QStringLiteral("/api/v1/todoist/tasks/{id}"), [this](const Request& r) { return one(r); });
    server.route("PATCH", QStringLiteral("/api/v1/todoist/tasks/{id}"), [this](const Request& r) { return edit(r); });
    server.route("POST", QStringLiteral("/api/v1/todoist/tasks/{id}/complete"),
                 [this](const Request& r) { return complete(r); });
}

Response TodoistModule::catalog(const Request& request)
{
    const auto gate = ProviderGate::check(*server_, request, QStringLiteral("todoist"));
    if (gate.refusal)
        return *gate.refusal;
    QJsonArray projects;
    for (int i = 0; i < projectCount; ++i)
        projects.append(QJsonObject{{"id", projectID(i)},
                                    {"name", QLatin1StringView(todoistProjectNames[i]).toString()},
                                    {"isShared", i == 4 || i == 10},
                                    {"inboxProject", i == 0}});
    // The query texts are not evaluated; list() matches the ids, as in "filter:f1". A filter added
    // here needs its own branch there, or its view stays empty.
    const QJsonArray filters{QJsonObject{{"id", "f1"}, {"name", "Priority 1"}, {"query", "p1"}},
                             QJsonObject{{"id", "f2"}, {"name", "Work"}, {"query", "@work"}},
                             QJsonObject{{"id", "f3"}, {"name", "Dated"}, {"query", "has date"}}};
    return Response::json(QJsonObject{{"projects", projects}, {"filters", filters}});
}

Response TodoistModule::list(const Request& request)
{
    const auto gate = ProviderGate::check(*server_, request, QStringLiteral("todoist"));
    if (gate.refusal)
        return *gate.refusal;
    if (!request.query.hasQueryItem(QStringLiteral("view")) || !request.query.hasQueryItem(QStringLiteral("search")))
        return Response::error(422, QStringLiteral("view and search are required"));
    const QString view = request.query.queryItemValue(QStringLiteral("view"), QUrl::FullyDecoded);
    const QString search = request.query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded);
    const QString sent = request.query.queryItemValue(QStringLiteral("cursor"), QUrl::FullyDecoded);
    int offset = 0;
    // A cursor without the prefix leaves ok false and is refused like a bad number. "tasks~50"
    // resumes after 50 matches, not at task 50.
    if (!sent.isEmpty()) {
        bool ok = false;
        offset = sent.startsWith(u"tasks~") ? sent.mid(6).toInt(&ok) : -1;
        if (!ok || offset < 0)
            return Response::error(400, QStringLiteral("Unknown cursor"));
    }
    // Search applies to every view. The order of the rest matters: "all" is accepted before the
    // open test and so includes completed tasks, while the later views hold open ones. An unknown
    // view matches nothing and gives an empty page.
    const auto keep = [&](const QJsonObject& t) {
        const bool open = !t.value("checked").toBool();
        if (!search.isEmpty() && !t.value("content").toString().contains(search, Qt::CaseInsensitive))
            return false;
        if (view == u"all")
            return true;
        if (!open)
            return false;
        // Takes overdue tasks too. The first ten characters are the date in both forms of dueDate,
        // with and without a time.
        if (view == u"today") {
            const QString due = t.value("dueDate").toString();
            return !due.isEmpty() && QDate::fromString(due.left(10), Qt::ISODate) <= today_;
        }
        if (view.startsWith(u"project:"))
            return t.value("projectId").toString() == view.mid(8);
        if (view == u"filter:f1")
            return t.value("priority").toString() == u"p1";
        if (view == u"filter:f2")
            return t.value("labels").toArray().contains(QJsonValue(QStringLiteral("work")));
        if (view == u"filter:f3")
            return t.contains("dueDate");
        return false;
    };
    QJsonArray page;
    int matched = 0;
    bool hasMore = false;
    for (int i = 0; i < taskCount; ++i) {
        const QJsonObject t = task(*gate.user, i);
        if (!keep(t))
            continue;
        // With offset 50, matches 0 to 49 are skipped and 50 to 99 fill the page; match 100 then
        // proves there is more. Looking for that extra match keeps hasMore false when the matches
        // end exactly with a full page.
        if (matched++ < offset)
            continue;
        if (page.size() == tasksPerPage) {
            hasMore = true;
            break;
        }
        page.append(t);
    }
    QJsonObject answer{{"tasks", page}, {"hasMore", hasMore}};
    // The repeated cursor is sent even on the last page, but not in answer to a first request,
    // which has no cursor to repeat.
    if (repeatCursor && !sent.isEmpty())
        answer.insert("nextCursor", sent);
    else if (hasMore)
        answer.insert("nextCursor", taskCursorFor(offset + tasksPerPage));
    return Response::json(answer);
}

// The gate is asked before the id is looked at, so its refusal wins over a 404. On a refusal, user
// and index keep their defaults, so callers must test refusal before they use them.
TodoistModule::Target TodoistModule::target(const Request& request) const
{
    const auto gate = ProviderGate::check(*server_, request, QStringLiteral("todoist"));
    if (gate.refusal)
        return {gate.refusal};
    const int index = taskIndexOf(request.params.value(QStringLiteral("id")));
    if (index < 0)
        return {Response::error(404, QStringLiteral("Task not found"))};
    return {std::nullopt, *gate.user, index};
}

Response TodoistModule::one(const Request& request)
{
    const Target to = target(request);
    if (to.refusal)
        return *to.refusal;
    return Response::json(detail(to.user, to.index));
}

// Call this after the change is stored, since detail() reads it back. The script flag is cleared
// as it is read, so it affects one answer; the neighbour wraps, with task 2999 answered as task 0.
Response TodoistModule::changed(const QUuid& user, int index)
{
    if (std::exchange(nextChangeAnswersAnotherTask, false))
        return Response::json(detail(user, (index + 1) % taskCount));
    return Response::json(detail(user, index));
}

// Asks the room for the difference in size, not the whole task. A first change pays itemBytes plus
// its JSON; a later one that grows the JSON from 300 to 350 bytes asks for 50, and one that
// shrinks it asks for a negative amount. When the room refuses, nothing is stored and the task
// stays as it was.
std::optional<Response> TodoistModule::keepChange(const QUuid& user, int index, const QJsonObject& task)
{
    const auto held = [](const QJsonObject& t) {
        return AccountRoom::itemBytes + QJsonDocument(t).toJson(QJsonDocument::Compact).size();
    };
    const auto account = changes_.constFind(user);
    const qsizetype before = account != changes_.cend() && account->contains(index) ? held(account->value(index)) : 0;
    if (auto refused =
            server_->room().hold(user, held(task) - before, QStringLiteral("There is no room for more changes.")))
        return refused;
    changes_[user].insert(index, task);
    return std::nullopt;
}

Response TodoistModule::edit(const Request& request)
{
    const Target to = target(request);
    if (to.refusal)
        return *to.refusal;
    // The longest description, every unit of it written as an escape.
    if (auto refused = bodyTooLarge(request, 8 * 16000))
        return *refused;
    const auto body = request.jsonObject();
    if (!body || body->size() != 3 || !body->value("content").isString() || !body->value("description").isString()
        || !body->value("priority").isString())
        return Response::error(422, QStringLiteral("content, description and priority are required"));
    const QString content = body->value("content").toString();
    const QString description = body->value("description").toString();
    const QString priority = body->value("priority").toString();
    static const QStringList priorities{"p1", "p2", "p3", "p4"};
    // Lengths count UTF-16 units. Trimming serves only the test for blank content; the text is
    // stored with its spaces.
    if (content.trimmed().isEmpty() || content.size() > 500 || description.size() > 16000
        || !priorities.contains(priority))
        return Response::error(422, QStringLiteral("The edit is not valid"));
    // Starting from the account's current copy keeps its other fields, such as checked after a
    // completion.
    QJsonObject t = task(to.user, to.index);
    t.insert("content", content);
    t.insert("description", description);
    t.insert("priority", priority);
    if (auto refused = keepChange(to.user, to.index, t))
        return *refused;
    return changed(to.user, to.index);
}

Response TodoistModule::complete(const Request& request)
{
    const Target to = target(request);
    if (to.refusal)
        return *to.refusal;
    const auto body = request.jsonObject();
    if (!body || !body->isEmpty())
        return Response::error(422, QStringLiteral("The completion takes an empty object"));
    // Completing a task a second time succeeds: the copy is unchanged, so the room is asked for 0
    // more bytes.
    QJsonObject t = task(to.user, to.index);
    t.insert("checked", true);
    if (auto refused = keepChange(to.user, to.index, t))
        return *refused;
    return changed(to.user, to.index);
}

} // namespace tessary::standin
