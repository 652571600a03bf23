#include "StandInBackend/modules/ScheduledModule.h"
#include "Tessary/api/ScheduledAPI.h"
#include "Tessary/features/scheduled/ScheduledFeature.h"
#include "Tessary/features/scheduled/ui/ScheduledDetailView.h"
#include "Tessary/features/scheduled/ui/ScheduledTimingView.h"
#include "Tessary/features/scheduled/ui/NativeScheduledView.h"
#include "Tessary/ui/kit/PaintedListView.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "TessaryCore/base/ManualClock.h"
#include "tests/assistant/AssistantScreensFixture.h"
#include "tests/assistant/FakeAssistantClients.h"
#include "tests/support/KitLook.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTimeEdit>
#include <QToolButton>
#include <QWheelEvent>

namespace tessary::test {
namespace {

// Sets up what a scheduled screen needs around either client. The callbacks only record what they
// are given, so a test can check a handoff without a chat being there.
class ScheduledScreens : public AssistantScreensFixture {
protected:
    void SetUp() override
    {
        // The base goes first: the next line dereferences the client, which this class doesn't
        // create itself.
        AssistantScreensFixture::SetUp();
        api = std::make_unique<ScheduledAPI>(*client);
    }
    // Takes the client by reference and passes on its address, so the client has to outlive the
    // screen built from these services. The callbacks and the clock belong to the fixture and
    // carry the same condition.
    ScheduledServices services(ScheduledClient& with)
    {
        ScheduledServices s;
        s.client = &with;
        s.appState = state->get();
        s.tokens = tokens();
        s.onAsk = [this](const QuibbHandoff& handoff) { asked.push_back(handoff); };
        s.openLink = [this](const QUrl& url) { links.push_back(url); };
        s.clock = &clock;
        // A fixed zone and locale keep the screens' texts and times from depending on the machine
        // that runs the tests.
        s.device = DeviceCalendar{QTimeZone("America/New_York"), QLocale(QLocale::English, QLocale::UnitedStates)};
        return s;
    }
    standin::ScheduledModule& module() { return server->module<standin::ScheduledModule>(); }

    std::unique_ptr<ScheduledAPI> api;
    ManualClock clock{QDateTime(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc())};
    std::vector<QuibbHandoff> asked;
    std::vector<QUrl> links;
};

// One long visit in which later steps rest on earlier ones: the pause at the start is why the
// schedule is missing from the list at the end.
TEST_F(ScheduledScreens, AScheduleIsPausedItsRunsReadToTheEndAndItsTimingHandedToTheChat)
{
    QWidget* screen = ScheduledFeature::screen(services(*api), nullptr);
    show(screen);
    auto* stack = qobject_cast<MiniAppPageStack*>(screen);
    ASSERT_TRUE(stack);
    ASSERT_TRUE(waitFor(screen, QStringLiteral("Active schedules")));
    EXPECT_TRUE(shows(screen, QStringLiteral("Reminders and recurring tasks, delivered to your chat.")));
    // Read before anything is changed; its name and expression are compared again further down.
    const auto first = module().schedule(user, QStringLiteral("sch-01"));
    ASSERT_TRUE(click(screen, first->value(u"name").toString()));
    auto* detail = qobject_cast<ScheduledDetailView*>(stack->top());
    ASSERT_TRUE(detail);

    // Pause, from the actions menu in the bar.
    QToolButton* menu = detail->menuButton();
    ASSERT_TRUE(menu && menu->isVisible());
    {
        ScopedKitStyle kit;
        EXPECT_FALSE(drawsMenuArrow(menu)) << "the symbol alone says it opens a menu";
    }
    // value(0) gives null for an empty menu where an index would be out of range, so the assertion
    // below can report it.
    QAction* pause = menu->menu()->actions().value(0);
    ASSERT_TRUE(pause);
    EXPECT_EQ(pause->text(), QStringLiteral("Pause"));
    pause->trigger();
    // The server's status changes before its answer has reached the screen, so the relabelled menu
    // needs a wait of its own. That wait reads the actions afresh on each poll and doesn't rely on
    // the old Pause action.
    ASSERT_TRUE(waitUntil(
        [&] { return module().schedule(user, QStringLiteral("sch-01"))->value(u"status").toString() == u"paused"; }));
    ASSERT_TRUE(
        waitUntil([&] { return menu->menu()->actions().value(0) && menu->menu()->actions()[0]->text() == u"Resume"; }));

    // The run history, page after page.
    ASSERT_TRUE(click(detail, QStringLiteral("Run history")));
    ASSERT_TRUE(waitUntil([&] { return detail->history() && detail->history()->model().loaded(); }));
    EXPECT_TRUE(shows(detail, QString::fromUtf8(ScheduledHistoryStore::footnote)));
    {
        // With no notice to show, the runs follow the footnote at the column's one gap, not two.
        ScheduledHistoryView* history = detail->history();
        const auto* footnote = history->findChild<MiniAppFootnote*>();
        const auto* rows = history->findChild<QWidget*>(QStringLiteral("run-rows"));
        ASSERT_TRUE(footnote && rows);
        // QRect::bottom() is top + height - 1, hence the extra 1. A footnote at top 10 with height
        // 30 has its bottom at 39; rows at 60 then give 60 - 39 - 1 = 20. Both rectangles are
        // relative to a parent, so the sum holds only within one column.
        EXPECT_EQ(rows->geometry().top() - footnote->geometry().bottom() - 1, 20);
    }
    // A click only starts the request, so each round waits for the list to grow before it looks at
    // the cursor again. A page that added no run would fail the wait instead of looping forever.
    while (detail->history()->model().next()) {
        const size_t before = detail->history()->model().items().size();
        ASSERT_TRUE(click(detail, QStringLiteral("More runs")));
        ASSERT_TRUE(waitUntil([&] { return detail->history()->model().items().size() > before; }));
    }
    EXPECT_EQ(detail->history()->model().items().size(),
              size_t(standin::ScheduledModule::runCount(QStringLiteral("sch-01"))));
    EXPECT_FALSE(button(detail, QStringLiteral("More runs")));

    // A new timing in Berlin, on weekdays at nine.
    ASSERT_TRUE(click(detail, QStringLiteral("Details")));
    ASSERT_TRUE(click(detail, QStringLiteral("Change timing")));
    ASSERT_TRUE(waitUntil([&] { return detail->sheet() && detail->sheet()->isVisible(); }));
    ScheduledTimingSheet* sheet = detail->sheet();
    ScheduledTimingView* editor = sheet->editor();
    // Every fifteen minutes is not a timing the pickers can show: they show no choice of their own.
    ASSERT_EQ(first->value(u"expression").toString(), QStringLiteral("*/15 * * * *"));
    QComboBox* repeat = editor->repeatPicker();
    EXPECT_TRUE(shows(sheet, QString::fromUtf8(ScheduledTimingStore::keptMessage)));
    // -1 is how QComboBox says that nothing is selected, and its text is then empty.
    EXPECT_EQ(repeat->currentIndex(), -1);
    EXPECT_EQ(repeat->currentText(), QString());
    EXPECT_FALSE(editor->timePicker()->isVisible());
    // A wheel passing over the fields is left to the sheet and changes no timing; a field with the focus takes it.
    const auto wheelOver = [&](QWidget* field) {
        // Sends one wheel notch down, -120 in Qt's eighths of a degree, to the middle of the
        // field. sendEvent() delivers it before returning, so the result can be read at once.
        const QPointF at = field->rect().center();
        QWheelEvent turn(at, field->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(field, &turn);
    };
    const int shownCadence = repeat->currentIndex();
    wheelOver(repeat);
    wheelOver(editor->timePicker());
    EXPECT_EQ(repeat->currentIndex(), shownCadence);
    EXPECT_TRUE(editor->model().keptExpression()) << "no timing was chosen";
    EXPECT_EQ(editor->timePicker()->time(), editor->model().pickerTime());
    const QTime shownTime = editor->timePicker()->time();
    // A widget gets the keyboard focus only in the active window, so the sheet is activated first
    // and the focus waited for. Without it the next wheel turn would test the unfocused case
    // again.
    QApplication::setActiveWindow(sheet);
    repeat->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(waitUntil([&] { return repeat->hasFocus(); }));
    wheelOver(repeat);
    // Asks only that the choice moved away from -1, not which entry it landed on.
    EXPECT_NE(repeat->currentIndex(), shownCadence);
    EXPECT_EQ(editor->timePicker()->time(), shownTime);
    // Entry 2 is the weekday cadence, as the days 1 to 5 in the expression handed over below show.
    repeat->setCurrentIndex(2);
    // A cadence chosen, the time shows with it and the kept timing is gone.
    EXPECT_TRUE(editor->timePicker()->isVisible());
    EXPECT_FALSE(shows(sheet, QString::fromUtf8(ScheduledTimingStore::keptMessage)));
    editor->timePicker()->setTime(QTime(9, 0));
    QTest::mouseClick(editor->zoneButton(), Qt::LeftButton);
    auto* picker = qobject_cast<ScheduledTimeZonePickerView*>(sheet->pages()->top());
    ASSERT_TRUE(picker);
    QTest::keyClicks(picker->searchField(), QStringLiteral("berlin"));
    // The search must leave exactly one row, or choose(0) could pick some other zone.
    ASSERT_EQ(picker->zones().rowCount(), 1);
    picker->choose(0);
    EXPECT_EQ(sheet->pages()->top(), editor);
    EXPECT_EQ(editor->model().timezone(), QStringLiteral("Europe/Berlin"));
    // The handoff carries the picked timing as a cron expression: 9:00 gives minute 0 and hour 9,
    // the weekdays give 1,2,3,4,5, together "0 9 * * 1,2,3,4,5".
    ASSERT_TRUE(click(sheet, QStringLiteral("Continue in Quibb")));
    ASSERT_EQ(asked.size(), 1u);
    const QuibbHandoff& handoff = asked[0];
    EXPECT_EQ(handoff.source->id, QStringLiteral("sch-01"));
    EXPECT_EQ(handoff.source->timing->expression, QStringLiteral("0 9 * * 1,2,3,4,5"));
    EXPECT_EQ(handoff.source->timing->timezone, QStringLiteral("Europe/Berlin"));
    EXPECT_TRUE(handoff.title.startsWith(first->value(u"name").toString()));
    // The sheet goes away by itself after the handoff, so sheet, editor and repeat are not used
    // past this point.
    ASSERT_TRUE(waitUntil([&] { return !detail->sheet(); }));

    // Back in the list, the paused schedule has gone from the current chat's schedules.
    stack->pop();
    auto* list = qobject_cast<NativeScheduledView*>(stack->root());
    // Loading has to be over as well, so that a moment without rows during a reload doesn't pass
    // for the answer.
    ASSERT_TRUE(waitUntil([&] {
        const auto& items = list->model().items();
        return !list->model().loading()
               && std::none_of(items.begin(), items.end(), [](const NativeSchedule& s) { return s.id == u"sch-01"; });
    }));
}

// The fake client leaves the first request open until the test answers it, which makes the
// loading, slow and empty states visible one after the other.
TEST_F(ScheduledScreens, AnEmptyListOffersIdeasAndTheSlowNoticeWaitsFiveSeconds)
{
    FakeScheduledClient fake;
    QWidget* screen = ScheduledFeature::screen(services(fake), nullptr);
    show(screen);
    ASSERT_EQ(fake.lists.size(), 1u);
    EXPECT_TRUE(shows(screen, QStringLiteral("Getting your schedules…")));
    clock.advance(std::chrono::seconds(5));
    ASSERT_TRUE(waitFor(screen, QStringLiteral("This is taking longer than usual. You can still create a schedule.")));
    // The answer isn't empty, but its one schedule is paused. This variant shows active ones only,
    // so the screen still counts as empty.
    fake.lists[0].answer({schedule(QStringLiteral("x"), QStringLiteral("paused"))});
    ASSERT_TRUE(waitFor(screen, QStringLiteral("No active schedules")));
    EXPECT_TRUE(shows(screen, QStringLiteral("Quibb, on your schedule")));
    EXPECT_FALSE(shows(screen, QStringLiteral("This is taking longer than usual. You can still create a schedule.")));
    ASSERT_TRUE(click(screen, QStringLiteral("A timely reminder")));
    auto* root = qobject_cast<MiniAppPageStack*>(screen)->root();
    auto* list = qobject_cast<NativeScheduledView*>(root);
    ASSERT_TRUE(list && list->sheet());
    // An idea opens the editor with its question filled in; cancelling must hand nothing to the
    // chat.
    EXPECT_EQ(list->sheet()->editor()->model().question(), QStringLiteral("Remind me to [task]."));
    ASSERT_TRUE(click(list->sheet(), QStringLiteral("Cancel")));
    EXPECT_TRUE(asked.empty());

    // The other variant lists every schedule the user has.
    ASSERT_TRUE(click(screen, QStringLiteral("All schedules")));
    // Switching the variant sends a request of its own, and its first argument now asks for all
    // schedules. It fails with no rows to fall back on, so the failure text shows.
    ASSERT_EQ(fake.lists.size(), 2u);
    EXPECT_TRUE(fake.lists[1].get<0>());
    fake.lists[1].failStatus(500);
    ASSERT_TRUE(waitFor(screen, QString::fromUtf8(ScheduledListStore::failureText)));
}

TEST_F(ScheduledScreens, AFailedDeleteStaysUnconfirmedUntilTheCheckFindsTheScheduleGone)
{
    QWidget* screen = ScheduledFeature::screen(services(*api), nullptr);
    show(screen);
    ASSERT_TRUE(waitFor(screen, QStringLiteral("Active schedules")));
    const QString name = module().schedule(user, QStringLiteral("sch-02"))->value(u"name").toString();
    ASSERT_TRUE(click(screen, name));
    auto* stack = qobject_cast<MiniAppPageStack*>(screen);
    auto* detail = qobject_cast<ScheduledDetailView*>(stack->top());
    ASSERT_TRUE(detail);
    // The server carries out the delete and still reports a failure, so the screen can't know from
    // the answer whether the schedule exists.
    module().nextChangeFailsAfterApplying = true;
    // Delete is the last action of the menu. It only opens the confirmation; the request waits for
    // the button there.
    detail->menuButton()->menu()->actions().last()->trigger();
    ASSERT_TRUE(detail->confirmation());
    ASSERT_TRUE(click(detail->confirmation(), QStringLiteral("Delete schedule")));
    ASSERT_TRUE(waitFor(detail, QString::fromUtf8(ScheduledDetailStore::unconfirmedText)));
    // No further change may be started while the outcome of this one is unknown.
    EXPECT_FALSE(detail->menuButton()->isEnabled());
    QPointer<ScheduledDetailView> open(detail);
    ASSERT_TRUE(click(detail, QStringLiteral("Refresh status")));
    // Depth 1 means only the list is left: the check found no schedule, and the detail closed
    // itself.
    ASSERT_TRUE(waitUntil([&] { return stack->depth() == 1; }));
    EXPECT_FALSE(module().schedule(user, QStringLiteral("sch-02")));
}

} // namespace
} // namespace tessary::test
