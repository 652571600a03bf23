// The assistant's own tools as a new user meets them: a schedule paused, its runs read to the end
// and its timing changed for the chat, and one the editor cannot show kept as it is; then the assistant's mailbox set up with a username, a thread
// read, its PDF previewed and its archive saved, and in another thread a file that can't be opened and one
// with a very long name. In a small window, a timing the editor cannot show handed on as it is.
#include "tests/e2e/support/E2ERoad.h"

#include "StandInBackend/modules/AssistantEmailModule.h"
#include "StandInBackend/modules/ScheduledModule.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QJsonObject>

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
    // press can go with the row it pressed: while the inbox still shows the message, press it again (scrolled
    // back to it, as the rows laid out anew can leave the list elsewhere).
    for (int again = 0; again < 3 && !app.waitFor(attachment, 20000); ++again) {
        if (app.findAnywhere(message))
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

    // Another thread: text that is not UTF-8 can't be opened, and the reader says so and lets the card be
    // pressed again; a name as long as a folder takes opens in the preview.
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Back")))) << app.dump().toStdString();
    const Match oddNames = Match::containing(QStringLiteral("Odd names"), QStringLiteral("push button"));
    const Match latin = Match::button(QStringLiteral("latin-1.txt"));
    ASSERT_TRUE(app.click(oddNames)) << app.dump().toStdString();
    for (int again = 0; again < 3 && !app.waitFor(latin, 20000); ++again) {
        if (app.findAnywhere(oddNames))
            app.click(oddNames);
    }
    // Asked for its preview as its card shows, and for every press.
    const auto latinAsked = [&] {
        int asked = 0;
        for (const auto& r : server->requests())
            asked += r.target.endsWith("/attachments/b7");
        return asked;
    };
    const Match failed = Match::containing(QStringLiteral("Could not open this attachment. Please try again."));
    ASSERT_TRUE(app.click(latin)) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(failed)) << app.dump().toStdString();
    const auto latinCard = app.waitFor(latin.enabled());
    ASSERT_TRUE(latinCard) << app.dump().toStdString();
    EXPECT_NE(latinCard->description, QStringLiteral("Opening…"));
    shot(QStringLiteral("email-attachment-failed"));

    const QString longName = QString(296, u'n') + QStringLiteral(".txt");
    ASSERT_TRUE(app.click(Match::button(longName))) << app.dump().toStdString();
    // Staged under the longest name a folder takes, its extension kept.
    const QString staged = QString(251, u'n') + QStringLiteral(".txt");
    ASSERT_TRUE(app.waitFor(Match::named(staged, QStringLiteral("filler")))) << app.dump().toStdString();
    desktop->key(QStringLiteral("Escape"));
    ASSERT_TRUE(app.waitUntil([&] { return stagingFolders().isEmpty(); })) << stagingFolders().join(u' ').toStdString();

    const int asked = latinAsked();
    ASSERT_TRUE(app.click(latin)) << app.dump().toStdString();
    EXPECT_TRUE(app.waitUntil([&] { return latinAsked() == asked + 1; }));
    EXPECT_TRUE(app.waitFor(latin.enabled())) << app.dump().toStdString();
    EXPECT_TRUE(app.find(failed));
    EXPECT_TRUE(app.running());
}

// A window of 800 × 600: a schedule whose timing the editor cannot show is read as written; its editor
// offers no time of its own, keeps its controls in view between the summary and its action, and hands
// the schedule's own expression to the chat in the zone chosen.
class AssistantRoadsSmall : public AssistantRoads {
protected:
    QSize screenSize() const override { return {800, 600}; }
};

TEST_F(AssistantRoadsSmall, ATimingTheEditorCannotShowIsKeptAndHandedOnFromASmallWindow)
{
    App& app = launch();
    ASSERT_TRUE(signIn(app));
    auto& schedules = server->module<standin::ScheduledModule>();
    const QString name = QStringLiteral("June mornings");
    const QString june = QStringLiteral("0 9 * 6 *");
    schedules.addSchedule(signedInUser(), QJsonObject{{"id", "june"},
                                                      {"name", name},
                                                      {"type", "cron"},
                                                      {"status", "active"},
                                                      {"expression", june},
                                                      {"timezone", "Asia/Tokyo"},
                                                      {"instructions", "Remind me to book the summer trip."},
                                                      {"current_chat", true}});
    ASSERT_TRUE(openTile(app, QStringLiteral("Scheduled")));
    ASSERT_TRUE(app.click(Match::button(name))) << app.dump().toStdString();
    // Nine every morning of June, never every day.
    ASSERT_TRUE(app.waitFor(Match::containing(june))) << app.dump().toStdString();
    EXPECT_FALSE(app.find(Match::containing(QStringLiteral("Daily at 9:00"))));
    ASSERT_TRUE(app.click(Match::button(QStringLiteral("Change timing"))));
    ASSERT_TRUE(app.waitFor(Match::containing(QStringLiteral("Custom timing")))) << app.dump().toStdString();
    const auto sheet = app.find(Match::named(QStringLiteral("Change timing"), QStringLiteral("dialog")));
    ASSERT_TRUE(sheet) << app.dump().toStdString();
    EXPECT_TRUE(QRect(QPoint(0, 0), screenSize()).contains(sheet->rect));
    // Nothing reads as the schedule's timing but its expression: no time of the editor's own either, its
    // row waits for a cadence to be chosen.
    EXPECT_FALSE(app.find(Match::containing(QStringLiteral("Daily at"))));
    EXPECT_FALSE(app.find(Match::named(QStringLiteral("Time"), QStringLiteral("label")))) << app.dump().toStdString();
    // Without scrolling, the controls sit between the bar and the footnote over the action.
    settle(500);
    const auto cancel = app.find(Match::button(QStringLiteral("Cancel")));
    const auto footnote = app.find(Match::containing(QStringLiteral("Next, describe the task in chat.")));
    const Match zone = Match::containing(QStringLiteral("Time zone,"), QStringLiteral("push button"));
    const Match proceed = Match::button(QStringLiteral("Continue in Quibb"));
    const auto repeatRow = app.find(Match::named(QStringLiteral("Repeat"), QStringLiteral("combo box")));
    const auto zoneRow = app.find(zone);
    const auto action = app.find(proceed);
    ASSERT_TRUE(cancel && footnote && repeatRow && zoneRow && action) << app.dump().toStdString();
    for (const auto& control : {*repeatRow, *zoneRow}) {
        EXPECT_GE(control.rect.top(), cancel->rect.bottom()) << control.name.toStdString();
        EXPECT_LE(control.rect.bottom(), footnote->rect.top()) << control.name.toStdString();
    }
    EXPECT_TRUE(sheet->rect.contains(action->rect)) << app.dump().toStdString();
    shot(QStringLiteral("scheduled-small-kept"));

    // Another zone keeps the timing.
    ASSERT_TRUE(app.click(zone));
    ASSERT_TRUE(app.typeInto(Match::named(QStringLiteral("Search cities or time zones")), QStringLiteral("Berlin")));
    ASSERT_TRUE(app.click(Match::containing(QStringLiteral("Berlin ·")))) << app.dump().toStdString();
    ASSERT_TRUE(app.waitFor(Match::containing(QStringLiteral("Custom timing")))) << app.dump().toStdString();
    ASSERT_TRUE(app.click(proceed));
    // The chat holds the schedule with its own expression, now in Berlin; nothing is scheduled yet.
    EXPECT_TRUE(app.waitUntil([&] {
        return app.shownText().contains(name + QStringLiteral(" · ") + june + QStringLiteral(" · Europe/Berlin"));
    })) << app.dump().toStdString();
    shot(QStringLiteral("scheduled-small-handed-on"));
    const auto kept = schedules.schedule(signedInUser(), QStringLiteral("june"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->value(u"expression").toString(), june);
    EXPECT_EQ(kept->value(u"timezone").toString(), QStringLiteral("Asia/Tokyo"));
}

} // namespace
} // namespace tessary::e2e
