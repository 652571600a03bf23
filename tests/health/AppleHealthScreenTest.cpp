#include "Tessary/features/health/HealthConnectionScreen.h"
#include "Tessary/features/health/ui/AppleHealthView.h"
#include "tests/health/HealthSyncFixture.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace tessary::test {
namespace {

using AppleHealthScreen = HealthSyncFixture;

void settleUntil(const std::function<bool()>& done)
{
    for (int i = 0; i < 400 && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
    }
}

QToolButton* firstWorkout(const QWidget& view)
{
    for (QToolButton* button : view.findChildren<QToolButton*>())
        if (button->accessibleName().startsWith(QStringLiteral("Workouts, ")))
            return button;
    return nullptr;
}

QStringList shownTexts(const QWidget& view)
{
    QStringList out;
    for (const QLabel* label : view.findChildren<QLabel*>())
        out << label->text();
    for (const QToolButton* button : view.findChildren<QToolButton*>())
        out << button->accessibleName();
    return out;
}

TEST_F(AppleHealthScreen, ConnectContentUntilConnectedThenRecordsThatOpenTheirDetailOnce)
{
    sync->configure(token, user);
    std::unique_ptr<AppleHealthView> page(HealthConnectionScreen::page(*sync, false, {}));
    AppleHealthView& view = *page;
    view.resize(700, 900);
    view.show();
    settleUntil([&] { return !sync->busy() && !sync->working(); });
    EXPECT_TRUE(shownTexts(view).contains(QStringLiteral("Connect Health on iPhone or iPad")));

    connectHere(QStringLiteral("UTC"), 8);
    view.hide();
    view.show(); // shown again: a sync, then the first records
    settleUntil([&] { return !sync->records().empty(); });
    settleUntil([&] { return shownTexts(view).contains(QStringLiteral("Desktop Health connected")); });
    QToolButton* row = firstWorkout(view);
    ASSERT_TRUE(row) << shownTexts(view).join(u'|').toStdString();
    server->clearRequests();
    row->toggle();
    settleUntil([&] { return shownTexts(view).contains(QStringLiteral("Duration Seconds")); });
    settleUntil([&] { return !requestsTo("GET", "/api/v1/health/records/").isEmpty(); });
    EXPECT_EQ(requestsTo("GET", "/api/v1/health/records/rec-0").size(), 1);
    row = firstWorkout(view);
    row->toggle(); // closed and opened again: the detail is kept, nothing is asked again
    QCoreApplication::processEvents();
    row = firstWorkout(view);
    row->toggle();
    settleUntil([&] { return shownTexts(view).contains(QStringLiteral("Duration Seconds")); });
    EXPECT_EQ(requestsTo("GET", "/api/v1/health/records/rec-0").size(), 1);
}

TEST_F(AppleHealthScreen, AScreenClosedWhileARecordIsHeldTakesNothingOfIt)
{
    connectHere(QStringLiteral("UTC"), 8);
    std::unique_ptr<AppleHealthView> view(HealthConnectionScreen::page(*sync, false, {}));
    view->resize(700, 900);
    view->show();
    settleUntil([&] { return firstWorkout(*view) && !sync->busy() && !sync->working(); });
    QToolButton* row = firstWorkout(*view);
    ASSERT_TRUE(row);
    health->held().holdNext("GET");
    row->toggle();
    settleUntil([&] { return health->held().heldCount() == 1; });
    ASSERT_EQ(health->held().heldCount(), 1);
    view.reset();
    health->held().release();
    // Its answer was written before this one's request is made: it is read first.
    EXPECT_TRUE(runTask(sync->record(QStringLiteral("rec-1"))).id);
    QCoreApplication::processEvents();
    EXPECT_FALSE(sync->error());
}

TEST_F(AppleHealthScreen, SettingsOnlyShowsTheConnectionAndLoadsNoRecords)
{
    connectHere(QStringLiteral("UTC"), 8);
    std::unique_ptr<AppleHealthView> page(HealthConnectionScreen::page(*sync, true, {}));
    AppleHealthView& view = *page;
    view.show();
    settleUntil([&] { return shownTexts(view).contains(QStringLiteral("Desktop Health connected")); });
    settleUntil([&] { return !sync->busy() && !sync->working(); });
    EXPECT_TRUE(requestsTo("GET", "/api/v1/health/records").isEmpty());
    EXPECT_FALSE(shownTexts(view).contains(QStringLiteral("Available data")));
}

} // namespace
} // namespace tessary::test
