// The assistant's own tools as a new user meets them: a schedule paused, its runs read to the end
// and its timing changed for the chat, and one the editor cannot show kept as it is; then the assistant's mailbox set up with a username, a thread
// read, its PDF previewed and its archive saved.
#include "tests/e2e/support/E2ERoad.h"

#include "StandInBackend/modules/AssistantEmailModule.h"
#include "StandInBackend/modules/ScheduledModule.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

namespace tessary::e2e {
namespace {

class AssistantRoads : public Road {
protected:
    // The reader's staging folders, under the application's runtime folder.
    QStringList stagingFolders() const
    {
        QStringList found;
        QDir previews(QDir(desktop->homePath()).filePath(QStringLiteral("../run/tessary-previews")));
        for (const QString& run : previews.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QString& folder :
                 QDir(previews.filePath(run)).entryList({QStringLiteral("email-*")}, QDir::Dirs))
                found << previews.filePath(run) + u'/' + folder;
        return found;
    }
};

TEST_F(AssistantRoads, AScheduleIsPausedReadAndRetimedAndTheMailboxIsSetUpAndRead)
{
    ASSERT_FALSE(server->module<standin::AssistantEmailModule>().serveFiles(certificate.server()).isEmpty());
    App& app = launch();
    ASSERT_TRUE(signIn(app));

    // ---- Scheduled ----
    ASSERT_TRUE(openTile(app, QStringLiteral("Scheduled")));
    auto& schedules = server->module<standin::ScheduledModule>();
    const QString id = QStringLiteral("sch-02");
    const QString name = schedules.schedule(signedInUser(), id)->value(u"name").toString();
    ASSERT_TRUE(app.click(Match::button(name))) << app.dump().toStdString();

    // Its runs, to the end.
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Run history")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitUntil([&] { return app.findAnywhere(Match::button(QStringLiteral("More runs"))).has_value(); }))
        << app.dump().toStdString();
    while (app.findAnywhere(Match::button(QStringLiteral("More runs"))))
        if (!app.click(Match::button(QStringLiteral("More runs")), 5000))
            break;
    ASSERT_TRUE(app.waitUntil([&] { return !app.findAnywhere(Match::button(QStringLiteral("More runs"))); }));
    const QByteArray lastPage =
        "/api/v1/scheduled/" + id.toUtf8() + "/invocations?after=c"
        + QByteArray::number((standin::ScheduledModule::runCount(id) - 1) / standin::ScheduledModule::runsPerPage
                             * standin::ScheduledModule::runsPerPage);
    bool readToTheEnd = false;
    for (const auto& r : server->requests())
        readToTheEnd = readToTheEnd || r.target == lastPage;
    EXPECT_TRUE(readToTheEnd);
    shot(QStringLiteral("scheduled-history"));

    // A schedule every fifteen minutes: its editor keeps that timing and says it cannot show it, and
    // continuing without a change proposes no other ("Daily at 9:00" is nobody's choice).
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Back"))));
    const QString everyQuarter =
        schedules.schedule(signedInUser(), QStringLiteral("sch-01"))->value(u"name").toString();
    ASSERT_EQ(schedules.schedule(signedInUser(), QStringLiteral("sch-01"))->value(u"expression").toString(),
              QStringLiteral("*/15 * * * *"));
    ASSERT_TRUE(app.click(Match::button(everyQuarter))) << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Change timing"))));
    ASSERT_TRUE(app.waitFor(Match::containing(QStringLiteral("Custom timing")))) << app.dump().toStdString();
    // The sheet leaves the window's menus in view.
    const auto sheet = app.find(Match::named(QStringLiteral("Change timing"), QStringLiteral("dialog")));
    const auto menus = app.find(Match::named(QStringLiteral("File"), QStringLiteral("menu item")));
    ASSERT_TRUE(sheet && menus) << app.dump().toStdString();
    EXPECT_GT(sheet->rect.top(), menus->rect.bottom());
    expectSheetPresentation(app, QStringLiteral("Change timing"), QStringLiteral("Cancel"));
    EXPECT_FALSE(app.find(Match::containing(QStringLiteral("Daily at 9:00")))) << app.dump().toStdString();
    shot(QStringLiteral("scheduled-kept-timing"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Cancel"))));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Back"))));

    // Paused from the actions menu of the schedule opened again.
    ASSERT_TRUE(app.click(Match::button(name))) << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Schedule actions")))) << app.dump().toStdString();
    // The menu is a pop-up, which the accessibility tree does not list: its first item, "Pause", by the keys.
    settle(500);
    desktop->key(QStringLiteral("Down"));
    desktop->key(QStringLiteral("Return"));
    ASSERT_TRUE(app.waitUntil(
        [&] { return schedules.schedule(signedInUser(), id)->value(u"status").toString() == u"paused"; }));
    EXPECT_TRUE(app.waitFor(Match::containing(QStringLiteral("Paused"))).has_value()) << app.dump().toStdString();

    // A new timing: weekdays at nine, in Berlin.
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Change timing"))));
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Continue in Quibb")))) << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::containing(QStringLiteral("Time zone,"), QStringLiteral("push button"))));
    ASSERT_TRUE(app.typeInto(Match::named(QStringLiteral("Search cities or time zones")), QStringLiteral("Berlin")));
    ASSERT_TRUE(app.click(Match::containing(QStringLiteral("Berlin ·")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::containing(QStringLiteral("Weekdays at 9:00"))).has_value())
        << app.dump().toStdString();
    shot(QStringLiteral("scheduled-timing"));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Continue in Quibb"))));
    // The chat takes the request: the composer holds the schedule with its new timing; nothing is scheduled yet.
    EXPECT_TRUE(app.waitUntil([&] { return app.shownText().contains(name + QStringLiteral(" · Weekdays at 9:00")); }))
        << app.dump().toStdString();
    EXPECT_TRUE(app.shownText().contains(QStringLiteral("Europe/Berlin")));
    // The composer's chip reads its title on one line when the row has room: no taller than one line
    // of its own smaller subtitle allows.
    const auto chip = app.find(Match::named(QStringLiteral("Attached context")));
    const auto chipTitle = app.find(Match::containing(QStringLiteral("Europe/Berlin"), QStringLiteral("label")));
    ASSERT_TRUE(chip && chipTitle) << app.dump().toStdString();
    for (const Element& e : app.elements()) {
        if (e.role == u"label" && chip->rect.contains(e.rect) && e.rect != chipTitle->rect && e.rect.height() > 0) {
            EXPECT_LT(chipTitle->rect.height(), e.rect.height() * 3 / 2) << app.dump().toStdString();
        }
    }
    EXPECT_EQ(schedules.schedule(signedInUser(), id)->value(u"timezone").toString(), QStringLiteral("Asia/Tokyo"));
    ASSERT_TRUE(app.click(Match::named(QStringLiteral("Message"), QStringLiteral("text"))));

    // ---- Email ----
    ASSERT_TRUE(openTile(app, QStringLiteral("Email")));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Set up Email & Calendar")))) << app.dump().toStdString();
    ASSERT_TRUE(app.typeInto(Match::named(QStringLiteral("Username"), QStringLiteral("text")), QStringLiteral("nova")));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Save username"))));
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("nova@agentmail.example")))) << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Activate email"))));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Enable")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::button(QStringLiteral("Copy address")))) << app.dump().toStdString();
    const auto& mailbox = server->module<standin::AssistantEmailModule>();
    EXPECT_EQ(mailbox.connection(signedInUser()).value(u"account").toString(),
              QStringLiteral("nova@agentmail.example"));
    shot(QStringLiteral("email-settings"));

    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Back"))));
    const Match message = Match::button(QStringLiteral("Ana Lima (saved), Quarterly report"));
    const Match attachment = Match::button(QStringLiteral("report.pdf"));
    ASSERT_TRUE(app.click(message, 60000)) << app.dump().toStdString();
    // An inbox read that answers as the row is pressed lays every row out anew, and on a slow machine the
    // press can go with the row it pressed: while the inbox still shows the message, press it again.
    for (int again = 0; again < 3 && !app.waitFor(attachment, 20000); ++again) {
        if (app.find(message))
            app.click(message);
    }
    ASSERT_TRUE(app.click(attachment)) << app.dump().toStdString();
    ASSERT_TRUE(app.waitUntil([&] { return !stagingFolders().isEmpty(); }));
    // The preview window, named by the file, shows the first page: white paper on the window's tint.
    // (A plain widget window is a "filler" to the accessibility tree.)
    const auto preview = app.waitFor(Match::named(QStringLiteral("report.pdf"), QStringLiteral("filler")));
    ASSERT_TRUE(preview) << app.dump().toStdString();
    const auto paperShown = [&] {
        const QImage seen = desktop->screenshot().copy(preview->rect);
        int white = 0;
        for (int y = 0; y < seen.height(); y += 4)
            for (int x = 0; x < seen.width(); x += 4)
                white += seen.pixel(x, y) == qRgb(255, 255, 255);
        return white * 16 > seen.width() * seen.height() / 4;
    };
    EXPECT_TRUE(app.waitUntil(paperShown));
    shot(QStringLiteral("email-preview"));
    desktop->key(QStringLiteral("Escape"));
    ASSERT_TRUE(app.waitUntil([&] { return stagingFolders().isEmpty(); })) << stagingFolders().join(u' ').toStdString();

    ASSERT_TRUE(app.click(Match::button(QStringLiteral("archive.zip")))) << app.dump().toStdString();
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Save or share file")))) << app.dump().toStdString();
    const QString saved = QDir(desktop->homePath()).filePath(QStringLiteral("saved-archive.zip"));
    ASSERT_TRUE(app.waitFor(Match::named(QStringLiteral("Save or share file"), QStringLiteral("dialog")), 30000)
                || app.waitFor(Match::containing(QStringLiteral("File name")), 1000))
        << app.dump().toStdString();
    desktop->key(QStringLiteral("ctrl+a"));
    desktop->type(saved);
    desktop->key(QStringLiteral("Return"));
    ASSERT_TRUE(app.waitUntil([&] { return QFileInfo(saved).size() > 0; })) << app.dump().toStdString();
    EXPECT_TRUE(app.waitUntil([&] { return stagingFolders().isEmpty(); }));
    EXPECT_TRUE(app.running());
}

} // namespace
} // namespace tessary::e2e
