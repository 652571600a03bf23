/*
 * Drives the Quibb calendar's week view, its event page and a single agenda row with fake clients,
 * so the tests decide when each request is answered. Loading a week takes two steps: a connection
 * check goes out first, and only the answer "connected" leads on to an agenda request. Buttons
 * that involve the chat produce handoffs, which the tests collect in `asked`. A typical step
 * answers a request, waits until the model has taken it in, and then reads the labels that are
 * visible.
 */
#include "Tessary/features/google/ui/calendar/NativeQuibbCalendarDetail.h"
#include "Tessary/features/google/ui/calendar/NativeQuibbCalendarView.h"
#include "Tessary/features/google/ui/calendar/QuibbCalendarRow.h"
#include "Tessary/features/google/ui/AgendaViews.h"
#include "Tessary/platform/URLOpener.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "Tessary/ui/kit/MiniDesignNotice.h"
#include "TessaryCore/base/ManualClock.h"
#include "tests/core/google/FakeGoogleClients.h"
#include "tests/google/FakeQuibbCalendar.h"
#include "tests/support/Wait.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

const DeviceCalendar nyAssistantCalendarScreen{QTimeZone(QByteArrayLiteral("America/New_York")),
                                               QLocale(QLocale::English, QLocale::UnitedStates)};

// The texts of the labels a user can see under `root`, once the widgets added to a shown page are shown.
QStringList shownTexts(const QWidget* root)
{
    // Showing and laying out new children can still be waiting in the event queue. Without
    // draining it first, a label just added to the page could count as hidden.
    QCoreApplication::processEvents();
    QStringList out;
    for (const QLabel* label : root->findChildren<QLabel*>())
        if (label->isVisibleTo(root) && !label->text().isEmpty())
            out << label->text();
    return out;
}

// Matches either the caption or the object name, so "Accept" and "locationLink" both work.
// Visibility is judged relative to `root`: a hidden parent below it counts, but `root` itself need
// not be on screen. The result is null when nothing matches, which the tests also use to show that
// a button is absent.
template <typename T = QAbstractButton>
T* shownButton(const QWidget* root, const QString& text)
{
    QCoreApplication::processEvents();
    for (T* button : root->findChildren<T*>())
        if (button->isVisibleTo(root) && (button->text() == text || button->objectName() == text))
            return button;
    return nullptr;
}

// Nothing is built until open() runs, so a test of the event page alone can make its own widget
// and leave `view` null.
class AssistantCalendarScreenTest : public ::testing::Test {
protected:
    FakeQuibbCalendar client;
    FakeConnectionStatusClient connections;
    // 14:15 UTC is 9:15 AM in New York, still on winter time. "Today" is therefore Wednesday,
    // March 6, in the week that starts on Sunday, March 3.
    ManualClock clock{QDateTime(QDate(2024, 3, 6), QTime(14, 15), QTimeZone::utc())};
    std::optional<QString> session = QStringLiteral("tok");
    std::vector<QuibbHandoff> asked;
    // Declared last so that it is destroyed first: its screen has pointers to the clients and the
    // clock, and its callbacks read `session` and write `asked`.
    std::unique_ptr<NativeQuibbCalendarView> view;

    void open()
    {
        view = std::make_unique<NativeQuibbCalendarView>(
            new QuibbCalendarScreen(QuibbCalendarScreen::Services{&client,
                                                                  &connections,
                                                                  nullptr,
                                                                  [this] { return session; },
                                                                  [this](const QuibbHandoff& h) { asked.push_back(h); },
                                                                  {},
                                                                  &clock,
                                                                  nyAssistantCalendarScreen}));
        view->resize(480, 1400);
        view->show();
    }

    void TearDown() override
    {
        // This runs before the fixture's members are destroyed, so requests that a test left open
        // are settled while the view still exists. The final processEvents() delivers what that
        // queued now, not after the view is gone.
        failUnanswered(client.agendas);
        failUnanswered(client.events);
        failUnanswered(connections.checks);
        QCoreApplication::processEvents();
    }

    // An unanswered invitation from 3 to 4 PM New York time on the clock's own day. The markup in
    // its title shows that labels print it as typed, and its https place is what the page turns
    // into a link.
    static QuibbCalendarEvent invitation()
    {
        QuibbCalendarEvent e = quibbEvent("invite-1", "2024-03-06T20:00:00Z", "<b>Quarterly</b> planning");
        e.endAt = QStringLiteral("2024-03-06T21:00:00Z");
        e.responseStatus = QStringLiteral("needs_action");
        e.source = QStringLiteral("email");
        e.location = QStringLiteral("https://maps.example.com/cafe");
        e.attendees = std::vector<QuibbCalendarEvent::Person>{
            {QStringLiteral("ana@example.com"), QStringLiteral("Ana Lima"), QStringLiteral("accepted")}};
        return e;
    }
};

TEST_F(AssistantCalendarScreenTest, BrowsesTheWeekAndRepliesToAnInvitationThroughAnUnsentDraft)
{
    open();
    EXPECT_TRUE(shownTexts(view.get()).contains(QStringLiteral("Loading your plans")));
    ASSERT_EQ(connections.checks.size(), 1u);
    connections.checks[0].answer(ServiceConnection{QStringLiteral("connected")});
    ASSERT_TRUE(waitUntil([&] { return client.agendas.size() == 1; }));
    QuibbCalendarEvent cancelled = quibbEvent("gone", "2024-03-06T15:00:00Z", "Dentist");
    cancelled.status = QStringLiteral("cancelled");
    // The later event is listed first, and the dentist visit should not be shown because it is
    // cancelled. The last value says how far the calendar is covered: June 1 lies beyond this
    // week, so no coverage notice is due.
    client.agendas[0].answer({{quibbEvent("focus", "2024-03-07T14:00:00Z", "Morning focus"), invitation(), cancelled},
                              std::nullopt,
                              QStringLiteral("2024-06-01T00:00:00Z")});
    ASSERT_TRUE(waitUntil([&] { return !view->model().loading(); }));

    QStringList texts = shownTexts(view->rows());
    EXPECT_TRUE(texts.contains(QStringLiteral("Today")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Thursday, Mar 7")));
    EXPECT_TRUE(texts.contains(QStringLiteral("<b>Quarterly</b> planning"))) << "markup stays text";
    EXPECT_TRUE(texts.contains(QStringLiteral("Needs your response")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Dentist")));
    EXPECT_FALSE(view->coverageNotice()->isVisibleTo(view.get()));

    // Invitations only, then a search with no match.
    view->modes()->button(1)->click();
    texts = shownTexts(view->rows());
    EXPECT_FALSE(texts.contains(QStringLiteral("Morning focus")));
    EXPECT_TRUE(texts.contains(QStringLiteral("<b>Quarterly</b> planning")));
    // "Morning focus" would match this search, but the invitations mode is still on and has
    // already removed it. Both filters apply together, so the list is empty and its wording speaks
    // of invitations.
    view->searchField()->setText(QStringLiteral("focus"));
    EXPECT_TRUE(view->emptyLabel()->isVisibleTo(view.get()));
    EXPECT_EQ(view->emptyLabel()->text(), QStringLiteral("No matching invitations."));
    EXPECT_TRUE(shownTexts(view.get()).contains(QStringLiteral("Search results for this week")));
    view->searchField()->clear();

    // "New event" asks for the chosen day.
    shownButton(view.get(), QStringLiteral("New event"))->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].question.startsWith(
        QStringLiteral("Create an event on my Quibb calendar for Wednesday, March 6, 2024.")));

    // The event page: read afresh, the reply goes to the chat unsent.
    view->open(QStringLiteral("invite-1"));
    ASSERT_TRUE(view->openDetail());
    // This pointer is borrowed from the view. Once back() has run further down, openDetail() is
    // null and the pointer must not be used.
    NativeQuibbCalendarDetail* detail = view->openDetail();
    EXPECT_TRUE(shownTexts(detail).contains(QStringLiteral("Loading event")));
    ASSERT_EQ(client.events.size(), 1u);
    EXPECT_EQ(client.events[0].get<0>(), QStringLiteral("invite-1"));
    client.events[0].answer(invitation());
    ASSERT_TRUE(waitUntil([&] { return detail->model().event().has_value(); }));
    QCoreApplication::processEvents();
    texts = shownTexts(detail);
    for (const char* expected : {"Your response", "needs action", "People", "Ana Lima", "ana@example.com",
                                 "Only the organizer can change this event for everyone."})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(expected))) << expected;
    EXPECT_NE(detail->findChild<QWidget*>(QStringLiteral("dateTile")), nullptr);
    EXPECT_EQ(shownButton(detail, QStringLiteral("Reschedule")), nullptr) << "an invitation is answered, not changed";
    std::vector<QUrl> opened;
    // The handler is global and captures the local `opened` by reference, so it has to be removed
    // before the test ends. That is done ahead of the ASSERT, because a failed ASSERT returns at
    // once and would leave the handler with a dead vector.
    URLOpener::setHandler([&](const QUrl& url) { opened.push_back(url); });
    shownButton<QPushButton>(detail, QStringLiteral("locationLink"))->click();
    URLOpener::setHandler({});
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://maps.example.com/cafe")));

    shownButton(detail, QStringLiteral("Accept"))->click();
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].question, QStringLiteral("Accept this invitation on my Quibb calendar."));
    EXPECT_EQ(asked[1].source->eventID, QStringLiteral("invite-1"));

    // Escape on the event page goes back one page, to the week, not out of the calendar.
    QTest::keyClick(detail, Qt::Key_Escape);
    EXPECT_FALSE(detail->isVisible());
    EXPECT_TRUE(view->picker()->isVisible());

    // Back, and a week on: the old rows go at once and the next week loads.
    view->back();
    EXPECT_EQ(view->openDetail(), nullptr);
    view->picker()->nextWeek()->click();
    ASSERT_EQ(connections.checks.size(), 2u);
    // No reply has come yet. Changing the week clears the rows, whereas reloading the same week
    // keeps them, as the test on coming back to the application shows.
    EXPECT_TRUE(shownTexts(view->rows()).isEmpty());
    EXPECT_TRUE(view->loadingView()->isVisibleTo(view.get()));
    connections.checks[1].answer(ServiceConnection{QStringLiteral("connected")});
    ASSERT_TRUE(waitUntil([&] { return client.agendas.size() == 2; }));
    // The new week starts at local midnight on Sunday, March 10. The clocks go forward only at 2
    // AM that day, so midnight is still five hours behind UTC: 05:00Z, not 04:00Z.
    EXPECT_EQ(client.agendas[1].get<0>(), QStringLiteral("2024-03-10T05:00:00Z"));
    // Coverage ends on March 12, inside the week of March 10 to 16, so this time the notice
    // appears. The empty text still says invitations because the mode chosen earlier was kept when
    // the week changed.
    client.agendas[1].answer({{}, std::nullopt, QStringLiteral("2024-03-12T00:00:00Z")});
    ASSERT_TRUE(waitUntil([&] { return !view->model().loading(); }));
    EXPECT_TRUE(view->coverageNotice()->isVisibleTo(view.get()));
    EXPECT_EQ(view->emptyLabel()->text(), QStringLiteral("No invitations this week."));
}

// Three connection answers follow each other on one view: a server error, "disconnected" and
// "unavailable". Every load here begins with a new check, so the index into `checks` counts the
// loads.
TEST_F(AssistantCalendarScreenTest, ShowsTheFailureBlockTheSetUpCardOrTheUnavailableState)
{
    open();
    connections.checks[0].fail(APIError::httpError(500, {}));
    ASSERT_TRUE(waitUntil([&] { return !view->model().loading(); }));
    EXPECT_TRUE(shownTexts(view.get()).contains(QStringLiteral("Couldn’t refresh Calendar")));
    EXPECT_FALSE(view->newEventButton()->isVisibleTo(view.get()));
    MiniDesignAction* retry = view->contentView()->findChild<MiniDesignAction*>(QStringLiteral("retry"));
    ASSERT_NE(retry, nullptr);
    retry->click();
    ASSERT_TRUE(waitUntil([&] { return connections.checks.size() == 2; }));
    connections.checks[1].answer(ServiceConnection{QStringLiteral("disconnected")});
    ASSERT_TRUE(waitUntil([&] { return !view->model().loading(); }));
    QStringList texts = shownTexts(view.get());
    EXPECT_TRUE(texts.contains(QStringLiteral("A calendar for your assistant")));
    EXPECT_TRUE(texts.contains(
        QStringLiteral("Calendar shares Quibb’s email address. Enable Email to receive invitations and make plans.")));
    EXPECT_TRUE(client.agendas.empty());

    // load() sends its check before it returns, so the third one can be answered on the next line
    // without waiting.
    view->model().load();
    connections.checks[2].answer(ServiceConnection{QStringLiteral("unavailable")});
    ASSERT_TRUE(waitUntil([&] { return !view->model().loading(); }));
    QCoreApplication::processEvents();
    texts = shownTexts(view.get());
    EXPECT_TRUE(texts.contains(QStringLiteral("Calendar isn’t available yet")));
    EXPECT_FALSE(texts.contains(QStringLiteral("A calendar for your assistant")));
}

TEST_F(AssistantCalendarScreenTest, ComingBackToTheApplicationReadsTheWeekAgain)
{
    open();
    connections.checks[0].answer(ServiceConnection{QStringLiteral("connected")});
    ASSERT_TRUE(waitUntil([&] { return client.agendas.size() == 1; }));
    client.agendas[0].answer({{quibbEvent("focus", "2024-03-07T14:00:00Z", "Morning focus")},
                              std::nullopt,
                              QStringLiteral("2024-06-01T00:00:00Z")});
    ASSERT_TRUE(waitUntil([&] { return !view->model().loading(); }));
    // Whatever the first activation did, each return to the application afterwards reads again.
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    const size_t before = connections.checks.size();
    emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(connections.checks.size(), before);
    emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    ASSERT_EQ(connections.checks.size(), before + 1);
    EXPECT_FALSE(view->loadingView()->isVisibleTo(view.get())) << "a reload of the week on screen keeps its rows";
    EXPECT_TRUE(shownTexts(view->rows()).contains(QStringLiteral("Morning focus")));
    // The newest check is the one to answer. An index of 1 would not be certain, since the first
    // activation may have started a check too.
    connections.checks.back().answer(ServiceConnection{QStringLiteral("connected")});
    ASSERT_TRUE(waitUntil([&] { return client.agendas.size() == 2; }));
    client.agendas.back().answer({{}, std::nullopt, QStringLiteral("2024-06-01T00:00:00Z")});
    ASSERT_TRUE(waitUntil([&] { return !view->model().loading(); }));
    EXPECT_EQ(view->emptyLabel()->text(), QStringLiteral("No events this week."));
    EXPECT_TRUE(view->emptyLabel()->isVisibleTo(view.get()));
}

TEST_F(AssistantCalendarScreenTest, TheEventPageWordsAFailureAndKeepsTheEventOnAFailedRefresh)
{
    NativeQuibbCalendarDetail detail(new QuibbEventScreen(
        client, QStringLiteral("e1"), nullptr, [this] { return session; },
        [this](const QuibbHandoff& h) { asked.push_back(h); }, nyAssistantCalendarScreen));
    detail.resize(480, 1200);
    detail.show();
    ASSERT_EQ(client.events.size(), 1u);
    client.events[0].fail(APIError::httpError(404, {}));
    ASSERT_TRUE(waitUntil([&] { return detail.model().error(); }));
    QStringList texts = shownTexts(&detail);
    EXPECT_TRUE(texts.contains(QStringLiteral("Event unavailable")));
    EXPECT_FALSE(texts.contains(QStringLiteral("Loading event")));

    detail.retry()->click();
    ASSERT_EQ(client.events.size(), 2u);
    // No title is passed, so the page has to fill in "Untitled event". The kind "instance" is
    // worded as a recurring event. Unlike the invitation, this event offers Reschedule and Cancel
    // event, not a reply.
    QuibbCalendarEvent event = quibbEvent("e1", "2024-03-06T15:00:00Z");
    event.status = QStringLiteral("cancelled");
    event.kind = QStringLiteral("instance");
    event.location = QStringLiteral("http://insecure.example/room");
    client.events[1].answer(event);
    ASSERT_TRUE(waitUntil([&] { return detail.model().event().has_value(); }));
    QCoreApplication::processEvents();
    texts = shownTexts(&detail);
    for (const char* expected : {"Untitled event", "Cancelled", "Recurring event", "http://insecure.example/room"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(expected))) << expected;
    EXPECT_FALSE(texts.contains(QStringLiteral("Event unavailable")));
    EXPECT_EQ(shownButton<QPushButton>(&detail, QStringLiteral("locationLink")), nullptr) << "an http place is text";
    ASSERT_NE(shownButton(&detail, QStringLiteral("Reschedule")), nullptr);
    shownButton(&detail, QStringLiteral("Cancel event"))->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].question, QStringLiteral("Cancel this event on my Quibb calendar."));

    detail.model().load();
    // The 404 at the start left only the failure to show, as no event had been read. This third
    // read fails with an event already loaded, so both must be on the page.
    client.events[2].fail(APIError::networkError({}));
    ASSERT_TRUE(waitUntil([&] { return detail.model().error(); }));
    QCoreApplication::processEvents();
    texts = shownTexts(&detail);
    EXPECT_TRUE(texts.contains(QStringLiteral("Untitled event")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Event unavailable")));
}

TEST(AssistantCalendarRow, StacksTheTimeAboveTheCardAtAccessibilitySizes)
{
    for (const auto& [size, stacked] :
         {std::pair{DynamicTypeSize::large, false}, std::pair{DynamicTypeSize::accessibility1, true}}) {
        QuibbCalendarRow row(
            {QStringLiteral("9:00 AM"), QStringLiteral("Standup"), true, QStringLiteral("Room 4"), true, std::nullopt},
            size);
        row.resize(400, row.sizeHint().height());
        row.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(row.stacked(), stacked);
        const QLabel* time = nullptr;
        for (const QLabel* label : row.findChildren<QLabel*>())
            if (label->text() == QStringLiteral("9:00 AM"))
                time = label;
        ASSERT_NE(time, nullptr);
        // The title may sit deeper inside the card, so its top is mapped to the row's coordinates
        // first. Comparing with `stacked` tests both directions: the time is above the title when
        // stacked, and not above it otherwise.
        EXPECT_EQ(time->geometry().bottom() < row.titleView()->mapTo(&row, QPoint(0, 0)).y(), stacked);
        EXPECT_TRUE(shownTexts(&row).contains(QStringLiteral("Needs your response")));
    }
}

} // namespace
} // namespace tessary::test
