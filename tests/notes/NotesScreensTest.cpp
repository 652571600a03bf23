#include "TessaryCore/base/ManualClock.h"
#include "Tessary/features/notes/NotesFeature.h"
#include "Tessary/features/notes/NotesSession.h"
#include "Tessary/features/notes/NotesStyle.h"
#include "Tessary/features/notes/ui/NativeGranolaView.h"
#include "Tessary/features/notes/ui/NativeNotionView.h"
#include "Tessary/features/notes/ui/NativeTodoistView.h"
#include "Tessary/features/notes/ui/NotesBlocks.h"
#include "Tessary/features/notes/ui/NotesRows.h"
#include "Tessary/platform/media/ConnectorArtworkCache.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "Tessary/ui/miniapp/NativeMiniAppSession.h"
#include "Tessary/ui/miniapp/MiniAppReaderText.h"
#include "Tessary/ui/miniapp/NativeNotesReader.h"
#include "tests/notes/FakeNotesClients.h"
#include "tests/notes/NotesFixture.h"
#include "tests/support/KitLook.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

namespace tessary::test {
namespace {

using standin::GranolaModule;
using standin::NotionModule;
using standin::TodoistModule;

// Scans from the top and compares the whole displayed title, case included, so the first of two
// equal titles wins. A title that isn't listed gives -1, which callers check before they activate
// the row when the title might be absent.
int rowTitled(const NotesList* list, const QString& title)
{
    for (int row = 0; row < list->rowCount(); ++row)
        if (list->model()->index(row, 0).data(Qt::DisplayRole).toString() == title)
            return row;
    return -1;
}

// Titles in display order, one entry per row. Section headings are rows too, so on Notion's home
// they appear among the page titles.
QStringList rowTitles(const NotesList* list)
{
    QStringList out;
    for (int row = 0; row < list->rowCount(); ++row)
        out << list->model()->index(row, 0).data(Qt::DisplayRole).toString();
    return out;
}

// The three mini apps over the stand-in, in a window each; the chat and the URL opener recorded.
class NotesAppsOverHTTP : public NotesFixture {
protected:
    // The base set-up has to run first: the clients whose addresses go into the services are taken
    // from its members. The services are moved into the session, so nothing may read them after
    // that.
    void SetUp() override
    {
        NotesFixture::SetUp();
        NotesSession::Services services;
        services.connections = connections.get();
        services.granola = granola.get();
        services.todoist = todoist.get();
        services.notion = notion.get();
        services.onAsk = [this](const QuibbHandoff& h) { handoffs.push_back(h); };
        services.openURL = [this](const QUrl& url) { opened.push_back(url); };
        services.clock = &clock;
        services.icons = &icons;
        session = std::make_unique<NotesSession>(token, std::move(services));
        // The page builder is set on the class, not on one sheet, so it holds for each sheet
        // raised during a test. A plain label stands where the connection page would be.
        NativeNotesConnectionSheet::setPageBuilder([](const ConnectionService& service, QWidget* parent) {
            return new QLabel(QStringLiteral("Connection page of ") + service.provider, parent);
        });
    }
    // Undoes SetUp in the order the pieces depend on each other. The builder is shared by the
    // whole class and would leak into later tests if it stayed set. The window goes before the
    // base tears down, so no page is left on screen while the things it was built over are taken
    // away.
    void TearDown() override
    {
        NativeNotesConnectionSheet::setPageBuilder({});
        window.reset();
        NotesFixture::TearDown();
    }

    // Opens one app in a fresh window and returns its page stack. The app is a child of the
    // window, so resetting or replacing the window deletes it, and pointers to its pages from an
    // earlier call are dead after that. The window has no layout, so the app is sized by hand; a
    // test that widens the window has to resize the stack as well.
    MiniAppPageStack* open(const char* id)
    {
        window = std::make_unique<QWidget>();
        window->resize(480, 900);
        auto* app = NotesFeature::miniApp(QString::fromLatin1(id), *session, window.get());
        app->resize(480, 900);
        window->show();
        return qobject_cast<MiniAppPageStack*>(app);
    }

    // Stands still until a test advances it, which makes the pause between typing and searching
    // exact instead of a matter of real time.
    ManualClock clock;
    ConnectorArtworkCache icons{ConnectorArtworkCache::Limits{512 * 1024, std::chrono::milliseconds(10000), true}};
    // Declared after the clock and the icon cache, whose addresses it holds, so it is destroyed
    // before them.
    std::unique_ptr<NotesSession> session;
    // Declared after the session its pages were built on, so the pages go first even when the
    // fixture's members are simply destroyed in order.
    std::unique_ptr<QWidget> window;
    std::vector<QuibbHandoff> handoffs;
    std::vector<QUrl> opened;
};

// While the connection check is out the tasks page is loading and shows its loading row; it stays
// through the first page, and goes with it.
TEST(TodoistTasksPage, ShowsItsLoadingRowWhileTheConnectionCheckIsOut)
{
    // Fakes instead of the server, because the test needs the moment between a request and its
    // answer. Each call is kept in a list and stays open until the test answers it.
    FakeConnectionStatusClient connections;
    FakeGranolaClient granola;
    FakeTodoistClient todoist;
    FakeNotionClient notion;
    ManualClock clock;
    ConnectorArtworkCache icons{ConnectorArtworkCache::Limits{512 * 1024, std::chrono::milliseconds(10000), true}};
    NotesSession::Services services;
    services.connections = &connections;
    services.granola = &granola;
    services.todoist = &todoist;
    services.notion = &notion;
    services.onAsk = [](const QuibbHandoff&) {};
    services.openURL = [](const QUrl&) {};
    services.clock = &clock;
    services.icons = &icons;
    NotesSession session(QStringLiteral("tok"), std::move(services));
    // Declared after the session and the clients, so the window and its pages are destroyed before
    // what they use.
    QWidget window;
    window.resize(480, 900);
    QWidget* app = NotesFeature::miniApp(QStringLiteral("todoist"), session, &window);
    app->resize(480, 900);
    window.show();
    // The stack is the app widget itself, and its top page right after opening is the task list.
    auto* tasks = qobject_cast<NativeTodoistView*>(qobject_cast<MiniAppPageStack*>(app)->top());
    ASSERT_TRUE(tasks);
    // Exactly one check may be out. A second one sent at opening would make the size 2 and, if it
    // came before the first look, let this wait run out.
    ASSERT_TRUE(waitUntil([&] { return connections.checks.size() == 1; }));
    EXPECT_EQ(connections.checks[0].get<0>(), QStringLiteral("todoist"));
    EXPECT_TRUE(tasks->model().loading());
    // isVisible is true only when the window is shown as well, which is why window.show() has to
    // come before these checks.
    EXPECT_TRUE(tasks->skeleton()->isVisible()) << "the loading row shows while the check is out";
    EXPECT_FALSE(tasks->emptyState()->isVisible());
    // The outcome stays empty until the first load has ended, so a page that is still waiting
    // reports neither ready nor failed.
    EXPECT_FALSE(tasks->outcome());

    // A connected answer is what releases the page's own requests: the first page of tasks and the
    // catalog go out together, and the loading state runs on without a gap.
    connections.checks[0].answer(ServiceConnection::withStatus(QStringLiteral("connected")));
    ASSERT_TRUE(waitUntil([&] { return todoist.pages.size() == 1 && todoist.catalogs.size() == 1; }));
    EXPECT_TRUE(tasks->model().loading());
    EXPECT_TRUE(tasks->skeleton()->isVisible());
    // One task and no next page, so this single answer completes the first load. The catalog is
    // answered too, leaving no call open.
    todoist.pages[0].answer(todoistPage({"a"}, std::nullopt, false));
    todoist.catalogs[0].answer(NativeTodoistCatalog{});
    ASSERT_TRUE(waitUntil([&] { return !tasks->model().loading(); }));
    EXPECT_FALSE(tasks->skeleton()->isVisible());
    EXPECT_EQ(tasks->outcome(), MiniAppLoadVisit::Outcome::ready);
}

TEST_F(NotesAppsOverHTTP, GranolaFiltersOpensAMeetingAndReadsItsTranscriptPageByPage)
{
    MiniAppPageStack* stack = open("granola");
    auto* meetings = qobject_cast<NativeGranolaView*>(stack->top());
    ASSERT_TRUE(meetings);
    ASSERT_TRUE(waitUntil([&] { return meetings->outcome().has_value(); }));
    EXPECT_EQ(meetings->outcome(), MiniAppLoadVisit::Outcome::ready);
    EXPECT_EQ(stack->title(), QStringLiteral("Granola"));
    // Equal counts mean that the list holds nothing but meetings: no heading rows and no load-more
    // row.
    EXPECT_EQ(meetings->rows().rowCount(), GranolaModule::meetingCount);
    EXPECT_TRUE(meetings->header()->isVisible());

    // The filter and the search work on the device: nothing is sent.
    const auto sent = server->requests().size();
    // Strictly between none and all, the count proves that the chip narrows the list without
    // emptying it. At either limit the test couldn't tell a working filter from a dead one or an
    // over-strict one.
    meetings->filterChip()->click();
    const int recent = meetings->rows().rowCount();
    EXPECT_GT(recent, 0);
    EXPECT_LT(recent, GranolaModule::meetingCount);
    // The odd capitals show that the search ignores case: "design REVIEW" has to find titles that
    // start with "Design review". The chip is still on, so filter and search apply together.
    QTest::keyClicks(meetings->searchField(), QStringLiteral("design REVIEW"));
    EXPECT_GT(meetings->rows().rowCount(), 0);
    for (int row = 0; row < meetings->rows().rowCount(); ++row)
        EXPECT_TRUE(meetings->rows().meeting(row)->title.startsWith(QStringLiteral("Design review")));
    // keyClicks adds to the text already there, so the search is now "design REVIEWzzz". Finding
    // nothing shows the empty state but leaves the outcome ready, since the load itself did
    // succeed.
    QTest::keyClicks(meetings->searchField(), QStringLiteral("zzz"));
    EXPECT_TRUE(meetings->emptyState()->isVisibleTo(meetings));
    EXPECT_EQ(meetings->outcome(), MiniAppLoadVisit::Outcome::ready);
    EXPECT_EQ(server->requests().size(), sent);
    // Both narrowings are taken off again, as the meeting opened next has to be in the list
    // whether or not the chip would keep it.
    meetings->searchField()->clear();
    meetings->filterChip()->click();

    // Titles count from 1 and ids from 0, so "Design review 9" is the meeting mtg_0008 used in the
    // paths below.
    const int row = rowTitled(meetings->list(), QStringLiteral("Design review 9"));
    ASSERT_GE(row, 0);
    meetings->list()->activate(row);
    auto* reader = qobject_cast<NativeGranolaDetailView*>(stack->top());
    ASSERT_TRUE(reader);
    ASSERT_TRUE(waitUntil([&] { return reader->model().data().has_value(); }));
    EXPECT_EQ(stack->title(), QStringLiteral("Meeting"));
    EXPECT_TRUE(requestsTo("GET", "/api/v1/granola/meetings/mtg_0008/transcript").isEmpty())
        << "the transcript waits for its tab";
    reader->askButton()->click();
    ASSERT_EQ(handoffs.size(), 1u);
    EXPECT_EQ(handoffs[0].source->id, QStringLiteral("mtg_0008"));

    reader->tabButton(QStringLiteral("transcript"))->click();
    ASSERT_TRUE(waitUntil([&] { return reader->model().transcript().text().has_value(); }));
    // The text is laid out off the window's thread, then the page places the row under it.
    const auto placed = [&] {
        // Two conditions, because settling the text finishes the layout but not the page around
        // it: the text widget must have grown to its full display height, and the load-more row
        // must have moved to its bottom edge or lower.
        reader->transcriptText()->settle();
        return waitUntil([&] {
            return reader->transcriptText()->height() == reader->transcriptText()->displayHeight()
                   && reader->loadMoreRow()->y() >= reader->transcriptText()->geometry().bottom();
        });
    };
    ASSERT_TRUE(placed());
    EXPECT_TRUE(reader->transcriptText()->isVisible());
    EXPECT_TRUE(reader->loadMoreRow()->isVisible());
    // The text reads in the page's own scroll: the load-more row waits under all of it, out of view.
    auto* page = reader->findChild<QScrollArea*>();
    const auto rowInView = [&] {
        // The row's rectangle is moved into the viewport's coordinates, so comparing it with the
        // viewport's own rectangle tells whether a part of it is on screen. isVisible can't answer
        // that: it is true for a row that is scrolled out of view.
        const QRect row(reader->loadMoreRow()->mapTo(page->viewport(), QPoint(0, 0)), reader->loadMoreRow()->size());
        return row.intersects(page->viewport()->rect());
    };
    EXPECT_FALSE(rowInView());
    const auto pages = [&] { return requestsTo("GET", "/api/v1/granola/meetings/mtg_0008/transcript").size(); };
    EXPECT_EQ(pages(), 1) << "the next page waits for the end of the text";
    // Reading to the end of the text brings the load-more row into view, which asks for each next page.
    const QString whole = GranolaModule::transcript(8);
    // nextOffset is empty once the last page is in, which ends the loop. The bound of 100 rounds
    // makes a transcript that never finishes fail at the comparison below instead of hanging the
    // test.
    for (int round = 0; round < 100 && reader->model().transcript().nextOffset(); ++round) {
        const auto before = pages();
        // Must come before the scroll. The scroll bar's maximum grows only after the new text is
        // placed, so scrolling earlier would stop at the old end and might not bring the row into
        // view.
        ASSERT_TRUE(placed());
        page->verticalScrollBar()->setValue(page->verticalScrollBar()->maximum());
        // The count rises when the request arrives, before its text is in. Waiting for loading to
        // end as well makes the next round read the new offset, not the one just used.
        ASSERT_TRUE(waitUntil([&] { return pages() > before && !reader->model().transcript().loading(); }))
            << "round " << round;
    }
    // The model's joined pages equal the whole text, so no piece was lost, doubled or put out of
    // order at a page border. The widget is compared separately, after its own layout has caught
    // up.
    EXPECT_EQ(reader->model().transcript().text(), whole);
    reader->transcriptText()->settle();
    EXPECT_EQ(reader->transcriptText()->toPlainText(), whole);
    EXPECT_FALSE(reader->loadMoreRow()->isVisible());

    // Lost access: only the reconnect notice; the sheet's "Done" loads the meeting again.
    connect(QStringLiteral("granola"), false);
    reader->model().loadDetail();
    // The detail was what got reloaded, yet the wait is on the transcript's flag: lost access has
    // to reach both parts of the reader. The error text stays hidden so that the loss isn't told
    // twice.
    ASSERT_TRUE(waitUntil([&] { return reader->model().transcript().needsReconnect(); }));
    EXPECT_TRUE(reader->notice()->isVisible());
    EXPECT_FALSE(reader->errorText()->isVisible());
    // Access comes back on the server before "Done" is clicked, because the reload that follows
    // has to succeed.
    connect(QStringLiteral("granola"), true);
    reader->notice()->notice()->manageButton()->click();
    ASSERT_TRUE(stack->sheet());
    qobject_cast<NativeNotesConnectionSheet*>(stack->sheet())->doneButton()->click();
    ASSERT_TRUE(waitUntil([&] { return reader->model().data().has_value(); }));
    EXPECT_FALSE(stack->sheet());
    // The sheet lay above the reader and did not replace it, so the same page object is on top
    // again.
    EXPECT_EQ(stack->top(), reader);
}

TEST_F(NotesAppsOverHTTP, TodoistSearchesEditsCompletesAndShowsAnUnconfirmedChange)
{
    MiniAppPageStack* stack = open("todoist");
    auto* tasks = qobject_cast<NativeTodoistView*>(stack->top());
    ASSERT_TRUE(waitUntil([&] { return tasks->outcome().has_value(); }));
    EXPECT_EQ(tasks->outcome(), MiniAppLoadVisit::Outcome::ready);
    EXPECT_EQ(stack->title(), QStringLiteral("Today"));
    EXPECT_EQ(requestsTo("GET", "/api/v1/connections/todoist").size(), 1);
    ASSERT_TRUE(waitUntil([&] { return tasks->model().catalog().has_value(); }));
    EXPECT_EQ(tasks->projectsMenu()->actions().size(), TodoistModule::projectCount);
    EXPECT_TRUE(tasks->rows().showsProgress());

    // Six keys change the field six times while the clock stands still. The advance of 250 ms then
    // lets the search go out once, with the final text.
    QTest::keyClicks(tasks->searchField(), QStringLiteral("review"));
    clock.advance(std::chrono::milliseconds(250));
    ASSERT_TRUE(waitUntil([&] { return tasks->model().loaded() && !tasks->model().loading(); }));
    // The path ends in "search=r" on purpose: it matches by its beginning, so requests for "r",
    // "re" or "rev" would be counted too. One match, whose full target ends in "review", shows
    // that no half-typed search was sent.
    const auto searches = requestsTo("GET", "/api/v1/todoist/tasks?view=today&search=r");
    ASSERT_EQ(searches.size(), 1) << "one request for the whole burst of typing";
    EXPECT_EQ(searches[0].target, QByteArray("/api/v1/todoist/tasks?view=today&search=review"));
    for (int row = 0; row < tasks->rows().shownTasks(); ++row)
        EXPECT_TRUE(tasks->rows().task(row)->content.contains(QStringLiteral("Review")));

    // Edit a task's title and priority: the stand-in changes it and the list is read again.
    const QString id = tasks->rows().task(0)->id;
    tasks->list()->activate(0);
    auto* detail = qobject_cast<NativeTodoistDetailView*>(stack->top());
    ASSERT_TRUE(detail);
    ASSERT_TRUE(waitUntil([&] { return detail->store().detail().has_value(); }));
    detail->editButton()->click();
    ASSERT_TRUE(detail->editing());
    // Save stays off only with its reason beside the field that holds it back.
    const struct {
        // An empty problem means the field is fine. The last form sits exactly on both limits, 500
        // and 16,000 characters, and has to be accepted. A name of 1,000 and a description of
        // 16,001 are over, and a name made of white space counts as no name.
        QString name, description, nameProblem, descriptionProblem;
    } forms[] = {
        {QString(1000, u'x'), {}, QStringLiteral("Task names can be up to 500 characters. This one has 1,000."), {}},
        {QStringLiteral(" \n "), {}, QStringLiteral("Give the task a name to save it."), {}},
        {QStringLiteral("Plan"),
         QString(16001, u'd'),
         {},
         QStringLiteral("Descriptions can be up to 16,000 characters. This one has 16,001.")},
        {QString(500, u'x'), QString(16000, u'd'), {}, {}},
    };
    for (const auto& form : forms) {
        detail->nameField()->setText(form.name);
        detail->descriptionField()->setPlainText(form.description);
        SCOPED_TRACE(form.nameProblem.toStdString() + form.descriptionProblem.toStdString());
        // One field with a problem is enough to hold Save back. The checks run right after the
        // fields are set, with no wait, so the page has to judge the form as it changes.
        EXPECT_EQ(detail->saveButton()->isEnabled(), form.nameProblem.isEmpty() && form.descriptionProblem.isEmpty());
        // isVisibleTo asks whether the label would show if the page were shown, so a label that is
        // scrolled away or in a covered page still counts.
        EXPECT_EQ(detail->nameProblem()->isVisibleTo(detail), !form.nameProblem.isEmpty());
        EXPECT_EQ(detail->nameProblem()->text(), form.nameProblem);
        EXPECT_EQ(detail->descriptionProblem()->isVisibleTo(detail), !form.descriptionProblem.isEmpty());
        EXPECT_EQ(detail->descriptionProblem()->text(), form.descriptionProblem);
    }
    // The last form left 16,000 letters in the description; they would be saved along with the new
    // name.
    detail->descriptionField()->clear();
    detail->nameField()->setText(QStringLiteral("Review the plan"));
    // Found by the item's data, not by its label, so the wording shown in the picker can change
    // without breaking the test.
    detail->priorityPicker()->setCurrentIndex(detail->priorityPicker()->findData(QStringLiteral("p1")));
    // Counted before the click. Taken afterwards, the number might already include the reload, and
    // the wait for a higher one would never end.
    const auto lists = requestsTo("GET", "/api/v1/todoist/tasks?").size();
    detail->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return detail->store().notice() == QStringLiteral("Changes saved"); }));
    EXPECT_FALSE(detail->editing());
    EXPECT_EQ(server->module<TodoistModule>().task(user, id.mid(3).toInt()).value("content").toString(),
              QStringLiteral("Review the plan"));
    EXPECT_TRUE(waitUntil([&] { return requestsTo("GET", "/api/v1/todoist/tasks?").size() > lists; }))
        << "a confirmed change reloads the list";

    // The next change is answered with another task: in doubt, Save stays off until a refresh.
    server->module<TodoistModule>().nextChangeAnswersAnotherTask = true;
    detail->editButton()->click();
    detail->nameField()->setText(QStringLiteral("Review again"));
    detail->saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return detail->store().uncertain(); }));
    EXPECT_TRUE(detail->errorView()->isVisible());
    EXPECT_EQ(detail->errorView()->messageView()->text(),
              QStringLiteral("The change wasn’t confirmed. Refresh this task before trying again."));
    // The whole section is disabled, not Save alone, because repeating a change that may have gone
    // through could apply it twice. Refresh is the way out and so has to be visible.
    EXPECT_FALSE(detail->editSection()->isEnabled());
    EXPECT_TRUE(detail->refreshButton()->isVisible());
    detail->refreshButton()->click();
    ASSERT_TRUE(waitUntil([&] { return !detail->store().uncertain(); }));
    EXPECT_EQ(detail->noticeView()->messageView()->text(),
              QStringLiteral("Task refreshed. Check the details before making another change."));
    // Refreshing also leaves edit mode, so the stale text "Review again" can't be saved over what
    // was just read.
    EXPECT_FALSE(detail->editing());

    // Complete another task, one the guard lets through.
    stack->pop();
    tasks->searchField()->clear();
    ASSERT_TRUE(waitUntil([&] { return tasks->model().loaded() && !tasks->model().loading(); }));
    int completable = -1;
    // Stops at the first task whose number passes. Of the low numbers 4 and 9 fail the test by 17,
    // 5 is named outright, 7 fails by 53, 8 and 18 by 10, and 13 by 37; 0 or 6 would do.
    for (int row = 0; row < tasks->rows().shownTasks() && completable < 0; ++row) {
        const int index = tasks->rows().task(row)->id.mid(3).toInt();
        if (index % 17 != 4 && index % 17 != 9 && index % 10 != 8 && index % 37 != 13 && index % 53 != 7 && index != 5)
            completable = row;
    }
    ASSERT_GE(completable, 0);
    // Kept apart from the id of the edited task, so that the check on the server below looks at
    // the task completed here.
    const QString other = tasks->rows().task(completable)->id;
    tasks->list()->activate(completable);
    // The earlier detail page was popped, so the old pointer must not be used; this one is the
    // page just opened.
    detail = qobject_cast<NativeTodoistDetailView*>(stack->top());
    ASSERT_TRUE(waitUntil([&] { return detail->store().detail().has_value(); }));
    ASSERT_TRUE(detail->completeButton()->isVisible());
    detail->completeButton()->click();
    ASSERT_TRUE(waitUntil([&] { return detail->store().notice() == QStringLiteral("Task completed"); }));
    EXPECT_FALSE(detail->actionsSection()->isVisible()) << "a completed task offers no actions";
    EXPECT_TRUE(server->module<TodoistModule>().task(user, other.mid(3).toInt()).value("checked").toBool());
    detail->askButton()->click();
    ASSERT_EQ(handoffs.size(), 1u);
    EXPECT_EQ(handoffs[0].question, QStringLiteral("Help me review this task."));
}

TEST_F(NotesAppsOverHTTP, NotionHomeSectionsSearchPagingAndTheReader)
{
    MiniAppPageStack* stack = open("notion");
    auto* pages = qobject_cast<NativeNotionView*>(stack->top());
    ASSERT_TRUE(waitUntil([&] { return pages->outcome().has_value(); }));
    EXPECT_EQ(pages->outcome(), MiniAppLoadVisit::Outcome::ready);
    EXPECT_EQ(stack->title(), QStringLiteral("Home"));
    {
        // Held in its own block so that the kit's style is in force for this one look at the
        // button and gone before the rest of the test.
        ScopedKitStyle kit;
        EXPECT_FALSE(drawsMenuArrow(pages->optionsButton())) << "the symbol alone says it opens a menu";
    }
    const QStringList titles = rowTitles(pages->list());
    for (const char* section : {"Favorites", "Recently viewed", "Private", "Shared"})
        EXPECT_TRUE(titles.contains(QString::fromLatin1(section))) << section;
    const int favorites = rowTitled(pages->list(), QStringLiteral("Favorites"));
    // Screen readers hear what the heading does, while its shown title stays the bare section
    // name.
    EXPECT_EQ(pages->list()->model()->index(favorites, 0).data(Qt::AccessibleTextRole).toString(),
              QStringLiteral("View all favorites"));
    // The row after the "Favorites" heading is the first favourite, and the featured role marks it
    // as a card.
    EXPECT_TRUE(pages->list()->model()->index(favorites + 1, 0).data(NotesRow::featuredRole).toBool());

    // "View all" opens the collection, which pages as its end comes into view.
    pages->list()->activate(rowTitled(pages->list(), QStringLiteral("Shared")));
    ASSERT_TRUE(waitUntil(
        [&] { return pages->model().store().collection().has_value() && !pages->model().store().loading(); }));
    EXPECT_EQ(stack->title(), QStringLiteral("Shared"));
    EXPECT_EQ(pages->listHeader()->text(), QStringLiteral("Shared"));
    // One more row than there are pages: while more pages remain, the list carries an extra row at
    // its end. The collection's name is in the header above the list and takes no row.
    EXPECT_EQ(pages->list()->rowCount(), NotionModule::pagesPerCollection + 1);
    pages->list()->scrollToRow(pages->list()->rowCount() - 1);
    // Asked for directly, so the test needn't rely on when the scroll is noticed. The single
    // request with a cursor counted below shows that scrolling and asking don't fetch the same
    // page twice.
    pages->list()->checkPaging();
    ASSERT_TRUE(waitUntil(
        [&] { return pages->model().store().collection()->pages.size() > size_t(NotionModule::pagesPerCollection); }));
    EXPECT_EQ(requestsTo("GET", "/api/v1/notion/pages?collection=shared&cursor=").size(), 1);

    // A database opens in Notion only on an accepted link; a page opens the reader.
    const auto& shown = pages->model().store().collection()->pages;
    // Pages are listed in the order of the collection and the extra row comes after them, so a
    // page's index in the collection is also its row.
    const auto rowOf = [&](const QString& id) {
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i].id == id)
                return int(i);
        return -1;
    };
    ASSERT_GE(rowOf(NotionModule::pageID(32)), 0);
    pages->list()->activate(rowOf(NotionModule::pageID(32)));
    EXPECT_TRUE(opened.empty()) << "a database link over http is listed but opens nothing";
    pages->list()->activate(rowOf(NotionModule::pageID(107)));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://www.notion.so/db-107")));
    // A database opened in Notion leaves the app where it was: no reader page is pushed onto the
    // stack.
    EXPECT_EQ(stack->depth(), 1);

    // The spaces at both ends are trimmed and the one inside is escaped. "  Recipes 1  " becomes
    // "Recipes 1" and is sent as "Recipes%201", that is "Recipes", "%20" and "1".
    QTest::keyClicks(pages->searchField(), QStringLiteral("  Recipes 1  "));
    clock.advance(std::chrono::milliseconds(250));
    ASSERT_TRUE(waitUntil([&] { return pages->model().loaded() && !pages->model().store().loading(); }));
    EXPECT_EQ(requestsTo("GET", "/api/v1/notion/pages?query=").last().target,
              QByteArray("/api/v1/notion/pages?query=Recipes%201"));
    EXPECT_EQ(pages->listHeader()->text(), QStringLiteral("Search results"));
    // The search for "Recipes 1" also finds titles that go on after it, such as "Recipes 16". As
    // with the meetings, titles count from 1 and links from 0, so its link ends in Page-15.
    const int recipe = rowTitled(pages->list(), QStringLiteral("Recipes 16"));
    ASSERT_GE(recipe, 0);
    pages->list()->activate(recipe);
    auto* reader = qobject_cast<NativeNotionDetailView*>(stack->top());
    ASSERT_TRUE(reader);
    ASSERT_TRUE(waitUntil([&] { return reader->model().data().has_value(); }));
    EXPECT_EQ(reader->titleLabel()->text(), QStringLiteral("Recipes 16"));
    // The blocks are laid out off the window's thread; the view shows them once they arrive.
    reader->blocksText()->settle();
    ASSERT_TRUE(reader->blocksText()->isReady());
    const QString blocks = reader->blocksText()->toPlainText();
    // The bullets and check boxes are beyond Latin-1, so these literals are read as UTF-8. The
    // last one has to appear with its asterisks and tags as written, which shows that page text is
    // not taken for markup.
    for (const char* text : {"About Recipes 16", "•  First point", "☑  Write the summary", "☐  Share with the team",
                             "☐  Ask for review", "Make it work, then make it good.",
                             "Content not supported in this preview", "**Not bold**, <b>not markup</b>."})
        EXPECT_TRUE(blocks.contains(QString::fromUtf8(text))) << text;
    EXPECT_TRUE(reader->askBar()->isVisible());
    reader->openButton()->click();
    // The second link of this test, after the database opened from the collection.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], QUrl(QStringLiteral("https://www.notion.so/Page-15")));
    reader->askButton()->click();
    ASSERT_EQ(handoffs.size(), 1u);
    EXPECT_EQ(handoffs[0].source->source, QuibbSourceReference::Source::notion);

    // Signing out clears the reader and the list; no request goes without a token.
    session->setToken(std::nullopt);
    // Gives queued signals and events a turn, so that the reader has reacted to the lost token
    // before it is checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(reader->model().data());
    EXPECT_FALSE(reader->askBar()->isVisible());
}

// At any width the lists keep the list page's reading column, centred, as the other mini apps do.
TEST_F(NotesAppsOverHTTP, TheListsKeepTheReadingColumn)
{
    for (const char* app : {"granola", "todoist", "notion"}) {
        SCOPED_TRACE(app);
        MiniAppPageStack* stack = open(app);
        // The stack doesn't follow the window by itself, as no layout joins them, so both are
        // widened.
        window->resize(1280, 900);
        stack->resize(1280, 900);
        QCoreApplication::processEvents();
        // The list is as wide as the page, its rows in the column.
        for (QWidget* part : {static_cast<QWidget*>(stack->top()->findChild<QLineEdit*>()),
                              static_cast<QWidget*>(stack->top()->findChild<NotesList*>()->viewport())}) {
            ASSERT_TRUE(part);
            ASSERT_TRUE(waitUntil([&] { return part->isVisible(); }));
            QCoreApplication::processEvents();
            // Mapped to the window so that the search field and the list's viewport, which sit in
            // different parents, are measured on one scale.
            const QRect shown(part->mapTo(window.get(), QPoint(0, 0)), part->size());
            EXPECT_LE(shown.width(), maximumWidth(MiniDesignPageLayout::list));
            // Half of the 1280 pixel window is 640. The 30 pixels of slack leave room for a scroll
            // bar or uneven margins, but a column pushed to one side would miss by far more.
            EXPECT_NEAR(shown.center().x(), 640, 30) << "centred";
        }
        // Ends this app before the next is opened, so that two windows are never up together.
        window.reset();
    }
}

// A favourite's card stands in the column the search field stands in: its fill ends where the field ends,
// its padding inside it.
TEST_F(NotesAppsOverHTTP, NotionsFavouriteCardsKeepToTheSearchFieldsColumn)
{
    MiniAppPageStack* stack = open("notion");
    window->resize(1280, 900);
    stack->resize(1280, 900);
    auto* pages = qobject_cast<NativeNotionView*>(stack->top());
    ASSERT_TRUE(waitUntil([&] { return pages->outcome().has_value(); }));
    QCoreApplication::processEvents();
    // The card under test is the row right below the section heading; the next line makes sure it
    // really is a featured one.
    const int favourite = rowTitled(pages->list(), QStringLiteral("Favorites")) + 1;
    ASSERT_TRUE(pages->list()->model()->index(favourite, 0).data(NotesRow::featuredRole).toBool());
    auto* search = pages->findChild<QLineEdit*>();
    ASSERT_TRUE(search);
    const QRect field(search->mapTo(window.get(), QPoint()), search->size());
    QWidget* viewport = pages->list()->viewport();
    // The card is painted by the list and is no widget of its own, so its edges have to be read
    // from a picture of the viewport.
    const QImage seen = viewport->grab().toImage();
    const QColor fill = NotesStyle::secondaryBackground().current();
    const int y = pages->list()->visualRect(favourite).center().y();
    int left = -1;
    int right = -1;
    // Walks one line of pixels through the middle of the card. The first pixel in the fill colour
    // is its left edge and the last is its right edge; text or an icon in between changes nothing.
    for (int x = 0; x < seen.width(); ++x)
        if (seen.pixelColor(x, y) == fill) {
            left = left < 0 ? x : left;
            right = x;
        }
    ASSERT_GE(left, 0) << "no card seen";
    // The scan counts from the viewport's edge and the field is measured in the window. With a
    // viewport starting at 100, for example, a card found at 20 stands at 120.
    const int offset = viewport->mapTo(window.get(), QPoint()).x();
    EXPECT_GE(left + offset, field.left())
        << left + offset << ".." << right + offset << " under " << field.left() << ".." << field.right();
    EXPECT_LE(right + offset, field.right());
}

// Rows of a new search start at their top, wherever the list was read to before.
TEST_F(NotesAppsOverHTTP, ANewSearchShowsItsResultsFromTheTop)
{
    const std::pair<const char*, const char*> searches[] = {
        {"granola", "design"}, {"todoist", "the"}, {"notion", "Roadmap"}};
    for (const auto& [app, text] : searches) {
        SCOPED_TRACE(app);
        MiniAppPageStack* stack = open(app);
        QLineEdit* search = nullptr;
        NotesList* list = nullptr;
        // Each page reports a finished load in its own way; wrapping that in one function lets the
        // rest of the loop treat the three apps alike.
        std::function<bool()> settled;
        if (auto* meetings = qobject_cast<NativeGranolaView*>(stack->top())) {
            search = meetings->searchField();
            list = meetings->list();
            settled = [meetings] { return meetings->model().data() && !meetings->model().loading(); };
        } else if (auto* tasks = qobject_cast<NativeTodoistView*>(stack->top())) {
            search = tasks->searchField();
            list = tasks->list();
            settled = [tasks] { return tasks->model().loaded() && !tasks->model().loading(); };
        } else if (auto* pages = qobject_cast<NativeNotionView*>(stack->top())) {
            search = pages->searchField();
            list = pages->list();
            settled = [pages] { return pages->model().loaded() && !pages->model().store().loading(); };
        }
        ASSERT_TRUE(waitUntil(settled));
        QScrollBar* bar = list->verticalScrollBar();
        bar->setValue(bar->maximum());
        // Without a list that really scrolled, the value of 0 expected at the end would prove
        // nothing.
        ASSERT_GT(bar->value(), 0);
        QTest::keyClicks(search, QString::fromLatin1(text));
        clock.advance(std::chrono::milliseconds(250));
        ASSERT_TRUE(waitUntil([&] { return settled() && list->rowCount() > 0; }));
        QCoreApplication::processEvents();
        // The same care for the results: if they fitted on one screen, the bar would stand at 0
        // whatever the page did.
        ASSERT_GT(bar->maximum(), 0) << "the results are more than the list shows at once";
        EXPECT_EQ(bar->value(), 0);
        window.reset();
    }
}

// What one screen sends when its connection sheet closes or its mini app is shown again: what the
// dismissal or the new presentation asks for, once. The page under the sheet never left, and a page
// shown again keeps what it loaded for its key.
TEST_F(NotesAppsOverHTTP, ASheetClosingOrTheMiniAppShownAgainLoadsOnce)
{
    using Sent = std::vector<std::pair<QByteArray, int>>;
    const QByteArray meeting = QByteArray("/api/v1/granola/meetings/") + GranolaModule::meetingID(0).toLatin1();
    const Sent granola{{"/api/v1/connections/granola", 1}, {"/api/v1/granola/meetings", 1}};
    const Sent todoist{{"/api/v1/connections/todoist", 1},
                       {"/api/v1/todoist/catalog", 1},
                       {"/api/v1/todoist/tasks?view=today&search=", 1}};
    const Sent notion{{"/api/v1/notion/home", 1}};
    // One case: the app to open, whether its meeting reader is opened first, and the requests that
    // may follow, each with its count.
    struct Screen {
        const char* app;
        bool reader;
        Sent sent;
    };
    const Screen screens[] = {{"granola", false, granola},
                              {"granola", true, {{meeting, 1}}},
                              {"todoist", false, todoist},
                              {"notion", false, notion}};
    for (const Screen& screen : screens)
        for (const bool sheet : {true, false}) {
            SCOPED_TRACE(std::string(screen.app) + (screen.reader ? " reader" : "")
                         + (sheet ? ", sheet" : ", shown again"));
            MiniAppPageStack* stack = open(screen.app);
            // Joined to the window and marked as presented before a sheet is raised, since a sheet
            // doesn't rise over an app that is put away.
            NativeMiniAppSession miniApp(NativeConnectorDestination::feature(QString::fromLatin1(screen.app)));
            miniApp.install(window.get());
            miniApp.markPresented(true);
            auto* page = static_cast<MiniAppPage*>(stack->top());
            std::function<bool()> idle;
            std::function<void()> raise;
            if (auto* meetings = qobject_cast<NativeGranolaView*>(page)) {
                idle = [meetings] { return meetings->model().data() && !meetings->model().loading(); };
                raise = [meetings] { meetings->openManage(); };
            } else if (auto* tasks = qobject_cast<NativeTodoistView*>(page)) {
                idle = [tasks] {
                    // The catalog is fetched apart from the tasks. Without this condition its
                    // request could arrive after the log is cleared and be counted as a reload.
                    return tasks->model().catalog() && tasks->model().loaded() && !tasks->model().loading();
                };
                raise = [tasks] { tasks->openManage(); };
            } else if (auto* pages = qobject_cast<NativeNotionView*>(page)) {
                idle = [pages] { return pages->model().loaded() && !pages->model().store().loading(); };
                raise = [pages] { pages->openConnectionSheet(); };
            }
            ASSERT_TRUE(waitUntil(idle));
            if (screen.reader) {
                auto* meetings = qobject_cast<NativeGranolaView*>(page);
                meetings->list()->activate(
                    rowTitled(meetings->list(), server->module<GranolaModule>().meeting(0).value("title").toString()));
                auto* reader = qobject_cast<NativeGranolaDetailView*>(stack->top());
                ASSERT_TRUE(reader);
                // The reader takes over both functions, so from here on the sheet is raised from
                // it and the waits look at its meeting.
                idle = [reader] { return reader->model().data().has_value(); };
                raise = [reader] { reader->openManage(); };
                ASSERT_TRUE(waitUntil(idle));
            }
            // Everything sent by opening the app is forgotten here. The page has to be idle first,
            // or a late request from the opening would be charged to the sheet or to the new
            // presentation.
            server->clearRequests();
            if (sheet) {
                raise();
                ASSERT_TRUE(stack->sheet());
                qobject_cast<NativeNotesConnectionSheet*>(stack->sheet())->doneButton()->click();
            } else {
                // The session is told before the window changes, on the way out as on the way
                // back, so the page is already marked as presented when it is shown.
                miniApp.markPresented(false);
                window->hide();
                miniApp.markPresented(true);
                window->show();
            }
            int total = 0;
            for (const auto& [path, times] : screen.sent)
                total += times;
            ASSERT_TRUE(waitUntil([&] { return server->requests().size() >= total && idle(); }));
            QCoreApplication::processEvents();
            for (const auto& [path, times] : screen.sent) {
                int n = 0;
                for (const auto& r : server->requests())
                    n += r.target == path || r.target.startsWith(path + '?') ? 1 : 0;
                EXPECT_EQ(n, times) << path.constData();
            }
            // The counts above look at expected paths alone; comparing the total catches a request
            // to some other path.
            EXPECT_EQ(server->requests().size(), total);
            window.reset();
        }
}

// The connection sheet rises only while the mini app is on screen, and a new account takes it
// down with what the screen showed.
TEST_F(NotesAppsOverHTTP, TheConnectionSheetFollowsTheSessionAndTheAccount)
{
    MiniAppPageStack* stack = open("granola");
    auto* meetings = qobject_cast<NativeGranolaView*>(stack->top());
    ASSERT_TRUE(waitUntil([&] { return meetings->outcome().has_value(); }));
    NativeMiniAppSession miniApp(NativeConnectorDestination::feature(QStringLiteral("granola")));
    miniApp.install(window.get());
    miniApp.markPresented(false);
    meetings->manageButton()->click();
    EXPECT_FALSE(stack->sheet()) << "nothing rises over a mini app that is put away";
    miniApp.markPresented(true);
    meetings->manageButton()->click();
    ASSERT_TRUE(stack->sheet());
    // The sheet counts as a page of the stack: the meetings below it and the sheet make 2.
    EXPECT_EQ(stack->depth(), 2);
    // The sheet's one way out in the bar is its "Done": no back place beside it.
    auto* sheet = qobject_cast<NativeNotesConnectionSheet*>(stack->sheet());
    ASSERT_TRUE(sheet && sheet->doneButton());
    EXPECT_TRUE(sheet->doneButton()->isVisibleTo(stack));
    EXPECT_FALSE(stack->backButton()->isVisibleTo(stack));

    // Nothing is waited for after this call. The sheet, the meetings and the search text must be
    // gone by the time it returns, so the new account never sees a moment of the old one's data.
    session->setToken(QStringLiteral("another"));
    EXPECT_FALSE(stack->sheet());
    EXPECT_EQ(stack->depth(), 1);
    EXPECT_FALSE(meetings->model().data()) << "the previous account's meetings go at once";
    EXPECT_TRUE(meetings->searchField()->text().isEmpty());
}

} // namespace
} // namespace tessary::test
