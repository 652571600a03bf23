#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/notes/TodoistTasksStore.h"
#include "tests/core/store/RowChangeMirror.h"
#include "tests/notes/FakeNotesClients.h"
#include "tests/support/RunTask.h"

#include <QCoreApplication>

#include <algorithm>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

// The ids here are the ones the tests look up: "project:p2" resolves to Home and "filter:f1" to
// Urgent, while "gone" and "zz" are left out on purpose.
NativeTodoistCatalog catalog()
{
    NativeTodoistCatalog c;
    c.projects = {{QStringLiteral("p1"), QStringLiteral("Work"), false, false},
                  {QStringLiteral("p2"), QStringLiteral("Home"), true, false}};
    c.filters = {{QStringLiteral("f1"), QStringLiteral("Urgent"), QStringLiteral("p1")}};
    return c;
}

// The tasks screen's model, connected with the catalog and a first page of "today".
struct Tasks {
    // The clients, the clock and the token are declared before the model because its initializer
    // uses them; members are built in this order and destroyed in reverse.
    FakeConnectionStatusClient connections;
    FakeTodoistClient todoist;
    ManualClock clock;
    // The model reads this through its lambda whenever it asks for the token, so assigning a new
    // value is how a test switches accounts.
    std::optional<QString> token = QStringLiteral("tok");
    // The lambda holds `this`, so a Tasks object has to stay where it was created; a copy or a
    // move would leave the lambda pointing at the old one.
    TodoistTasksStore model{connections, todoist, [this] { return token; }, clock};

    // A failed ASSERT in here leaves only this helper, not the test that called it.
    void connect(const NativeTodoistPage& first = todoistPage({"a", "b"}, QStringLiteral("c1"), true))
    {
        auto loading = model.loadConnection();
        connections.checks.back().answer(ServiceConnection::withStatus(QStringLiteral("connected")));
        // Lets the store resume after the check and send its two requests. Without this the lists
        // would still be empty and back() on them would be undefined, which the two ASSERTs guard
        // against.
        QCoreApplication::processEvents();
        ASSERT_FALSE(todoist.catalogs.empty());
        ASSERT_FALSE(todoist.pages.empty());
        todoist.catalogs.back().answer(catalog());
        todoist.pages.back().answer(first);
        runTask(std::move(loading));
    }
    // Answers the newest page request, so `load` has to be the one that sent it.
    void answerPage(QCoro::Task<>&& load, const NativeTodoistPage& page)
    {
        todoist.pages.back().answer(page);
        runTask(std::move(load));
    }
};

TEST(TodoistTasksModel, ConnectsThenLoadsTheCatalogAndTheFirstPageSideBySide)
{
    Tasks t;
    t.connect();
    ASSERT_EQ(t.todoist.pages.size(), 1u);
    // The recorded page call holds the view, the search text and the cursor, in that order; a
    // first page goes out with no cursor.
    EXPECT_EQ(t.todoist.pages[0].get<0>(), QStringLiteral("today"));
    EXPECT_EQ(t.todoist.pages[0].get<1>(), QString());
    EXPECT_FALSE(t.todoist.pages[0].get<2>());
    EXPECT_EQ(idsOf(t.model.tasks()), ids({"a", "b"}));
    EXPECT_TRUE(t.model.loaded());
    EXPECT_FALSE(t.model.loading());
    EXPECT_EQ(t.model.outcome(), MiniAppLoadVisit::Outcome::ready);
    // connect() went through loadConnection, yet the store already knows which token that check
    // was for.
    runTask(t.model.onTokenTask({}));
    EXPECT_EQ(t.connections.checks.size(), 1u) << "the same token asks for no connection again";

    t.model.setView(QStringLiteral("project:p2"));
    EXPECT_EQ(t.model.viewTitle(), QStringLiteral("Home"));
    // An id the catalog lacks falls back to a general title: "Project" for a project and "Tasks"
    // for a filter.
    t.model.setView(QStringLiteral("project:gone"));
    EXPECT_EQ(t.model.viewTitle(), QStringLiteral("Project"));
    t.model.setView(QStringLiteral("filter:f1"));
    EXPECT_EQ(t.model.viewTitle(), QStringLiteral("Urgent"));
    t.model.setView(QStringLiteral("filter:zz"));
    EXPECT_EQ(t.model.viewTitle(), QStringLiteral("Tasks"));
    EXPECT_FALSE(t.model.loaded()) << "another view is not loaded until its first page comes";

    // Not connected: no catalog, no tasks, the notice; "Try again" then sends nothing.
    Tasks off;
    auto loading = off.model.loadConnection();
    off.connections.checks.back().answer(ServiceConnection::withStatus(QStringLiteral("reconnect_required")));
    runTask(std::move(loading));
    EXPECT_TRUE(off.todoist.catalogs.empty());
    EXPECT_TRUE(off.todoist.pages.empty());
    EXPECT_EQ(off.model.outcome(), MiniAppLoadVisit::Outcome::accessRequired);
    // Trying again cannot restore access that needs a reconnect, so neither a page nor a second
    // check goes out.
    runTask(off.model.retryLoad());
    EXPECT_TRUE(off.todoist.pages.empty());
    EXPECT_EQ(off.connections.checks.size(), 1u);
}

// Three keys come 100 ms apart, 300 ms in all, which is longer than the 250 ms pause. Nothing may
// be sent by then, so the wait has to start afresh with each key instead of running from the
// first.
TEST(TodoistTasksModel, TypingWaitsAQuarterSecondAndClearingLoadsAtOnce)
{
    Tasks t;
    t.connect();
    CancellationToken typing;
    for (const char* text : {"a", "ab", "abc"}) {
        // Ends the wait started by the previous key. The new token on the next line is needed
        // because a cancelled one stays cancelled and would end the next wait too.
        typing.cancel();
        typing = CancellationToken();
        t.model.setSearch(QString::fromLatin1(text));
        t.model.onKeyTask(typing);
        t.clock.advance(std::chrono::milliseconds(100));
        // Gives a wait that has run out the chance to resume, so a request sent too early would
        // show up in the count.
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(t.todoist.pages.size(), 1u) << "nothing is sent while typing";
    // 100 ms passed after "abc" in the loop, so this makes 300 ms since the last key and the pause
    // is over.
    t.clock.advance(std::chrono::milliseconds(200));
    QCoreApplication::processEvents();
    ASSERT_EQ(t.todoist.pages.size(), 2u);
    EXPECT_EQ(t.todoist.pages[1].get<1>(), QStringLiteral("abc"));
    t.todoist.pages[1].answer(todoistPage({"c"}, std::nullopt, false));
    QCoreApplication::processEvents();

    typing.cancel();
    t.model.setSearch({});
    t.model.onKeyTask({});
    // The clock has not moved and no events were processed since onKeyTask, so the request went
    // out within that call.
    EXPECT_EQ(t.todoist.pages.size(), 3u) << "an empty search loads without the pause";
    t.todoist.pages[2].answer(todoistPage({"a"}, std::nullopt, false));
    QCoreApplication::processEvents();
}

// Each case connects with a first page, may load one further page, and then checks the list, the
// followed rows and whether paging goes on. A page can end paging and still add its tasks: in the
// last case "b" is kept although its cursor "c1" is the one just sent, which would fetch the same
// page again.
TEST(TodoistTasksModel, PagesMergeByIdInPlaceAndPagingEndsByItsRules)
{
    struct Case {
        const char* name;
        NativeTodoistPage first;
        // Absent when the first page alone decides the case.
        std::optional<NativeTodoistPage> second;
        std::vector<QString> tasks;
        // Whether another further page may still be requested after the case's pages are in.
        bool more;
    };
    const std::vector<Case> cases{
        {"a repeated id keeps its first place with the later data",
         todoistPage({"a", "b", "a"}, QStringLiteral("c1"), true), std::nullopt, ids({"a", "b"}), true},
        {"a follow-up page appends new tasks", todoistPage({"a"}, QStringLiteral("c1"), true),
         todoistPage({"a", "b"}, QStringLiteral("c2"), true), ids({"a", "b"}), true},
        {"a follow-up of known tasks ends paging", todoistPage({"a", "b"}, QStringLiteral("c1"), true),
         todoistPage({"b", "a"}, QStringLiteral("c2"), true), ids({"a", "b"}), false},
        {"more without a cursor ends paging", todoistPage({"a"}, std::nullopt, true), std::nullopt, ids({"a"}), false},
        {"an empty cursor ends paging", todoistPage({"a"}, QString(), true), std::nullopt, ids({"a"}), false},
        {"the cursor just sent ends paging", todoistPage({"a"}, QStringLiteral("c1"), true),
         todoistPage({"b"}, QStringLiteral("c1"), true), ids({"a", "b"}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tasks t;
        // The rows a list model keeps, following the store's row changes one edit at a time.
        std::vector<NativeTodoistTask> rows;
        // The kinds of change heard so far, kept apart from the rows because the final rows alone
        // do not tell a reset from edits in place.
        std::vector<RowChange> heard;
        // Connected before the first page is loaded, as the mirror starts empty and has to hear
        // the changes from the beginning.
        QObject::connect(&t.model, &RowsNotifier::rowsChanged, [&](const std::vector<RowChange>& changes) {
            rows = test::applyRowChanges(rows, changes, t.model.tasks());
            heard.insert(heard.end(), changes.begin(), changes.end());
        });
        const auto heardKind = [&](RowChange::Kind kind) {
            return std::any_of(heard.begin(), heard.end(), [kind](const RowChange& r) { return r.kind == kind; });
        };
        NativeTodoistPage first = c.first;
        // Only the repeated-id case has three tasks. Its second "a" gets other content, so the
        // test can tell that the later data won while the place stayed first.
        if (first.tasks.size() == 3)
            first.tasks[2].content = QStringLiteral("later");
        t.connect(first);
        if (c.second) {
            // Drops what the first page announced, so the checks below judge the further page
            // alone.
            heard.clear();
            // True asks for the page after the current cursor; false starts again from the first
            // page.
            auto next = t.model.loadTasks(true);
            EXPECT_EQ(t.todoist.pages.back().get<2>(), c.first.nextCursor);
            t.answerPage(std::move(next), *c.second);
            bool repeats = false;
            for (const auto& task : c.second->tasks)
                for (const auto& shown : c.first.tasks)
                    repeats = repeats || task.id == shown.id;
            EXPECT_EQ(heardKind(RowChange::Kind::changed), repeats) << "a task seen again is redrawn where it stands";
            // The first pages used here hold no repeated ids, so a longer list means new rows. For
            // example {a} followed by {a, b} grows from 1 to 2 and must both insert and change,
            // while {a, b} followed by {b, a} may only change.
            EXPECT_EQ(heardKind(RowChange::Kind::inserted), c.tasks.size() > c.first.tasks.size());
            EXPECT_FALSE(heardKind(RowChange::Kind::reset)) << "a further page keeps the rows shown";
        }
        EXPECT_EQ(idsOf(t.model.tasks()), c.tasks);
        EXPECT_EQ(idsOf(rows), c.tasks) << "the followed rows are the list";
        // Equal ids are not enough: a row that was not announced as changed would keep its old
        // content here.
        for (size_t i = 0; i < rows.size() && i < t.model.tasks().size(); ++i)
            EXPECT_EQ(rows[i].content, t.model.tasks()[i].content) << "row " << i;
        if (c.first.tasks.size() == 3) {
            EXPECT_EQ(t.model.tasks()[0].content, QStringLiteral("later"));
        }
        EXPECT_EQ(t.model.more(), c.more);
        const auto sent = t.todoist.pages.size();
        auto further = t.model.loadTasks(true);
        // The request is counted before the task is run, and when paging has ended the call sends
        // nothing at all.
        EXPECT_EQ(t.todoist.pages.size(), sent + (c.more ? 1 : 0));
        if (c.more)
            t.todoist.pages.back().answer(todoistPage({}, std::nullopt, false));
        runTask(std::move(further));
    }
}

// The catalog loads beside the first page and may be slow: the accepted page alone ends the loading.
TEST(TodoistTasksModel, TheFirstPageEndsTheLoadingWhileTheCatalogIsStillOut)
{
    for (const bool emptyPage : {false, true}) {
        SCOPED_TRACE(emptyPage ? "an empty first page" : "a first page of tasks");
        Tasks t;
        auto connecting = t.model.loadConnection();
        t.connections.checks.back().answer(ServiceConnection::withStatus(QStringLiteral("connected")));
        QCoreApplication::processEvents();
        ASSERT_EQ(t.todoist.catalogs.size(), 1u);
        EXPECT_TRUE(t.model.loading());
        t.todoist.pages.back().answer(emptyPage ? todoistPage({}, std::nullopt, false)
                                                : todoistPage({"a", "b"}, QStringLiteral("c1"), true));
        // The connecting task cannot be run to its end while the catalog is unanswered, so events
        // are processed a few times to let the page answer through.
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
        EXPECT_FALSE(t.model.loading()) << "the catalog still loads";
        EXPECT_TRUE(t.model.loaded());
        EXPECT_EQ(t.model.outcome(), emptyPage ? MiniAppLoadVisit::Outcome::empty : MiniAppLoadVisit::Outcome::ready);
        if (!emptyPage) {
            auto further = t.model.loadTasks(true);
            ASSERT_EQ(t.todoist.pages.size(), 2u) << "a further page goes out";
            // The cursor from the first page is usable before the catalog has arrived.
            EXPECT_EQ(t.todoist.pages.back().get<2>(), QStringLiteral("c1"));
            t.todoist.pages.back().answer(todoistPage({"c"}, std::nullopt, false));
            runTask(std::move(further));
            // A failed refresh keeps its rows and ends its loading too.
            auto refresh = t.model.loadTasks(false);
            t.todoist.pages.back().failStatus(500);
            runTask(std::move(refresh));
            EXPECT_FALSE(t.model.loading());
            EXPECT_EQ(idsOf(t.model.tasks()), ids({"a", "b", "c"}));
            // Partial, as there are still rows to show although the latest load failed.
            EXPECT_EQ(t.model.outcome(), MiniAppLoadVisit::Outcome::partial);
        }
        // The catalog is answered last so that the connecting task can finish; its late arrival
        // must not turn loading on again.
        t.todoist.catalogs.back().answer(catalog());
        runTask(std::move(connecting));
        EXPECT_FALSE(t.model.loading());
    }
}

TEST(TodoistTasksModel, LostAccessCatalogFailureAndAnAccountChange)
{
    Tasks t;
    auto loading = t.model.loadConnection();
    t.connections.checks.back().answer(ServiceConnection::withStatus(QStringLiteral("connected")));
    QCoreApplication::processEvents();
    // The catalog fails while the page succeeds. The tasks stay usable, project names fall back to
    // "Project", and the outcome is partial until a retry brings the catalog.
    t.todoist.catalogs.back().failStatus(500);
    t.todoist.pages.back().answer(todoistPage({"a"}, std::nullopt, false));
    runTask(std::move(loading));
    EXPECT_EQ(t.model.catalogError(), QStringLiteral("Couldn’t load projects and filters."));
    EXPECT_EQ(t.model.projectName(QStringLiteral("p1")), QStringLiteral("Project"));
    EXPECT_EQ(t.model.outcome(), MiniAppLoadVisit::Outcome::partial);
    auto retry = t.model.loadCatalog(std::nullopt);
    t.todoist.catalogs.back().answer(catalog());
    runTask(std::move(retry));
    EXPECT_FALSE(t.model.catalogError());
    EXPECT_EQ(t.model.projectName(QStringLiteral("p1")), QStringLiteral("Work"));

    auto reload = t.model.loadTasks(false);
    // Status 409 on a page means that access is gone, unlike the 500 in the test above, which
    // keeps the rows. Tasks and catalog are dropped and the connection turns to reconnect_required
    // without another check being answered.
    t.todoist.pages.back().failStatus(409);
    runTask(std::move(reload));
    EXPECT_TRUE(t.model.tasks().empty());
    EXPECT_FALSE(t.model.catalog());
    EXPECT_EQ(t.model.connection()->status, QStringLiteral("reconnect_required"));
    EXPECT_EQ(t.model.error(), QStringLiteral("Reconnect to restore access."));
    EXPECT_EQ(t.model.outcome(), MiniAppLoadVisit::Outcome::accessRequired);

    // A new account drops what is in flight for the old one and starts from "today".
    Tasks s;
    s.connect();
    s.model.setView(QStringLiteral("all"));
    s.model.setSearch(QStringLiteral("x"));
    // Left unanswered across the account change below. It is the second page request, after the
    // one from connect().
    auto inFlight = s.model.loadTasks(false);
    s.token = QStringLiteral("other");
    s.model.resetForAccountChange();
    EXPECT_EQ(s.model.view(), QStringLiteral("today"));
    EXPECT_TRUE(s.model.search().isEmpty());
    EXPECT_FALSE(s.model.connection());
    // The answer for the old account arrives after the reset and must not put its task in the new
    // account's list.
    s.answerPage(std::move(inFlight), todoistPage({"old"}, std::nullopt, false));
    EXPECT_TRUE(s.model.tasks().empty());
    EXPECT_FALSE(s.model.loading());
    runTask(s.model.loadTasks(false));
    // The two requests are the one from connect() and the one in flight. The load after the reset
    // added none, and neither setView nor setSearch sent one by itself.
    EXPECT_EQ(s.todoist.pages.size(), 2u) << "no tasks load before the new account's connection";
}

} // namespace
} // namespace tessary::test
