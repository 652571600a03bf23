// The notes and tasks apps as a new user walks them: connecting Granola, Todoist or Notion through
// the connections page at the stand-in, then reading a meeting's transcript to its end, editing
// and completing tasks (and meeting a change the stand-in does not confirm), and browsing Notion
// down to a page that opens in Notion.
#include "tests/e2e/support/E2ERoad.h"

#include "StandInBackend/modules/ConnectionsModule.h"
#include "StandInBackend/modules/GranolaModule.h"
#include "StandInBackend/modules/NotionModule.h"
#include "StandInBackend/modules/TodoistModule.h"

#include <QHostAddress>
#include <QRandomGenerator>

namespace tessary::e2e {
namespace {

class NotesRoads : public Road {
protected:
    // Signs up, connects the provider through Settings › Connections and the browser, and opens its app
    // from its connection page.
    void connectAndOpen(App& app, const QString& name)
    {
        ASSERT_TRUE(signIn(app));
        ASSERT_TRUE(openAvailableConnections(app));
        ASSERT_TRUE(app.click(Match::button(name))) << app.dump().toStdString();
        desktop->setBrowserChoice(QStringLiteral("allow"));
        ASSERT_TRUE(app.click(Match::button(QStringLiteral("Connect ") + name))) << app.dump().toStdString();
        ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("Connected.")))) << app.dump().toStdString();
        const auto& connections = server->module<standin::ConnectionsModule>();
        EXPECT_EQ(connections.connection(signedInUser(), name.toLower()).value("status").toString(),
                  QStringLiteral("connected"));
        ASSERT_TRUE(app.click(Match::button(QStringLiteral("Open ") + name))) << app.dump().toStdString();
    }

    qsizetype requestsTo(const QByteArray& method, const QByteArray& path) const
    {
        qsizetype n = 0;
        for (const auto& r : server->requests())
            if (r.method == method && r.target.startsWith(path))
                ++n;
        return n;
    }
};

TEST_F(NotesRoads, GranolaFiltersSearchesAndReadsATranscriptToItsEnd)
{
    App& app = launch();
    ASSERT_NO_FATAL_FAILURE(connectAndOpen(app, QStringLiteral("Granola")));
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("My notes")))) << app.dump().toStdString();
    // Read down the list first: the results of a search start at their top.
    const auto weekly = app.waitFor(Match::containing(QStringLiteral("Weekly sync 2,")));
    ASSERT_TRUE(weekly) << app.dump().toStdString();
    desktop->scroll(weekly->rect.center(), 40);
    ASSERT_TRUE(app.waitGone(Match::containing(QStringLiteral("Weekly sync 2,"))));
    ASSERT_TRUE(app.typeInto(Match::named(QStringLiteral("Search returned meetings"), QStringLiteral("text")),
                             QStringLiteral("design")));
    ASSERT_TRUE(app.waitFor(Match::containing(QStringLiteral("Design review 1,")), 10000))
        << "the newest result is in view\n"
        << app.dump().toStdString();
    // Older meetings and other titles leave the list; the device filtered, the stand-in saw one list request.
    ASSERT_TRUE(app.reveal(Match::containing(QStringLiteral("Design review 25,")))) << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Last 7 days"), QStringLiteral("check box"))));
    ASSERT_TRUE(app.waitGone(Match::containing(QStringLiteral("Design review 25,"))));
    EXPECT_EQ(requestsTo("GET", "/api/v1/granola/meetings"), 1);
    ASSERT_TRUE(app.click(Match::containing(QStringLiteral("Design review 1,")))) << app.dump().toStdString();

    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Transcript"), QStringLiteral("check box"))))
        << app.dump().toStdString();
    const QByteArray pages = "/api/v1/granola/meetings/mtg_0000/transcript";
    ASSERT_TRUE(app.waitUntil([&] { return requestsTo("GET", pages) == 1; })) << app.dump().toStdString();
    // The text reads in the page's own scroll: the load-more row waits under it, out of view. The text is laid
    // out off the window's thread, and until then the row sits under an empty text.
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("Transcript"), QStringLiteral("text"))))
        << app.dump().toStdString();
    EXPECT_FALSE(app.find(Match::named(QStringLiteral("Loading more transcript…"), QStringLiteral("label"))));
    // Each time the page is read to the end of the text, the load-more row comes into view and the next page comes.
    const QString whole = standin::GranolaModule::transcript(0);
    const qsizetype expected =
        (whole.size() + standin::GranolaModule::transcriptPage - 1) / standin::GranolaModule::transcriptPage;
    for (int round = 0; round < expected + 3 && requestsTo("GET", pages) < expected; ++round) {
        const qsizetype before = requestsTo("GET", pages);
        const auto text = app.waitFor(Match::named(QStringLiteral("Transcript"), QStringLiteral("text")), 5000);
        ASSERT_TRUE(text) << app.dump().toStdString();
        QRect window;
        for (const Element& e : app.elements())
            if (e.parent < 0 && e.rect.intersects(text->rect))
                window = e.rect;
        EXPECT_GT(text->rect.height(), window.height()) << "the text reads in the page's own scroll, not a box";
        desktop->scroll(text->rect.intersected(window).center(), 80);
        app.waitUntil([&] { return requestsTo("GET", pages) > before; }, 10000);
    }
    // The whole transcript came, and the reader says nothing more is to come.
    EXPECT_EQ(requestsTo("GET", pages), expected);
    ASSERT_TRUE(app.waitGone(Match::named(QStringLiteral("Loading more transcript…"), QStringLiteral("label"))));
    EXPECT_FALSE(app.find(Match::containing(QStringLiteral("Only part of this transcript"))));
    EXPECT_TRUE(app.find(Match::named(QStringLiteral("Transcript"), QStringLiteral("text"))));
    shot(QStringLiteral("granola-transcript"));

    // Escape goes back one page, to the meetings, and no further.
    desktop->key(QStringLiteral("Escape"));
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("My notes")), 10000)) << app.dump().toStdString();
    EXPECT_FALSE(app.find(Match::button(QStringLiteral("Back"))));
    EXPECT_TRUE(app.running()) << app.output().toStdString();
}

TEST_F(NotesRoads, TodoistEditsCompletesAndShowsAChangeInDoubt)
{
    App& app = launch();
    ASSERT_NO_FATAL_FAILURE(connectAndOpen(app, QStringLiteral("Todoist")));
    ASSERT_TRUE(app.waitFor(Match::containing(QStringLiteral("Review the quarterly report (0)"))))
        << app.dump().toStdString();
    ASSERT_TRUE(app.typeInto(Match::named(QStringLiteral("Search tasks"), QStringLiteral("text")),
                             QStringLiteral("quarterly")));
    ASSERT_TRUE(app.waitUntil([&] {
        return requestsTo("GET", "/api/v1/todoist/tasks?view=today&search=quarterly") == 1;
    })) << app.dump().toStdString();

    // Edit one task's title and priority.
    auto& todoist = server->module<standin::TodoistModule>();
    ASSERT_TRUE(app.click(Match::containing(QStringLiteral("Call the quarterly report (1)"))))
        << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Edit task")))) << app.dump().toStdString();
    // A name past its limit keeps Save off and says why beside the field.
    ASSERT_TRUE(app.typeInto(Match::named(QStringLiteral("Task name"), QStringLiteral("text")), QString(10, u'x')));
    for (int doubling = 0; doubling < 6; ++doubling)
        for (const char* combo : {"ctrl+a", "ctrl+c", "End", "ctrl+v"})
            desktop->key(QString::fromLatin1(combo));
    ASSERT_TRUE(app.reveal(Match::named(QStringLiteral("Task names can be up to 500 characters. This one has 640."))))
        << app.dump().toStdString();
    ASSERT_TRUE(app.reveal(Match::button(QStringLiteral("Save changes"))));
    const auto held = app.find(Match::button(QStringLiteral("Save changes")));
    ASSERT_TRUE(held);
    EXPECT_FALSE(held->enabled);
    ASSERT_TRUE(app.typeInto(Match::named(QStringLiteral("Task name"), QStringLiteral("text")),
                             QStringLiteral("Call the bank")));
    ASSERT_TRUE(app.waitGone(Match::containing(QStringLiteral("Task names can be up to"))));
    ASSERT_TRUE(app.click(Match::containing(QStringLiteral("P"), QStringLiteral("combo box"))))
        << app.dump().toStdString();
    desktop->key(QStringLiteral("Home"));
    desktop->key(QStringLiteral("Return"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Save changes"))));
    ASSERT_TRUE(app.reveal(Match::named(QStringLiteral("Changes saved")))) << app.dump().toStdString();
    EXPECT_EQ(todoist.task(signedInUser(), 1).value("content").toString(), QStringLiteral("Call the bank"));
    EXPECT_EQ(todoist.task(signedInUser(), 1).value("priority").toString(), QStringLiteral("p1"));

    // The next change is answered about another task: in doubt, nothing more goes until a refresh.
    todoist.nextChangeAnswersAnotherTask = true;
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Edit task"))));
    ASSERT_TRUE(app.typeInto(Match::named(QStringLiteral("Task name"), QStringLiteral("text")),
                             QStringLiteral("Call the bank today")));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Save changes"))));
    ASSERT_TRUE(
        app.reveal(Match::named(QStringLiteral("The change wasn’t confirmed. Refresh this task before trying again."))))
        << app.dump().toStdString();
    const auto save = app.find(Match::button(QStringLiteral("Save changes")));
    ASSERT_TRUE(save);
    EXPECT_FALSE(save->enabled);
    const qsizetype patches = requestsTo("PATCH", "/api/v1/todoist/tasks/");
    desktop->click(save->rect.center());
    settle(500);
    EXPECT_EQ(requestsTo("PATCH", "/api/v1/todoist/tasks/"), patches);
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Refresh task"))));
    ASSERT_TRUE(
        app.reveal(Match::named(QStringLiteral("Task refreshed. Check the details before making another change."))));

    // Complete another task, one without subtasks that does not repeat.
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Back"))));
    ASSERT_TRUE(app.click(Match::containing(QStringLiteral("Fix the quarterly report (6)"))))
        << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Complete task"))));
    ASSERT_TRUE(app.reveal(Match::named(QStringLiteral("Task completed")))) << app.dump().toStdString();
    EXPECT_TRUE(todoist.task(signedInUser(), 6).value("checked").toBool());
    shot(QStringLiteral("todoist-completed"));
    EXPECT_TRUE(app.running()) << app.output().toStdString();
}

class NotionRoad : public NotesRoads {
protected:
    void SetUp() override
    {
        NotesRoads::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Page icons name https without a port: a loopback address of the road's own at port 443,
        // with a certificate the application trusts beside the stand-in's.
        const QString address = QStringLiteral("127.%1.%2.%3")
                                    .arg(QRandomGenerator::global()->bounded(1, 250))
                                    .arg(QRandomGenerator::global()->bounded(1, 250))
                                    .arg(QRandomGenerator::global()->bounded(2, 250));
        const auto icons = test::TestCertificate::make({address});
        if (icons && server->listenTlsAlso(icons->server(), QHostAddress(address), 443)) {
            server->module<standin::NotionModule>().iconOrigin = QStringLiteral("https://") + address;
            QFile pem(certificatePath);
            ASSERT_TRUE(pem.open(QIODevice::Append));
            pem.write(icons->certificate.toPem());
            iconsServed = true;
        }
    }
    bool iconsServed = false;
};

TEST_F(NotionRoad, BrowsesASectionSearchesAndOpensAPageInNotion)
{
    App& app = launch();
    ASSERT_NO_FATAL_FAILURE(connectAndOpen(app, QStringLiteral("Notion")));
    // A collection is a place of its own: Back and Escape go home from it, and "View all" comes back, also
    // while the collection is still on its way.
    auto& notion = server->module<standin::NotionModule>();
    notion.heldLists.holdNext("GET");
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("View all shared")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitUntil([&] { return notion.heldLists.heldCount() == 1; }));
    EXPECT_EQ(requestsTo("GET", "/api/v1/notion/pages?collection=shared"), 1);
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Back")), 10000)) << app.dump().toStdString();
    desktop->key(QStringLiteral("Escape"));
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("View all favorites")))) << app.dump().toStdString();
    EXPECT_FALSE(app.find(Match::button(QStringLiteral("Back"))));
    notion.heldLists.release();
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("View all shared")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitUntil([&] { return requestsTo("GET", "/api/v1/notion/pages?collection=shared") == 2; }));
    ASSERT_TRUE(app.typeInto(Match::named(QStringLiteral("Search pages"), QStringLiteral("text")),
                             QStringLiteral("Travel plans 27")));
    ASSERT_TRUE(app.waitFor(Match::containing(QStringLiteral("Travel plans 27,")))) << app.dump().toStdString();
    // The row is one of the shared pages still listed while the search is on its way.
    EXPECT_TRUE(app.waitUntil([&] { return requestsTo("GET", "/api/v1/notion/pages?query=Travel%20plans%2027") == 1; }))
        << requestsTo("GET", "/api/v1/notion/pages?query=Travel%20plans%2027");

    // "Travel plans 27" has an SVG icon: the stand-in served it without the session and the row draws it.
    if (iconsServed) {
        ASSERT_TRUE(app.waitUntil([&] { return requestsTo("GET", "/notion/icons/notion-26.svg") == 1; }))
            << app.output().toStdString();
        for (const auto& r : server->requests()) {
            if (r.target.startsWith("/notion/icons/")) {
                EXPECT_TRUE(r.header("Authorization").isEmpty());
            }
        }
        const auto row = app.find(Match::containing(QStringLiteral("Travel plans 27,")));
        ASSERT_TRUE(row);
        // The icon is decoded off the window's thread: under load it can paint a while after it came.
        int coloured = 0;
        app.waitUntil(
            [&] {
                const QImage screen = desktop->screenshot();
                coloured = 0;
                for (int x = row->rect.left() + 20; x < row->rect.left() + 52; ++x)
                    for (int y = row->rect.center().y() - 16; y < row->rect.center().y() + 16; ++y)
                        coloured += QColor(screen.pixel(x, y)).hsvSaturation() > 80 ? 1 : 0;
                return coloured > 100;
            },
            10000);
        EXPECT_GT(coloured, 100) << "the row shows the icon's colours";
    } else {
        std::cout << "[ NOTE ] Notion icons need port 443 on loopback; the road checks the rest\n";
    }
    shot(QStringLiteral("notion-search"));

    ASSERT_TRUE(app.click(Match::containing(QStringLiteral("Travel plans 27,"))));
    // The blocks are plain text by kind: markers drawn, markup shown as it was written.
    const auto blocks = app.waitFor(Match::containing(QStringLiteral("About Travel plans 27")));
    ASSERT_TRUE(blocks) << app.dump().toStdString();
    for (const char* text : {"About Travel plans 27", "•  First point", "☑  Write the summary", "☐  Ask for review",
                             "Make it work, then make it good.", "Content not supported in this preview",
                             "**Not bold**, <b>not markup</b>."})
        EXPECT_TRUE(blocks->text.contains(QString::fromUtf8(text))) << text << "\n" << blocks->text.toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Open in Notion"))));
    ASSERT_TRUE(app.waitUntil(
        [&] { return !desktop->openedLinks().isEmpty() && desktop->openedLinks().last().contains(u"Page-26"); }));
    EXPECT_EQ(desktop->openedLinks().last(), QStringLiteral("https://www.notion.so/Page-26"));
    EXPECT_TRUE(app.running()) << app.output().toStdString();
}

} // namespace
} // namespace tessary::e2e
