/*
 * Checks the stores for Google task lists, tasks, one task's details and a parent task, together
 * with the row model that shows them. The fake client holds back its answers, so a test can let a
 * reload, a next page and a status change overlap and then answer them in any order it likes. What
 * is shown must follow the newest request and the user's latest change, and an answer for another
 * session is dropped. The row tests compare a list that followed the announced changes with one
 * built afresh from the same tasks. Requests are numbered from 0 in the order they were made.
 */
#include "Tessary/features/google/ui/GoogleTaskRows.h"
#include "TessaryCore/google/GoogleTaskStores.h"
#include "tests/google/FakeTaskClients.h"
#include "tests/support/ModelMirror.h"
#include "tests/support/Wait.h"

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

using Status = NativeGoogleTask::Status;
// The token the stores are created with. A store goes on only while its session callback still
// returns this value, so tests change the session to act out a switch of account or a sign-out.
const QString tok = QStringLiteral("tok");

NativeGoogleTaskList taskList(QString id)
{
    return {id, id + QStringLiteral(" title")};
}

QStringList ids(const std::vector<NativeGoogleTaskList>& lists)
{
    QStringList out;
    for (const auto& l : lists)
        out << l.id;
    return out;
}

QStringList ids(const std::vector<std::shared_ptr<NativeGoogleTaskControl>>& controls)
{
    QStringList out;
    for (const auto& c : controls)
        out << c->task().id;
    return out;
}

// The two numbers are the item counts before and after a page was merged. A page holding only
// repeats leaves them equal, and following its token could then go round without end.
TEST(GoogleTaskPaging, TheNextTokenIsFollowedOnlyWhenThePageAddedSomethingNew)
{
    struct Case {
        const char* name;
        std::optional<QString> offered;
        qsizetype before, after;
        bool follows;
    };
    // p1 stands as already followed, so an offer of p1 must end the paging even though the page
    // grew from 3 to 5.
    const QSet<QString> used{QStringLiteral("p1")};
    const std::vector<Case> cases{
        {"new items and a fresh token", QStringLiteral("p2"), 3, 5, true},
        {"no token", std::nullopt, 3, 5, false},
        {"an empty token", QString(), 3, 5, false},
        {"a token already used", QStringLiteral("p1"), 3, 5, false},
        {"nothing new on the page", QStringLiteral("p2"), 5, 5, false},
        {"an empty first page", QStringLiteral("p2"), 0, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(nextPageToken(c.offered, c.before, c.after, used).has_value(), c.follows);
    }
}

// One store goes through the whole run, and both the request numbers and the announced changes add
// up from step to step.
TEST(GoogleTaskLists, PagesWithoutRepeatsKeepTheChoiceAndDropStaleAnswers)
{
    FakeTasksClient client;
    // The callback reads this variable anew whenever the store asks, so assigning to it later
    // changes the session under a running request.
    std::optional<QString> session = tok;
    GoogleTaskListsStore model(client, tok, [&] { return session; });
    std::vector<RowChange> announced;
    // Connected before the first load so that no announcement is missed. The list is not cleared
    // between steps, so the later comparison has to name the earlier entries as well.
    QObject::connect(&model, &RowsNotifier::rowsChanged, [&](const std::vector<RowChange>& changes) {
        announced.insert(announced.end(), changes.begin(), changes.end());
    });
    GoogleTaskListRows rows(model);
    using Kind = RowChange::Kind;
    model.load(false);
    ASSERT_EQ(client.listPages.size(), 1u);
    EXPECT_EQ(client.listPages[0].get<0>(), std::nullopt);
    EXPECT_EQ(model.outcome(), std::nullopt) << "nothing while loading";
    // "a" comes twice on one page and is listed once, which makes two lists; the progress row
    // below stands for the token p1.
    client.listPages[0].answer({std::vector{taskList("a"), taskList("b"), taskList("a")}, QStringLiteral("p1")});
    ASSERT_TRUE(waitUntil([&] { return model.loaded(); }));
    EXPECT_EQ(ids(model.lists()), (QStringList{"a", "b"}));
    EXPECT_EQ(model.selectedList(), QStringLiteral("a")) << "the first list is chosen";
    EXPECT_EQ(model.next(), QStringLiteral("p1"));
    EXPECT_EQ(announced, (std::vector<RowChange>{{Kind::reset, 0, 2}})) << "a first page replaces the rows";
    ASSERT_EQ(rows.rowCount(), 3) << "the lists and the progress row";
    EXPECT_EQ(rows.listID(1), QStringLiteral("b"));
    // Picks something other than the first list, so that a kept choice can be told from the
    // default one.
    model.select(QStringLiteral("b"));

    // A next page in flight is superseded by a full reload; its late answer is ignored.
    model.load(true);
    model.load(true);
    ASSERT_EQ(client.listPages.size(), 2u) << "one next-page load at a time";
    EXPECT_EQ(client.listPages[1].get<0>(), QStringLiteral("p1"));
    model.load(false);
    ASSERT_EQ(client.listPages.size(), 3u);
    // Answered before the older request 1. It offers p1 again, and the next load still follows it:
    // a reload starts the record of used tokens afresh, so the superseded request for p1 does not
    // count.
    client.listPages[2].answer({std::vector{taskList("b"), taskList("c")}, QStringLiteral("p1")});
    ASSERT_TRUE(waitUntil([&] { return !model.loading(); }));
    client.listPages[1].answer({std::vector{taskList("z")}, std::nullopt});
    // The store is already idle, so there is no state to wait for. Running the event loop gives
    // the late answer its chance to do harm before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(ids(model.lists()), (QStringList{"b", "c"}));
    EXPECT_EQ(model.selectedList(), QStringLiteral("b")) << "the user's choice stays while it exists";

    model.load(true);
    ASSERT_EQ(client.listPages.size(), 4u);
    // The server hands the same token out again: paging ends.
    client.listPages[3].answer({std::vector{taskList("d")}, QStringLiteral("p1")});
    ASSERT_TRUE(waitUntil([&] { return !model.loading(); }));
    EXPECT_EQ(ids(model.lists()), (QStringList{"b", "c", "d"}));
    // A change holds its kind, the first row and a count. The last entry says that one row went in
    // at row 2, behind b and c. A reset there would make a view lose its place.
    EXPECT_EQ(announced, (std::vector<RowChange>{{Kind::reset, 0, 2}, {Kind::reset, 0, 2}, {Kind::inserted, 2, 1}}))
        << "the stale page announces nothing, a next page only its own rows";
    ASSERT_EQ(rows.rowCount(), 3) << "no progress row once paging ended";
    EXPECT_EQ(rows.listID(2), QStringLiteral("d"));
    EXPECT_EQ(rows.index(2).data(GoogleTaskRows::selectedRole), false);
    EXPECT_EQ(rows.index(0).data(GoogleTaskRows::selectedRole), true);
    EXPECT_EQ(model.next(), std::nullopt);
    EXPECT_EQ(model.outcome(), std::nullopt) << "the collection reports for a chosen list";

    // The chosen list is gone after a reload; a failure keeps everything.
    model.load(false);
    // "b" was chosen and is missing now, so the choice falls to the first list that is left.
    client.listPages[4].answer({std::vector{taskList("c")}, std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return !model.loading(); }));
    EXPECT_EQ(model.selectedList(), QStringLiteral("c"));
    model.load(false);
    client.listPages[5].failStatus(409);
    ASSERT_TRUE(waitUntil([&] { return model.error(); }));
    EXPECT_EQ(ids(model.lists()), (QStringList{"c"}));
    // Partial, and not an error, because older lists are still there to show.
    EXPECT_EQ(model.outcome(), MiniAppLoadVisit::Outcome::partial);

    // Another session: the answer is dropped and loading still ends.
    model.load(false);
    session = QStringLiteral("other");
    // An empty answer is a strong test here: if it were taken, "c" would disappear.
    client.listPages[6].answer({std::vector<NativeGoogleTaskList>{}, std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return !model.loading(); }));
    EXPECT_EQ(ids(model.lists()), (QStringList{"c"}));
}

TEST(GoogleTaskLists, OutcomesOfAFirstLoad)
{
    struct Case {
        const char* name;
        bool fails;
        std::vector<NativeGoogleTaskList> lists;
        // Unset when lists were found: the store has chosen one, and the collection for that list
        // is the one to report.
        std::optional<MiniAppLoadVisit::Outcome> outcome;
        bool empty;
    };
    const std::vector<Case> cases{
        {"no lists", false, {}, MiniAppLoadVisit::Outcome::empty, true},
        {"failed", true, {}, MiniAppLoadVisit::Outcome::error, false},
        {"lists", false, {taskList("a")}, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeTasksClient client;
        GoogleTaskListsStore model(client, tok, [] { return std::optional<QString>(tok); });
        model.load(false);
        // Checked before the answer, since the skeleton belongs to a first load with nothing to
        // show yet.
        EXPECT_TRUE(model.showsSkeleton());
        if (c.fails)
            client.listPages[0].failStatus(500);
        else
            client.listPages[0].answer({c.lists, std::nullopt});
        ASSERT_TRUE(waitUntil([&] { return !model.loading(); }));
        EXPECT_EQ(model.outcome(), c.outcome);
        EXPECT_EQ(model.showsEmpty(), c.empty);
    }
}

// The store's callback captures this, so a Collection must not be moved. The model is declared
// after the client and session it uses, which also means it is destroyed before them.
struct Collection {
    FakeTasksClient client;
    std::optional<QString> session = tok;
    GoogleTaskCollectionStore model{client, taskList(QStringLiteral("L/1")), tok, [this] { return session; }};

    // Answers request i and waits for loading to end. It does not suit a superseded request: the
    // store may be idle already, so the wait would return before the late answer was handled.
    // Those tests answer the client directly and run the event loop.
    void answer(size_t i, std::vector<NativeGoogleTask> items, std::optional<QString> next = std::nullopt)
    {
        client.taskPages.at(i).answer({std::move(items), std::move(next)});
        ASSERT_TRUE(waitUntil([&] { return !model.loading(); }));
    }
};

TEST(GoogleTaskCollection, PagesMergeOnceEachAndAReloadNeverUndoesANewerChange)
{
    Collection c;
    c.model.load(false);
    ASSERT_EQ(c.client.taskPages.size(), 1u);
    EXPECT_EQ(c.client.taskPages[0].get<0>(), QStringLiteral("L/1"));
    EXPECT_TRUE(c.model.showsSkeleton());
    // The second copy of t1 on the same page is dropped, so two tasks remain.
    c.answer(0, {googleTask("t1"), googleTask("t2", Status::completed), googleTask("t1")}, QStringLiteral("p1"));
    EXPECT_EQ(c.model.ids(), (std::vector<QString>{"t1", "t2"}));
    EXPECT_EQ(c.model.outcome(), MiniAppLoadVisit::Outcome::ready);
    EXPECT_TRUE(c.model.showsNote());

    c.model.load(true);
    ASSERT_EQ(c.client.taskPages.size(), 2u);
    EXPECT_EQ(c.client.taskPages[1].get<1>(), QStringLiteral("p1"));
    // t2 was completed on the first page and is open here. It stays second in the list but takes
    // the newer status, and only t3 is added.
    c.answer(1, {googleTask("t2"), googleTask("t3")}, QStringLiteral("p2"));
    EXPECT_EQ(c.model.ids(), (std::vector<QString>{"t1", "t2", "t3"})) << "a repeated task keeps its first place";
    EXPECT_EQ(c.model.find(QStringLiteral("t2"))->task().status, Status::needsAction)
        << "an idle control takes the newer copy";

    // A reload starts, then the user completes t1: the reload's older copy must not undo it.
    const auto t1 = c.model.find(QStringLiteral("t1"));
    // The order matters: the reload is sent first, the change starts and finishes while it runs,
    // and only then is the reload answered. Its copy of t1 is therefore older than the user's
    // change. t3 was not touched in the meantime and takes its new title from the same answer.
    c.model.load(false);
    auto change = t1->toggleCompletion(QStringLiteral("L/1"), tok);
    ASSERT_EQ(c.client.statusChanges.size(), 1u);
    c.client.statusChanges[0].answer(googleTask("t1", Status::completed));
    ASSERT_TRUE(waitUntil([&] { return !t1->busy(); }));
    c.answer(2, {googleTask("t1"), googleTask("t3", Status::completed, QStringLiteral("renamed"))});
    EXPECT_EQ(t1->task().status, Status::completed);
    EXPECT_EQ(c.model.find(QStringLiteral("t3"))->task().title, QStringLiteral("renamed"));
    EXPECT_EQ(c.model.ids(), (std::vector<QString>{"t1", "t3"})) << "a reload keeps only the first page";
    EXPECT_EQ(c.model.find(QStringLiteral("t2")) != nullptr, true) << "controls are kept for ids that come back";
    EXPECT_EQ(c.model.next(), std::nullopt);

    // A reload that is answered while a change is in flight leaves the control alone too.
    c.model.load(false);
    // This time the change is still running when the reload is answered. The title "stale" would
    // show that the busy control had been overwritten.
    auto reopen = t1->toggleCompletion(QStringLiteral("L/1"), tok);
    c.answer(3, {googleTask("t1", Status::completed, QStringLiteral("stale"))});
    EXPECT_EQ(t1->task().title, QStringLiteral("t1"));
    c.client.statusChanges[1].answer(googleTask("t1", Status::needsAction));
    // Lets the change finish before the stores and the client go out of scope.
    ASSERT_TRUE(waitUntil([&] { return !t1->busy(); }));
}

TEST(GoogleTaskCollection, ARefreshDropsTheNextPageInFlightAndAFailureKeepsTheRows)
{
    Collection c;
    c.model.load(false);
    c.answer(0, {googleTask("t1")}, QStringLiteral("p1"));
    c.model.load(true);
    c.model.load(false);
    // Request 0 is the first page, 1 the next page and 2 the refresh. The refresh did not wait for
    // the next page, and the two are answered in reverse order below.
    ASSERT_EQ(c.client.taskPages.size(), 3u);
    c.client.taskPages[2].answer({std::vector{googleTask("t9")}, std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return !c.model.loading(); }));
    c.client.taskPages[1].answer({std::vector{googleTask("late")}, std::nullopt});
    QCoreApplication::processEvents();
    EXPECT_EQ(c.model.ids(), (std::vector<QString>{"t9"}));

    c.model.load(false);
    // Even a 401 leaves the loaded rows in place and only raises a notice.
    c.client.taskPages[3].failStatus(401);
    ASSERT_TRUE(waitUntil([&] { return c.model.error(); }));
    EXPECT_EQ(c.model.noticeTitle(), QStringLiteral("Tasks couldn’t refresh"));
    EXPECT_EQ(c.model.ids(), (std::vector<QString>{"t9"}));
    EXPECT_EQ(c.model.outcome(), MiniAppLoadVisit::Outcome::partial);
    EXPECT_FALSE(c.model.showsProgressRow());

    // Signed out while a page loads: dropped, and loading ends.
    c.model.load(false);
    // Here the session is gone altogether, not replaced by another. The wait inside answer() also
    // proves that loading ends, although the answer itself is thrown away.
    c.session.reset();
    c.answer(4, {googleTask("x")});
    EXPECT_EQ(c.model.ids(), (std::vector<QString>{"t9"}));
}

TEST(GoogleTaskCollection, SearchAndGroupsCoverTheLoadedTasks)
{
    Collection c;
    c.model.load(false);
    // The title alone does not contain "dent", so a match on this task has to come from its notes.
    NativeGoogleTask noted = googleTask("t1", Status::needsAction, QStringLiteral("Call"));
    noted.notes = QStringLiteral("about the Dentist");
    c.answer(0,
             {noted, googleTask("t2", Status::completed, QStringLiteral("Pay")),
              googleTask("t3", Status::completed, QStringLiteral("Dental floss"))},
             QStringLiteral("p1"));
    struct Case {
        QString query;
        QStringList open, completed;
    };
    // The cases run on one store, each replacing the query of the one before. "rent" must stay
    // last, because the empty title checked after the loop depends on a search without matches.
    const std::vector<Case> cases{
        {"", {"t1"}, {"t2", "t3"}},
        {"dent", {"t1"}, {"t3"}}, // the notes count, in any letter case
        {" ", {"t1"}, {"t2", "t3"}}, // the separating space matches every task
        {"rent", {}, {}},
    };
    // The rows on screen show the same tasks, the group expanded.
    c.model.setShowCompleted(true);
    // Made once, before the loop, so it has to follow the changes of query instead of being built
    // for them.
    const GoogleTaskRows rows(c.model, {});
    for (const auto& k : cases) {
        SCOPED_TRACE(k.query.toStdString());
        c.model.setQuery(k.query);
        const auto groups = c.model.groups();
        EXPECT_EQ(ids(groups.open), k.open);
        EXPECT_EQ(ids(groups.completed), k.completed);
        EXPECT_EQ(c.model.showsEmpty(groups), k.open.isEmpty() && k.completed.isEmpty());
        QStringList shown;
        // The group heading and the progress row are rows as well. They are skipped by kind,
        // because only tasks are compared.
        for (int r = 0; r < rows.rowCount(); ++r)
            if (rows.kind(r) == GoogleTaskRowKind::task)
                shown << rows.index(r).data(GoogleTaskRows::idRole).toString();
        EXPECT_EQ(shown, k.open + k.completed);
        EXPECT_EQ(rows.noTasks(), k.open.isEmpty() && k.completed.isEmpty());
    }
    EXPECT_EQ(c.model.emptyTitle(), QStringLiteral("No matches among loaded tasks"));
    EXPECT_EQ(GoogleTaskCollectionStore::completedLabel(2), QStringLiteral("Completed (2)"));
}

// Rows' texts in one line, read in a failure.
std::string shownAs(const std::vector<QString>& rows)
{
    return QStringList(rows.begin(), rows.end()).join(QStringLiteral(" | ")).toStdString();
}

// The texts of the rows of a list model freshly made on the store.
std::string freshRows(GoogleTaskCollectionStore& store)
{
    GoogleTaskRows rows(store, {});
    return shownAs(ModelMirror(rows).rows);
}

// The same tasks loaded in one first page, shown the same way: what a list that followed the
// pages must show now.
std::string rowsOfOnePage(std::vector<NativeGoogleTask> tasks, bool expanded, const QString& query,
                          std::optional<QString> next)
{
    // The group state and the query are set before the load, so this list comes out of a single
    // first page and goes through none of the changes under test.
    Collection once;
    once.model.setShowCompleted(expanded);
    once.model.setQuery(query);
    once.model.load(false);
    // The token matters to the comparison: while another page is waiting the list ends in a
    // progress row, and without the same token the two lists would differ by that row.
    once.answer(0, std::move(tasks), std::move(next));
    return freshRows(once.model);
}

NativeGoogleTask done(const char* id, QString title = {})
{
    return googleTask(QString::fromLatin1(id), Status::completed, std::move(title));
}

NativeGoogleTask todo(const char* id, QString title = {})
{
    return googleTask(QString::fromLatin1(id), Status::needsAction, std::move(title));
}

TEST(GoogleTaskRowsFollow, ANextPageGoesInAtTheRowsOfItsTasksInBothParts)
{
    struct Case {
        const char* name;
        bool expanded;
        // Searched for after the first page, before the next one.
        QString query;
        std::vector<NativeGoogleTask> first, next;
    };
    // An existing task that comes back keeps its place in the store's order, even if it changes
    // part. With o1, o2, o3, c1 listed, a page of o2 completed, o4 and c2 gives o1, o3, o4 open
    // and o2, c1, c2 completed: o2 goes before c1 because it was loaded earlier.
    const std::vector<Case> cases{
        {"both parts grow, the group collapsed", false, {}, {todo("o1"), done("c1")}, {todo("o2"), done("c2")}},
        {"both parts grow, the group expanded",
         true,
         {},
         {todo("o1"), done("c1")},
         {done("c2"), todo("o2"), done("c3"), todo("o3")}},
        {"the first completed tasks bring the group, collapsed",
         false,
         {},
         {todo("o1")},
         {done("c1"), todo("o2"), done("c2")}},
        {"the first completed tasks bring the group, expanded",
         true,
         {},
         {todo("o1"), todo("o2")},
         {done("c1"), todo("o3"), done("c2")}},
        {"only open tasks come", true, {}, {todo("o1"), done("c1")}, {todo("o2"), todo("o3")}},
        {"a listed task comes back completed beside new ones",
         true,
         {},
         {todo("o1"), todo("o2"), todo("o3"), done("c1")},
         {done("o2"), todo("o4"), done("c2")}},
        {"a listed completed task comes back open and renamed",
         false,
         {},
         {todo("o1"), done("c1"), done("c2")},
         {todo("c1", QStringLiteral("c1 again")), todo("o3")}},
        {"the last completed task comes back open",
         true,
         {},
         {todo("o1"), done("c1"), todo("o2")},
         {todo("c1"), todo("o3")}},
        {"a listed task renamed in place",
         true,
         {},
         {todo("o1"), done("c1")},
         {todo("o1", QStringLiteral("o1 renamed")), done("c1", QStringLiteral("c1 renamed"))}},
        {"a search, then a page the search partly hides",
         true,
         QStringLiteral("keep"),
         {todo("o1", QStringLiteral("keep o1")), todo("o2", QStringLiteral("drop o2")),
          done("c1", QStringLiteral("keep c1"))},
         {todo("o3", QStringLiteral("drop o3")), todo("o4", QStringLiteral("keep o4")),
          done("c2", QStringLiteral("keep c2")), done("c3", QStringLiteral("drop c3"))}},
        {"a search, then a page that renames a hidden task into it",
         false,
         QStringLiteral("keep"),
         {todo("o1", QStringLiteral("keep o1")), todo("o2", QStringLiteral("drop o2")),
          done("c1", QStringLiteral("drop c1"))},
         {todo("o2", QStringLiteral("keep o2")), done("c1", QStringLiteral("keep c1")), todo("o3")}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Collection c;
        c.model.setShowCompleted(k.expanded);
        GoogleTaskRows rows(c.model, {});
        // Attached before the first load, so it has to reach its final rows through what the model
        // announces. One attached afterwards would simply read the right rows.
        ModelMirror shown(rows);
        int resets = 0;
        QObject::connect(&rows, &QAbstractItemModel::modelReset, [&] { ++resets; });
        c.model.load(false);
        c.answer(0, k.first, QStringLiteral("p1"));
        // Set after the first page and before the next, so rows are hidden by the search at the
        // moment the new tasks are placed among them.
        c.model.setQuery(k.query);
        // The first page and the query may rebuild the rows. Only resets after this point count
        // against the next page.
        const int resetsBefore = resets;
        c.model.load(true);
        ASSERT_EQ(c.client.taskPages.size(), 2u);
        c.answer(1, k.next, QStringLiteral("p2"));

        EXPECT_EQ(resets, resetsBefore) << "a next page never rebuilds the rows";
        // The tasks as they stand now: the listed ones in their places with the page's copy, then the new.
        std::vector<NativeGoogleTask> all = k.first;
        // Works out the expected order apart from the store. With o1, c1 and then c1 open and o3,
        // the result is o1, c1 in its new state, o3: a repeated task is replaced where it stands
        // and a new one goes to the end.
        for (const auto& task : k.next) {
            const auto listed =
                std::find_if(all.begin(), all.end(), [&](const NativeGoogleTask& t) { return t.id == task.id; });
            if (listed != all.end())
                *listed = task;
            else
                all.push_back(task);
        }
        // The token is read from the store and not written as "p2", because a page that added no
        // task may have ended the paging. Both lists then agree on the progress row.
        const auto expected = rowsOfOnePage(all, k.expanded, k.query, c.model.next());
        EXPECT_EQ(shownAs(shown.rows), expected);
        // Tells two faults apart: if this holds and the check above fails, the store has the right
        // tasks but the announced changes were wrong.
        EXPECT_EQ(freshRows(c.model), expected);
    }
}

TEST(GoogleTaskRowsFollow, AStatusChangeMovesOneRowBetweenTheParts)
{
    using Signals = std::vector<std::pair<char, std::pair<int, int>>>;
    struct Case {
        const char* name;
        bool expanded;
        std::vector<NativeGoogleTask> tasks;
        QString changed;
        // What the model announced, as ('-' removed | '+' inserted, first and last row).
        Signals moves;
    };
    // The moves follow from this order. Completing b removes row 1, which leaves a, d, the
    // heading, c, e. Since b comes before c in the store, it goes in right below the heading, at
    // row 3. Completing d instead puts it between c and e, at row 4 once row 2 is gone.
    const std::vector<NativeGoogleTask> tasks{todo("a"), todo("b"), done("c"), todo("d"), done("e")};
    // Rows, expanded: a b d | Completed (2) | c e
    const std::vector<Case> cases{
        {"completing, the group collapsed", false, tasks, "b", {{'-', {1, 1}}}},
        {"completing, the group expanded", true, tasks, "b", {{'-', {1, 1}}, {'+', {3, 3}}}},
        {"completing the last open task", true, tasks, "d", {{'-', {2, 2}}, {'+', {4, 4}}}},
        {"reopening, the group expanded", true, tasks, "e", {{'-', {5, 5}}, {'+', {3, 3}}}},
        {"reopening, the group collapsed", false, tasks, "c", {{'+', {2, 2}}}},
        {"the only completed task reopens and the group goes",
         true,
         {todo("a"), done("b"), todo("c")},
         "b",
         {{'-', {2, 3}}, {'+', {1, 1}}}},
        {"the first completed task brings the group",
         false,
         {todo("a"), todo("b")},
         "a",
         {{'-', {0, 0}}, {'+', {1, 1}}}},
    };
    // In a collapsed group the completed tasks have no rows, so completing b only removes one and
    // reopening c only inserts one. When the last completed task reopens, the heading and the task
    // leave together, as rows 2 to 3.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Collection c;
        c.model.setShowCompleted(k.expanded);
        c.model.load(false);
        c.answer(0, k.tasks);
        // Made after the load, so the recorded signals come from the status change alone.
        GoogleTaskRows rows(c.model, {});
        ModelMirror shown(rows);
        Signals moves;
        int resets = 0;
        // Row numbers are those at the time of the signal, so an insertion that comes after a
        // removal is counted in the already shortened list.
        QObject::connect(&rows, &QAbstractItemModel::rowsInserted, [&](auto, int first, int last) {
            moves.push_back({'+', {first, last}});
        });
        QObject::connect(&rows, &QAbstractItemModel::rowsRemoved, [&](auto, int first, int last) {
            moves.push_back({'-', {first, last}});
        });
        QObject::connect(&rows, &QAbstractItemModel::modelReset, [&] { ++resets; });

        const auto control = c.model.find(k.changed);
        // Read before the toggle, because the control's status changes with it and this value also
        // decides the answer and the expected tasks below.
        const bool completing = control->task().status != Status::completed;
        auto change = control->toggleCompletion(QStringLiteral("L/1"), tok);
        ASSERT_EQ(c.client.statusChanges.size(), 1u);
        c.client.statusChanges[0].answer(googleTask(k.changed, completing ? Status::completed : Status::needsAction));
        ASSERT_TRUE(waitUntil([&] { return !control->busy(); }));

        EXPECT_EQ(resets, 0);
        EXPECT_EQ(moves, k.moves);
        std::vector<NativeGoogleTask> now = k.tasks;
        for (auto& task : now)
            if (task.id == k.changed)
                task.status = completing ? Status::completed : Status::needsAction;
        // Compares the texts as well as the order, which also catches a heading whose count was
        // not updated, since that change moves no rows.
        EXPECT_EQ(shownAs(shown.rows), rowsOfOnePage(now, k.expanded, {}, std::nullopt));
    }
}

// The control is shared between this struct and the detail store, so tests can watch the task
// through it directly. The session callback captures this, so a Page has to stay in place.
struct Page {
    FakeTasksClient client;
    std::optional<QString> session = tok;
    std::shared_ptr<NativeGoogleTaskControl> control;
    std::unique_ptr<GoogleTaskDetailStore> model;

    explicit Page(NativeGoogleTask task)
    {
        // The control must exist before the store, which is built around it.
        control = NativeGoogleTaskControl::create(std::move(task), client);
        model = std::make_unique<GoogleTaskDetailStore>(
            client, QStringLiteral("L/1"), control, tok, [this] { return session; },
            DeviceCalendar{QTimeZone(QByteArrayLiteral("Europe/Berlin")),
                           QLocale(QLocale::English, QLocale::UnitedStates)});
    }
};

TEST(GoogleTaskDetail, AReReadYieldsToAChangeAndAFailureHoldsTheStatusButton)
{
    Page p(googleTask("t1"));
    // The read starts before the status change and is answered while the change is still running,
    // so what it returns is older than what the user asked for.
    p.model->refresh();
    ASSERT_EQ(p.client.taskReads.size(), 1u);
    auto change = p.model->changeStatus();
    ASSERT_EQ(p.client.statusChanges.size(), 1u);
    EXPECT_EQ(p.model->statusButtonTitle(), QStringLiteral("Updating…"));
    p.model->refresh();
    EXPECT_EQ(p.client.taskReads.size(), 1u) << "no re-read while a change is in flight";
    p.client.taskReads[0].answer(googleTask("t1", Status::needsAction, QStringLiteral("old")));
    p.client.statusChanges[0].answer(googleTask("t1", Status::completed));
    ASSERT_TRUE(waitUntil([&] { return !p.control->busy(); }));
    EXPECT_EQ(p.control->task().status, Status::completed) << "the re-read lost the race";
    EXPECT_EQ(p.model->stateText(), QStringLiteral("Completed"));
    EXPECT_EQ(p.model->statusButtonTitle(), QStringLiteral("Reopen task"));

    p.model->refresh();
    p.client.taskReads[1].failStatus(500);
    ASSERT_TRUE(waitUntil([&] { return p.model->error(); }));
    // After a failed read the shown status may be out of date, so the button that would flip it
    // stays off until a read succeeds.
    EXPECT_FALSE(p.model->statusButtonEnabled());
    p.model->refresh();
    EXPECT_TRUE(p.model->error()) << "the notice stays while the next read runs";
    NativeGoogleTask read = googleTask("t1", Status::completed);
    // Has fractions of a second and a UTC mark; both dates must be read in this form. The one in
    // "Texts and the hand-off" below has neither, and gives no date.
    read.completed = QStringLiteral("2024-03-10T07:30:00.123Z");
    read.due = QStringLiteral("2024-03-12T00:00:00.000Z");
    p.client.taskReads[2].answer(read);
    ASSERT_TRUE(waitUntil([&] { return !p.model->error(); }));
    EXPECT_TRUE(p.model->statusButtonEnabled());
    EXPECT_EQ(p.model->completedDate(), QStringLiteral("Mar 10, 2024"));
    EXPECT_EQ(p.model->scheduledDate(), QStringLiteral("Mar 12, 2024"));

    // A changed session starts nothing.
    p.session = QStringLiteral("other");
    p.model->changeStatus();
    p.model->checkStatus();
    EXPECT_EQ(p.client.statusChanges.size(), 1u);
    EXPECT_EQ(p.client.taskReads.size(), 3u);
}

TEST(GoogleTaskDetail, TextsAndTheHandOff)
{
    NativeGoogleTask untitled = googleTask("t/1");
    // No title at all, which differs from an empty one, and two dates that cannot be read. The
    // store falls back to a fixed title and leaves both dates unset instead of showing the raw
    // text.
    untitled.title.reset();
    untitled.due = QStringLiteral("not a date");
    untitled.completed = QStringLiteral("2024-03-10 07:30");
    Page p(untitled);
    EXPECT_EQ(p.model->title(), QStringLiteral("Untitled task"));
    EXPECT_EQ(p.model->scheduledDate(), std::nullopt);
    EXPECT_EQ(p.model->completedDate(), std::nullopt);
    const QuibbHandoff h = p.model->handoff();
    EXPECT_EQ(h.title, QStringLiteral("Google Task"));
    EXPECT_EQ(h.question, QStringLiteral("Help me with this Google Task."));
    EXPECT_EQ(h.behavior, QuibbHandoff::Behavior::holdQuestion);
    ASSERT_TRUE(h.source);
    EXPECT_EQ(h.source->source, QuibbSourceReference::Source::tasks);
    // The slashes in both ids must reach the hand-off unchanged, since the source is looked up by
    // them.
    EXPECT_EQ(h.source->id, QStringLiteral("t/1"));
    EXPECT_EQ(h.source->listID, QStringLiteral("L/1"));
    EXPECT_EQ(h.source->calendarID, std::nullopt);
}

TEST(GoogleParentTask, TheListsControlIsUsedWhenItHasOne)
{
    Collection c;
    c.model.load(false);
    c.answer(0, {googleTask("parent"), googleTask("child")});
    const auto listed = c.model.find(QStringLiteral("parent"));
    GoogleParentTaskStore parent(
        c.client, QStringLiteral("L/1"), QStringLiteral("parent"), tok, [&] { return c.session; },
        [&](const NativeGoogleTask& t) { return c.model.control(t); });
    parent.load();
    c.client.taskReads[0].failStatus(500);
    ASSERT_TRUE(waitUntil([&] { return parent.error(); }));
    parent.load();
    // Both the notice and the missing control stay as they were until the retry is answered.
    EXPECT_TRUE(parent.error()) << "nothing is reset while the retry runs";
    c.client.taskReads[1].answer(googleTask("parent", Status::completed, QStringLiteral("fresh")));
    ASSERT_TRUE(waitUntil([&] { return parent.control() != nullptr; }));
    // Compares the pointers and not the contents: a second control for the same task would let the
    // two pages drift apart after a status change.
    EXPECT_EQ(parent.control(), listed);
    EXPECT_EQ(listed->task().title, QStringLiteral("parent")) << "the loaded copy is not stored in a held control";
}

} // namespace
} // namespace tessary::test
