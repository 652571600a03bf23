#include "TessaryCore/notes/NativeGranolaTranscriptStore.h"
#include "TessaryCore/notes/NativeNotionStore.h"
#include "TessaryCore/notes/NativeTodoistDetailStore.h"
#include "tests/notes/NotesFixture.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

using standin::GranolaModule;
using standin::NotionModule;
using standin::Scripted;
using standin::TodoistModule;

constexpr auto invalidURL = APIError::Kind::invalidURL;

class NotesOverHTTP : public NotesFixture { };

// An id is one path segment whatever it holds; one that would name another path is never sent.
TEST_F(NotesOverHTTP, IdsTravelAsOneSegmentAndPathLikeIdsAreRefusedBeforeSending)
{
    // This id holds a slash and a space. Left as it is, the slash would split it into two path
    // segments, so it must go out as %2F, and the space as %20.
    const NativeGranolaDetail meeting = runTask(granola->granolaMeeting(GranolaModule::meetingID(3), token));
    EXPECT_EQ(meeting.id, QStringLiteral("mtg/standup 3"));
    EXPECT_EQ(requestsTo("GET", "/api/v1/granola/meetings/").last().target,
              QByteArray("/api/v1/granola/meetings/mtg%2Fstandup%203"));
    // The slash in the id is escaped, while the one before "transcript" is a real separator. The
    // path prefix matches both kinds of request, so last() picks the newest.
    runTask(granola->granolaTranscript(GranolaModule::meetingID(3), 0, token));
    EXPECT_EQ(requestsTo("GET", "/api/v1/granola/meetings/").last().target,
              QByteArray("/api/v1/granola/meetings/mtg%2Fstandup%203/transcript?offset=0"));
    // The plus sign is escaped as %2B, since some decoders read a bare plus as a space.
    const NativeTodoistDetail task = runTask(todoist->todoistTask(TodoistModule::taskID(5), token));
    EXPECT_EQ(task.object.id, QStringLiteral("td/5 a+b"));
    EXPECT_EQ(requestsTo("GET", "/api/v1/todoist/tasks/").last().target,
              QByteArray("/api/v1/todoist/tasks/td%2F5%20a%2Bb"));
    const NativeNotionContent page = runTask(notion->notionPage(NotionModule::pageID(2), token));
    EXPECT_EQ(page.page.id, QStringLiteral("pg/2 notes"));
    EXPECT_EQ(requestsTo("GET", "/api/v1/notion/pages/").last().target,
              QByteArray("/api/v1/notion/pages/pg%2F2%20notes"));

    // Ids the stand-in does not know still go out as one segment: it answers 404.
    for (const auto& [id, segment] : {std::pair{QStringLiteral("%2F"), QByteArray("%252F")},
                                      std::pair{QStringLiteral("a.b_c~d"), QByteArray("a.b_c~d")},
                                      std::pair{QString(300, u'x'), QByteArray(300, 'x')}}) {
        // In "%2F" the percent sign itself is escaped, giving %252F, so the server decodes it back
        // to the three characters of the id and not to a slash. Dots, underscores and tildes stay
        // as they are, and 300 characters go out uncut.
        EXPECT_EQ(kindOf(failureOf(notion->notionPage(id, token))), APIError::Kind::httpError);
        EXPECT_EQ(requestsTo("GET", "/api/v1/notion/pages/").last().target, "/api/v1/notion/pages/" + segment);
    }

    // Empties the log so that the check after the loop covers just the refused calls.
    server->clearRequests();
    // An empty id would leave the path of the list, and URL handling takes "." and ".." as steps
    // within a path. Each of them would address something other than one item.
    for (const QString& id : {QString(), QStringLiteral("."), QStringLiteral("..")}) {
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(kindOf(failureOf(granola->granolaMeeting(id, token))), invalidURL);
        EXPECT_EQ(kindOf(failureOf(granola->granolaTranscript(id, 0, token))), invalidURL);
        EXPECT_EQ(kindOf(failureOf(todoist->todoistTask(id, token))), invalidURL);
        // The edit itself is within the limits, so the id is the one reason for the refusal.
        EXPECT_EQ(
            kindOf(failureOf(todoist->updateTodoistTask(id, {QStringLiteral("x"), {}, QStringLiteral("p1")}, token))),
            invalidURL);
        EXPECT_EQ(kindOf(failureOf(todoist->completeTodoistTask(id, token))), invalidURL);
        EXPECT_EQ(kindOf(failureOf(notion->notionPage(id, token))), invalidURL);
    }
    // Here the id is an ordinary one and the negative offset is what gets the call refused, with
    // the same error kind.
    EXPECT_EQ(kindOf(failureOf(granola->granolaTranscript(QStringLiteral("mtg_0001"), -1, token))), invalidURL);
    EXPECT_TRUE(server->requests().isEmpty());

    // 401 is always the unauthorized case.
    EXPECT_EQ(kindOf(failureOf(granola->granolaMeetings(QStringLiteral("unknown")))), APIError::Kind::unauthorized);
}

TEST_F(NotesOverHTTP, GranolaListsMeetingsAndPagesATranscriptToItsEnd)
{
    const NativeGranolaPage page = runTask(granola->granolaMeetings(token));
    EXPECT_EQ(page.meetings.size(), size_t(GranolaModule::meetingCount));
    const auto list = requestsTo("GET", "/api/v1/granola/meetings");
    EXPECT_EQ(list.last().target, QByteArray("/api/v1/granola/meetings")) << "the list carries no query string";
    EXPECT_EQ(list.last().header("Authorization"), "Bearer " + token.toUtf8());
    EXPECT_EQ(list.last().header("Accept"), "application/json");

    NativeGranolaTranscriptStore store;
    const QString id = GranolaModule::meetingID(7);
    runTask(store.load(id, token, false, *granola));
    // Counts the first page too. The limit of 100 keeps the test from running on if paging doesn't
    // end.
    int pages = 1;
    while (store.nextOffset() && pages < 100) {
        runTask(store.load(id, token, true, *granola));
        ++pages;
    }
    EXPECT_EQ(store.text(), GranolaModule::transcript(7));
    EXPECT_FALSE(store.limited());
    // The text was joined from more than three pages, so the comparison above covers several
    // joins.
    EXPECT_GT(pages, 3);

    // A backend whose next offset never grows, or that never ends, stops as "limited".
    server->module<GranolaModule>().transcriptOffsetStalls = true;
    // The transcript is complete at this point, so without a reset the next load would send
    // nothing.
    store.reset();
    runTask(store.load(id, token, false, *granola));
    EXPECT_TRUE(store.limited());
    // One page is kept and paging ends there, because its next offset isn't greater than the 0
    // that was asked for.
    EXPECT_EQ(store.text()->size(), GranolaModule::transcriptPage);
    // The first flag is taken back before the second is set, so that the bound ends paging this
    // time and not a stalled offset.
    server->module<GranolaModule>().transcriptOffsetStalls = false;
    server->module<GranolaModule>().endlessTranscript = true;
    server->clearRequests();
    // A small bound of its own lets the test reach the end in few requests.
    NativeGranolaTranscriptStore bounded(nullptr, 20000);
    runTask(bounded.load(id, token, false, *granola));
    for (int round = 0; bounded.nextOffset() && round < 50; ++round)
        runTask(bounded.load(id, token, true, *granola));
    EXPECT_TRUE(bounded.limited());
    EXPECT_EQ(bounded.text()->size(), 20000);
    // The loop would allow 51 requests, so a count below 20 shows that the store stopped by itself
    // at its bound.
    EXPECT_LT(requestsTo("GET", "/api/v1/granola/meetings/").size(), 20);
}

TEST_F(NotesOverHTTP, AHugeTranscriptIsCutToTheBoundAndLostAccessAsksForReconnecting)
{
    const QString id = GranolaModule::meetingID(1);
    const QString path = QStringLiteral("/api/v1/granola/meetings/") + id + QStringLiteral("/transcript");
    // Builds a transcript answer that is marked truncated. The text is made of one ASCII letter,
    // so its size is the same in bytes and in text units.
    const auto page = [](qsizetype size, qint64 next) {
        return QJsonDocument(
                   QJsonObject{{"transcript", QString(size, u'w')}, {"truncated", true}, {"next_offset", next}})
            .toJson(QJsonDocument::Compact);
    };
    // A page past the transport's cap fails whole: none of it is shown.
    server->script("GET", path,
                   Scripted{.status = 200,
                            .body = page(10 * 1024 * 1024, 20000000),
                            .headers = {{"Content-Type", "application/json"}}});
    NativeGranolaTranscriptStore store;
    runTask(store.load(id, token, false, *granola));
    // The answer is too large to be taken in at all, which is a failure and not a cut. There is an
    // error text, and the limited mark stays off because it stands for text that is shown in part.
    EXPECT_TRUE(store.error().has_value());
    EXPECT_TRUE(!store.text() || store.text()->isEmpty());
    EXPECT_FALSE(store.limited());

    // Pages within the cap join up to the bound, where paging ends.
    const qsizetype third = NativeGranolaTranscriptStore::defaultMaxTextUnits * 3 / 4;
    // Each page is three quarters of the bound, so two make one and a half times the bound and the
    // second is cut to a third of its length. One scripted answer serves both requests, hence
    // times = 2.
    server->script(
        "GET", path,
        Scripted{
            .status = 200, .body = page(third, third), .headers = {{"Content-Type", "application/json"}}, .times = 2});
    store.reset();
    runTask(store.load(id, token, false, *granola));
    runTask(store.load(id, token, true, *granola));
    ASSERT_TRUE(store.text());
    // The exact size shows that the second page was joined as far as it fits and not dropped
    // whole.
    EXPECT_EQ(store.text()->size(), NativeGranolaTranscriptStore::defaultMaxTextUnits);
    EXPECT_TRUE(store.limited());
    EXPECT_FALSE(store.nextOffset());

    connect(QStringLiteral("granola"), false);
    // The store still holds the cut text, and with a first page in place a load would send
    // nothing, so the lost connection would go unnoticed without this reset.
    store.reset();
    runTask(store.load(id, token, false, *granola));
    EXPECT_TRUE(store.needsReconnect());
}

TEST_F(NotesOverHTTP, TodoistQueriesBodiesAndAChangeThatReallyChangesTheTask)
{
    // An empty search is still sent as "search=", while a missing cursor is left out of the query.
    runTask(todoist->todoistTasks(QStringLiteral("today"), {}, std::nullopt, token));
    runTask(todoist->todoistTasks(QStringLiteral("project:proj_1"), QStringLiteral("a+b & #c"),
                                  QStringLiteral("tasks~50"), token));
    auto lists = requestsTo("GET", "/api/v1/todoist/tasks");
    EXPECT_EQ(lists[0].target, QByteArray("/api/v1/todoist/tasks?view=today&search="));
    // The ampersand and the hash have to be escaped, or they would end the value or the whole
    // query. The colon in the view and the tilde in the cursor are sent as they are.
    EXPECT_EQ(lists[1].target,
              QByteArray("/api/v1/todoist/tasks?view=project:proj_1&search=a%2Bb%20%26%20%23c&cursor=tasks~50"));
    // The search goes as its first 1,000 characters; an emoji with its modifier is one.
    const QString emoji = QStringLiteral("👍🏽");
    // Each of these emoji is two code points and four UTF-16 units. The 1,000 characters kept are
    // thus 4,000 units; a cut at 1,000 units would leave 250 emoji.
    runTask(todoist->todoistTasks(QStringLiteral("all"), emoji.repeated(1200), std::nullopt, token));
    const QByteArray sent = requestsTo("GET", "/api/v1/todoist/tasks").last().target;
    // The target is decoded fully before comparing, so the check is on the characters and not on
    // their percent form.
    const QString search =
        QUrlQuery(QUrl(QString::fromLatin1(sent)).query()).queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded);
    EXPECT_EQ(search, emoji.repeated(1000));

    const QString id = TodoistModule::taskID(12);
    const NativeTodoistDetail changed =
        runTask(todoist->updateTodoistTask(id, {QStringLiteral("Renamed"), QString(), QStringLiteral("p1")}, token));
    EXPECT_EQ(changed.object.content, QStringLiteral("Renamed"));
    const auto patch = requestsTo("PATCH", "/api/v1/todoist/tasks/").last();
    // The body is compared byte for byte. QJsonObject keeps its keys sorted, so the order is
    // fixed, and the empty description is sent as an empty string and not left out.
    EXPECT_EQ(patch.body, QByteArray(R"({"content":"Renamed","description":"","priority":"p1"})"));
    EXPECT_EQ(patch.header("Content-Type"), "application/json");
    EXPECT_TRUE(patch.header("Accept").isEmpty());
    // Read back with a new request, so this shows the stored task and not just the answer to the
    // update.
    EXPECT_EQ(runTask(todoist->todoistTask(id, token)).object.priority, QStringLiteral("p1")) << "the change is kept";
    runTask(todoist->completeTodoistTask(id, token));
    const auto complete = requestsTo("POST", "/api/v1/todoist/tasks/").last();
    EXPECT_EQ(complete.target, "/api/v1/todoist/tasks/" + id.toLatin1() + "/complete");
    // Completing needs no data, but the request still carries an empty JSON object as its body.
    EXPECT_EQ(complete.body, QByteArray("{}"));
    EXPECT_TRUE(complete.header("Accept").isEmpty());
    // A completed task can still be fetched by its id and is marked as checked.
    EXPECT_TRUE(runTask(todoist->todoistTask(id, token)).object.checked);

    server->clearRequests();
    // Each edit breaks one rule: content of white space alone, content one character over 500, a
    // description one character over 16,000, and no priority. They are refused before sending,
    // which the empty log confirms.
    for (const NativeTodoistEdit& bad :
         {NativeTodoistEdit{QStringLiteral(" \n"), {}, QStringLiteral("p1")},
          NativeTodoistEdit{QString(501, u'x'), {}, QStringLiteral("p1")},
          NativeTodoistEdit{QStringLiteral("x"), QString(16001, u'x'), QStringLiteral("p1")},
          NativeTodoistEdit{QStringLiteral("x"), {}, QString()}})
        EXPECT_EQ(kindOf(failureOf(todoist->updateTodoistTask(id, bad, token))), invalidURL);
    EXPECT_TRUE(server->requests().isEmpty());
    // Content and description sit exactly on their limits, so a check that is off by one would
    // refuse this edit.
    runTask(todoist->updateTodoistTask(id, {QString(500, u'x'), QString(16000, u'y'), QStringLiteral("p4")}, token));
    EXPECT_EQ(server->requests().size(), 1) << "the limits themselves pass";
}

TEST_F(NotesOverHTTP, AnAnswerAboutAnotherTaskLeavesTheChangeInDoubtUntilARefresh)
{
    NativeTodoistDetailStore store;
    const QString id = TodoistModule::taskID(40);
    // The store must hold a task before it can change one, and submit takes no id of its own.
    runTask(store.load(id, token, *todoist));
    ASSERT_TRUE(store.detail());
    server->module<TodoistModule>().nextChangeAnswersAnotherTask = true;
    // The answer names another task, so the store can't tell whether its change was made. It
    // reports false, keeps the task it had and marks the change as uncertain.
    EXPECT_FALSE(
        runTask(store.submit(NativeTodoistEdit{QStringLiteral("Renamed"), {}, QStringLiteral("p2")}, token, *todoist)));
    EXPECT_TRUE(store.uncertain());
    EXPECT_EQ(store.detail()->object.id, id);
    // Loading the task again settles the doubt, because the server's own copy shows whether the
    // change went in.
    runTask(store.load(id, token, *todoist));
    EXPECT_FALSE(store.uncertain());
    EXPECT_EQ(store.detail()->object.content, QStringLiteral("Renamed")) << "the stand-in applied it after all";

    // Completion goes only through the guard; a held answer shows the change pending meanwhile.
    server->script("POST", QStringLiteral("/api/v1/todoist/tasks/") + id + QStringLiteral("/complete"),
                   Scripted{.delayMs = 200});
    // No edit means completing the task. The scripted delay of 200 ms keeps the answer away long
    // enough to see the pending state, which is set as soon as submit returns.
    auto completing = store.submit(std::nullopt, token, *todoist);
    EXPECT_TRUE(store.pending());
    EXPECT_TRUE(runTask(std::move(completing)));
    EXPECT_EQ(store.notice(), QStringLiteral("Task completed"));

    connect(QStringLiteral("todoist"), false);
    // For this store lost access shows as an error text, where the transcript store has
    // needsReconnect().
    runTask(store.load(id, token, *todoist));
    EXPECT_EQ(store.error(), QStringLiteral("Reconnect to restore access."));
}

TEST_F(NotesOverHTTP, NotionHomeCollectionsSearchAndPagingToTheEnd)
{
    // Without a section the target has no query string at all; with one it is added as a
    // parameter.
    runTask(notion->notionHome(std::nullopt, token));
    runTask(notion->notionHome(NativeNotionSection::shared, token));
    runTask(notion->notionPages(QStringLiteral("a+b #1"), std::nullopt, std::nullopt, token));
    // When a section is given, it goes out as the collection and the search text isn't sent. The
    // first call has no section, so its text is sent as the query.
    runTask(notion->notionPages(QStringLiteral("ignored"), NativeNotionSection::private_, QStringLiteral("pages~25"),
                                token));
    const auto home = requestsTo("GET", "/api/v1/notion/home");
    EXPECT_EQ(home[0].target, QByteArray("/api/v1/notion/home"));
    EXPECT_EQ(home[1].target, QByteArray("/api/v1/notion/home?section=shared"));
    const auto lists = requestsTo("GET", "/api/v1/notion/pages");
    EXPECT_EQ(lists[0].target, QByteArray("/api/v1/notion/pages?query=a%2Bb%20%231"));
    EXPECT_EQ(lists[1].target, QByteArray("/api/v1/notion/pages?collection=private&cursor=pages~25"));

    NativeNotionStore store;
    runTask(store.load({}, NativeNotionSection::shared, token, false, std::nullopt, *notion));
    int rounds = 0;
    // Goes on until a page comes without a cursor. The 100 rounds keep the test from running on if
    // the cursors don't end.
    while (store.collection()->next_cursor && rounds++ < 100)
        runTask(store.load({}, NativeNotionSection::shared, token, true, std::nullopt, *notion));
    EXPECT_EQ(store.collection()->pages.size(), size_t(NotionModule::pageCount / 3));
    server->module<NotionModule>().repeatCursor = true;
    // Loading another section with false starts a new list, so the shared pages and their cursor
    // play no part in what follows.
    runTask(store.load({}, NativeNotionSection::recent, token, false, std::nullopt, *notion));
    // The second page comes back with the cursor it was asked for with. Following it would fetch
    // the same page over and over, so the store drops it.
    runTask(store.load({}, NativeNotionSection::recent, token, true, std::nullopt, *notion));
    EXPECT_FALSE(store.collection()->next_cursor) << "a cursor answered again ends paging";

    const NativeNotionContent content = runTask(notion->notionPage(NotionModule::pageID(1), token));
    // Just the presence of each kind is checked, so the page may hold the blocks in any order and
    // repeat them.
    QStringList kinds;
    for (const auto& block : content.blocks)
        kinds << block.type;
    for (const char* kind : {"heading", "paragraph", "bullet", "todo", "quote", "toggle"})
        EXPECT_TRUE(kinds.contains(QString::fromLatin1(kind))) << kind;

    connect(QStringLiteral("notion"), false);
    // The load itself doesn't throw on lost access; the store keeps the reason as a status that
    // can be read afterwards.
    runTask(store.load({}, std::nullopt, token, false, std::nullopt, *notion));
    EXPECT_EQ(store.accessStatus(), QStringLiteral("reconnect_required"));
}

} // namespace
} // namespace tessary::test
