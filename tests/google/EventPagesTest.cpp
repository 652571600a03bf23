/*
 * Checks how Outlook and Google events become text, links and handoffs, and how the agenda and
 * event pages load them. The static store functions are fed from tables of cases and need no
 * client. The page tests use fakes that record requests: a test answers or fails one by its index,
 * waits for the model, then looks at the widgets. Requests can be answered out of order, which is
 * how replies to superseded reads are tested. Opening a row puts an event page on the page stack,
 * and that page reads the event again by id.
 */
#include "Tessary/features/google/ui/AgendaViews.h"
#include "Tessary/features/google/ui/EventViews.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/miniapp/MiniAppReaderBlocks.h"
#include "Tessary/ui/kit/MiniDesignLoading.h"
#include "tests/google/FakeTaskClients.h"
#include "tests/support/Wait.h"

#include <QCalendarWidget>
#include <QDialog>
#include <QLabel>
#include <QAbstractItemModel>
#include "Tessary/ui/kit/PaintedListView.h"
#include <QMenu>
#include <QPushButton>
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include <QToolButton>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

// Expected times are New York times: five hours behind UTC in January, four after the clock change
// on March 10, 2024.
const DeviceCalendar nyEventPages{QTimeZone(QByteArrayLiteral("America/New_York")),
                                  QLocale(QLocale::English, QLocale::UnitedStates)};
const QString tok = QStringLiteral("tok");

// Times come with the locale's narrow space before AM and PM.
QString spaced(QString text)
{
    // U+202F looks like a space but is not equal to one. Without this swap, expected strings would
    // fail to match although both sides print alike.
    return text.replace(QChar(0x202F), u' ');
}

QStringList spaced(QStringList lines)
{
    for (QString& line : lines)
        line = spaced(line);
    return lines;
}

// Neither a time zone nor a subject is set, and cases below rely on that: a bare time is read as
// UTC, and the title falls back to "Untitled event".
NativeOutlookEvent outlookEvent(QString start, QString end, bool allDay)
{
    NativeOutlookEvent e;
    e.id = QStringLiteral("o1");
    e.start.dateTime = std::move(start);
    e.end.dateTime = std::move(end);
    e.isAllDay = allDay;
    return e;
}

TEST(OutlookEventPage, BodiesBecomePlainText)
{
    struct Case {
        const char* name;
        std::optional<NativeOutlookEvent::Body> body;
        std::optional<QString> preview;
        QString text;
    };
    // In the first case the script goes together with its content, the closing p and the BR each
    // give a line break, and outer whitespace is trimmed. Entities are decoded once: the
    // double-escaped "less than" keeps one level of escaping and does not turn into a bracket. The
    // body type may be "HTML" or "html", but an entity name in capitals is left alone. Plain text
    // and the preview pass through untouched, spaces included.
    const std::vector<Case> cases{
        {"html",
         NativeOutlookEvent::Body{"HTML", "\n<script>steal()</script><p>Agenda</p><BR>Item &amp;lt; 2<P>x</P >\n"},
         std::nullopt, "Agenda\n\nItem &lt; 2x"},
        {"entities in capitals stay", NativeOutlookEvent::Body{"html", "A&NBSP;B &quot;C&quot; &#39;d&#39;"},
         std::nullopt, "A&NBSP;B \"C\" 'd'"},
        {"text as written", NativeOutlookEvent::Body{"text", " <b>keep</b> "}, std::nullopt, " <b>keep</b> "},
        {"the preview without a body", std::nullopt, QStringLiteral(" preview "), " preview "},
        {"nothing", std::nullopt, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NativeOutlookEvent e = outlookEvent("2026-01-05T09:00:00", "2026-01-05T10:00:00", false);
        e.body = c.body;
        e.bodyPreview = c.preview;
        EXPECT_EQ(OutlookEventStore::plainText(e), c.text);
    }
}

TEST(OutlookEventPage, DatesPeopleAndTheHandOff)
{
    struct Case {
        const char* name;
        NativeOutlookEvent event;
        QString date, time;
        bool zone;
    };
    // The end of an all-day event is the first day after it, so January 5 to 8 is shown as January
    // 5 to 7, and 5 to 6 as a single day. With an offset, no date is worked out for an all-day
    // event. A timed 14:00 without a zone is UTC, hence 9:00 AM. The zone is present in both timed
    // cases, even the unreadable one, and absent in the all-day cases.
    const std::vector<Case> cases{
        {"one all-day", outlookEvent("2026-01-05T00:00:00.0000000", "2026-01-06T00:00:00.0000000", true), "Jan 5, 2026",
         "All day", false},
        {"three all-day", outlookEvent("2026-01-05T00:00:00.0000000", "2026-01-08T00:00:00.0000000", true),
         "Jan 5, 2026 – Jan 7, 2026", "All day", false},
        {"all-day with an offset", outlookEvent("2026-01-05T00:00:00+02:00", "2026-01-06T00:00:00+02:00", true),
         "Original calendar dates unavailable", "All day", false},
        {"no zone is UTC", outlookEvent("2026-01-05T14:00:00", "2026-01-05T15:30:00", false), "Monday, January 5, 2026",
         "9:00 AM – 10:30 AM", true},
        {"unreadable", outlookEvent("soon", "later", false), "Date unavailable", "Time unavailable", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto s = OutlookEventStore::summary(c.event, nyEventPages);
        EXPECT_EQ(s.date, c.date);
        EXPECT_EQ(spaced(s.time), c.time);
        EXPECT_EQ(s.zone.has_value(), c.zone);
    }
    // Three guests for the fallbacks. A name with an address keeps both. An address alone becomes
    // the name and leaves the address empty, so it is not given twice. With neither, the name is
    // "Guest".
    NativeOutlookEvent::Person both{{QStringLiteral("Ann"), QStringLiteral("ann@x.test")},
                                    std::nullopt,
                                    NativeOutlookEvent::Response{QStringLiteral("tentativelyAccepted")}};
    NativeOutlookEvent::Person addressOnly{{std::nullopt, QStringLiteral("bo@x.test")},
                                           std::nullopt,
                                           NativeOutlookEvent::Response{QStringLiteral("TentativelyAccepted")}};
    NativeOutlookEvent::Person nobody{};
    EXPECT_EQ(OutlookEventStore::person(both).address, QStringLiteral("ann@x.test"));
    EXPECT_EQ(OutlookEventStore::person(both).response, QStringLiteral("Tentative"));
    EXPECT_EQ(OutlookEventStore::person(addressOnly).name, QStringLiteral("bo@x.test"));
    EXPECT_EQ(OutlookEventStore::person(addressOnly).address, std::nullopt);
    EXPECT_EQ(OutlookEventStore::person(addressOnly).response, std::nullopt) << "labels are case-sensitive";
    EXPECT_EQ(OutlookEventStore::person(nobody).name, QStringLiteral("Guest"));

    // Index 3 is the case without a zone, so a case inserted above it would change what is tested
    // here. Date and time are joined into one detail line.
    const QuibbHandoff h = OutlookEventStore::handoff(cases[3].event, nyEventPages);
    EXPECT_EQ(h.title, QStringLiteral("Outlook: Untitled event"));
    EXPECT_EQ(spaced(*h.scopeDetail), QStringLiteral("Monday, January 5, 2026 · 9:00 AM – 10:30 AM"));
    EXPECT_EQ(h.source->source, QuibbSourceReference::Source::outlook);
    EXPECT_EQ(h.source->id, QStringLiteral("o1"));
}

TEST(OutlookEventPage, ARefreshThatFailsKeepsTheEventAndALateAnswerIsDropped)
{
    FakeOutlookClient client;
    std::optional<QString> session = tok;
    MiniAppSession miniApp(session, {});
    OutlookEventView page(new OutlookEventScreen(
                              client, QStringLiteral("o/1"), tok, [&] { return session; }, nyEventPages),
                          miniApp, nyEventPages);
    page.resize(400, 700);
    page.show();
    ASSERT_EQ(client.events.size(), 1u);
    EXPECT_EQ(client.events[0].get<0>(), QStringLiteral("o/1"));
    EXPECT_TRUE(page.skeleton()->isVisible());
    NativeOutlookEvent e = outlookEvent("2026-01-05T14:00:00", "2026-01-05T15:00:00", false);
    e.subject = QStringLiteral("<b>Review</b>");
    client.events[0].answer(e);
    ASSERT_TRUE(waitUntil([&] { return page.model().event().has_value(); }));
    EXPECT_FALSE(page.skeleton()->isVisible());
    // The second click is not held back by the read still running, so requests 1 and 2 are open
    // together. Request 2, the newest, fails; then request 1 answers late and must not replace the
    // loaded event.
    page.tryAgain()->click();
    page.tryAgain()->click();
    ASSERT_EQ(client.events.size(), 3u);
    client.events[2].failStatus(404);
    ASSERT_TRUE(waitUntil([&] { return page.model().error(); }));
    client.events[1].answer(outlookEvent("x", "y", false));
    // Gives the late answer a chance to be delivered. Otherwise the next check could pass merely
    // because nothing had arrived yet.
    QCoreApplication::processEvents();
    EXPECT_EQ(page.model().event()->subject, QStringLiteral("<b>Review</b>")) << "the superseded answer is dropped";
    EXPECT_TRUE(page.failure()->isVisible());
    // A label left to detect the format itself could render this title in bold, so the raw text
    // and the plain format are both required of the same label.
    bool titleShownAsText = false;
    for (auto* label : page.content()->findChildren<QLabel*>())
        titleShownAsText |= label->text() == QStringLiteral("<b>Review</b>") && label->textFormat() == Qt::PlainText;
    EXPECT_TRUE(titleShownAsText);
}

NativeCalendarEvent calendarEvent(std::optional<QString> start, std::optional<QString> end)
{
    NativeCalendarEvent e;
    e.id = QStringLiteral("e1");
    e.start = std::move(start);
    e.end = std::move(end);
    return e;
}

TEST(CalendarEventPage, TimeBlocksAcrossAllDayRangesAndADSTChange)
{
    struct Case {
        const char* name;
        NativeCalendarEvent event;
        QStringList lines;
    };
    // All-day ends are exclusive, so March 9 to 12 is three days. Those days last only 71 hours
    // because March 10 loses one, and whole days counted from hours would come out as two. The
    // timed start of 07:30Z is half an hour after the change, hence 3:30 AM; the end carries its
    // own offset and is already 8:00 AM. An impossible all-day date gives no lines, while an
    // unreadable or missing start gives one.
    const std::vector<Case> cases{
        {"one day", calendarEvent("2024-03-09", "2024-03-10"), {"Mar 9, 2024 · All day"}},
        {"three days over the change",
         calendarEvent("2024-03-09", "2024-03-12"),
         {"Mar 9, 2024 – Mar 11, 2024 · All day"}},
        {"no end", calendarEvent("2024-03-09", std::nullopt), {"Mar 9, 2024 · All day"}},
        {"an impossible day", calendarEvent("2024-02-30", std::nullopt), {}},
        {"timed after the change",
         calendarEvent("2024-03-10T07:30:00.000Z", "2024-03-10T08:00:00-04:00"),
         {"Sunday, March 10, 2024", "3:30 AM – 8:00 AM", "America/New_York"}},
        {"a space for the T", calendarEvent("2024-03-10 07:30:00Z", std::nullopt), {"Time unavailable"}},
        {"no start", calendarEvent(std::nullopt, std::nullopt), {"Time unavailable"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(spaced(CalendarEventStore::timeBlock(c.event, nyEventPages)), c.lines);
    }
}

TEST(CalendarEventPage, MeetingLinksIdsGuestsAndHandOffs)
{
    struct Link {
        const char* url;
        bool joins;
    };
    // A link joins only if it is https, has a host and carries no login. The third link differs
    // from the first just by its user name and password, so those alone rule it out.
    for (const Link& l : {Link{"https://meet.example/abc", true}, Link{"http://meet.example/abc", false},
                          Link{"https://user:pw@meet.example/abc", false}, Link{"https:///nohost", false},
                          Link{"javascript:alert(1)", false}}) {
        SCOPED_TRACE(l.url);
        NativeCalendarEvent e = calendarEvent(std::nullopt, std::nullopt);
        e.conferenceUrl = QString::fromLatin1(l.url);
        EXPECT_EQ(CalendarEventStore::meetingURL(e).has_value(), l.joins);
    }

    FakeTasksClient client;
    const auto model = [&](QString id, QString account, bool writable) {
        return std::make_unique<CalendarEventStore>(
            client, QStringLiteral("primary"), std::move(id), tok, std::move(account), writable,
            [] { return std::optional<QString>(tok); }, nyEventPages);
    };
    // The first guest has no address. The second has the account's address in other letter case,
    // so a reply is offered only if the comparison ignores case. An empty account matches neither
    // guest.
    NativeCalendarEvent invited = calendarEvent(QStringLiteral("2024-03-10"), std::nullopt);
    invited.attendees = std::vector<NativeCalendarEvent::Attendee>{
        {std::nullopt, QStringLiteral("accepted")}, {QStringLiteral("Me@X.test"), QStringLiteral("Accepted")}};
    EXPECT_TRUE(model("abc_1-2", "me@x.test", true)->offersReply(invited));
    EXPECT_FALSE(model("abc_1-2", "", true)->offersReply(invited));
    EXPECT_FALSE(model("abc.1", "me@x.test", true)->offersReply(invited)) << "an id that cannot go to the chat";
    EXPECT_FALSE(model("abc.1", "me@x.test", true)->offersEdit());
    EXPECT_FALSE(model(QString(1025, u'a'), "me@x.test", true)->attachable());
    EXPECT_EQ(CalendarEventStore::guest(invited.attendees->at(0)).email, QStringLiteral("Guest"));
    // "Accepted" with a capital is not a known response value, so it gets no wording of its own.
    // Addresses ignore case; responses do not.
    EXPECT_EQ(CalendarEventStore::guest(invited.attendees->at(1)).response, QStringLiteral("Response unavailable"));
    // Tags are dropped but the entity stays as written, unlike in an Outlook HTML body, where it
    // is decoded.
    EXPECT_EQ(CalendarEventStore::descriptionText(QStringLiteral("<p>Bring &amp; share</p>")),
              QStringLiteral("Bring &amp; share"));

    auto page = model("abc", "me@x.test", true);
    page->load();
    NativeCalendarEvent loaded = invited;
    loaded.location = QStringLiteral("Room 4");
    client.events.at(0).answer(loaded);
    ASSERT_TRUE(waitUntil([&] { return page->event().has_value(); }));
    // The loaded event has the id "e1", yet the handoff carries "abc", the id the store was
    // created with. The detail line joins the start date as received with the place; the edit
    // handoff below has no such line.
    const QuibbHandoff ask = page->handoff(CalendarEventStore::Ask::question);
    EXPECT_EQ(ask.title, QStringLiteral("Calendar event"));
    EXPECT_EQ(ask.scopeDetail, QStringLiteral("2024-03-10 · Room 4"));
    EXPECT_EQ(ask.source->calendarID, QStringLiteral("primary"));
    EXPECT_EQ(ask.source->eventID, QStringLiteral("abc"));
    EXPECT_EQ(page->handoff(CalendarEventStore::Ask::reply).question,
              QStringLiteral("Help me respond to this Google Calendar invitation."));
    EXPECT_EQ(page->handoff(CalendarEventStore::Ask::edit).scopeDetail, std::nullopt);
}

TEST(CalendarEventPage, JoinMeetingOpensOnlyAnHttpsLink)
{
    for (const char* url : {"https://meet.example/abc", "http://meet.example/abc"}) {
        SCOPED_TRACE(url);
        FakeTasksClient client;
        std::vector<QUrl> opened;
        MiniAppSession miniApp(tok, {});
        NativeCalendarEventView page(new CalendarEventScreen(
                                         client, QStringLiteral("primary"), QStringLiteral("abc"), tok, QString(),
                                         false, [] { return std::optional<QString>(tok); }, nyEventPages),
                                     miniApp, nyEventPages, [&](const QUrl& u) { opened.push_back(u); });
        page.show();
        NativeCalendarEvent e = calendarEvent(QStringLiteral("2024-03-10T15:00:00Z"), std::nullopt);
        e.conferenceUrl = QString::fromLatin1(url);
        e.description = QStringLiteral("<script>x</script>");
        client.events.at(0).answer(e);
        ASSERT_TRUE(waitUntil([&] { return page.model().event().has_value(); }));
        const bool https = QByteArray(url).startsWith("https");
        // For the http link there is no button at all, not a disabled one, so the accessor gives
        // null and must not be clicked.
        ASSERT_EQ(page.joinMeeting() != nullptr, https);
        if (https) {
            page.joinMeeting()->click();
            EXPECT_EQ(opened, (std::vector<QUrl>{QUrl(QString::fromLatin1(url))}));
        }
    }
}

TEST(AgendaScreens, TheDateSheetAndTheNewEventButton)
{
    FakeTasksClient client;
    std::vector<QuibbHandoff> asked;
    MiniAppSession miniApp(tok, [&](const QuibbHandoff& h) { asked.push_back(h); });
    // A fixed 9:15 AM in New York. The uneven time matters further down, where picking another day
    // must keep it.
    const auto now = [] { return QDateTime(QDate(2024, 3, 6), QTime(9, 15), nyEventPages.zone); };
    auto* view =
        new CalendarAgendaView(new CalendarAgendaScreen(
                                   client, tok, [] { return std::optional<QString>(tok); }, now(), nyEventPages),
                               nyEventPages, now, miniApp, QStringLiteral("me@x.test"));
    // Declared after the client, `asked` and the session, so the pages are torn down before the
    // things they use.
    MiniAppPageStack pages(view);
    pages.resize(400, 800);
    pages.show();
    ASSERT_EQ(client.calendarLists.size(), 1u);
    EXPECT_FALSE(view->newEvent()->isVisible()) << "not before the calendar is known to be writable";
    client.calendarLists[0].answer({{QStringLiteral("me@x.test"), QStringLiteral("Mine"), std::nullopt, true,
                                     QStringLiteral("writerWithoutPrivateAccess")}});
    ASSERT_TRUE(waitUntil([&] { return view->newEvent()->isVisible(); }));
    EXPECT_EQ(view->newEvent()->accessibleName(), QStringLiteral("New event with Quibb"));
    view->newEvent()->click();
    ASSERT_EQ(asked.size(), 1u);
    // The title comes from the calendar's name, but the calendar id handed over is "primary", not
    // the address in the list.
    EXPECT_EQ(asked[0].title, QStringLiteral("Mine"));
    EXPECT_EQ(asked[0].source->calendarID, QStringLiteral("primary"));

    // "Choose date" opens the sheet; a day picked there moves the week and loads it.
    NativeAgendaWeekPicker* picker = view->picker();
    EXPECT_EQ(picker->dateMenu()->accessibleName(), QStringLiteral("Choose calendar date"));
    for (QAction* action : picker->dateMenu()->menu()->actions())
        if (action->text() == QStringLiteral("Choose date"))
            action->trigger();
    ASSERT_TRUE(picker->choosingDate());
    EXPECT_TRUE(picker->dateSheet()->isVisible());
    emit picker->calendar()->clicked(QDate(2024, 3, 14));
    ASSERT_EQ(client.weeks.size(), 2u);
    // The range starts at local midnight of the picked Thursday itself, not of the Sunday before.
    // March 14 is after the clock change, so midnight is 04:00Z.
    EXPECT_EQ(client.weeks[1].get<1>(), QStringLiteral("2024-03-14T04:00:00Z"));
    EXPECT_EQ(view->model().day().toTimeZone(nyEventPages.zone).time(), QTime(9, 15)) << "the time of day is kept";
    picker->setChoosingDate(false);
    EXPECT_FALSE(picker->dateSheet()->isVisible());

    // A row opens the event page by id.
    NativeCalendarEvent e = calendarEvent(QStringLiteral("2024-03-14T15:00:00Z"), std::nullopt);
    e.id = QStringLiteral("ev9");
    client.weeks[1].answer({e});
    // A single event makes two rows, and the event is row 1, which is opened next.
    ASSERT_TRUE(waitUntil([&] { return view->list()->model()->rowCount() == 2; }));
    view->open(1);
    ASSERT_EQ(pages.depth(), 2);
    ASSERT_EQ(client.events.size(), 1u);
    EXPECT_EQ(client.events[0].get<1>(), QStringLiteral("ev9"));
    // The second week's reply alone makes the agenda ready, while the first week's request is
    // still open. Its empty answer, sent next, belongs to a read that has been replaced.
    EXPECT_EQ(view->outcome(), MiniAppLoadVisit::Outcome::ready);
    client.weeks[0].answer({});
    client.events[0].failStatus(500);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<NativeCalendarEventView*>(pages.top())->model().error(); }));
}

TEST(AgendaScreens, AnOutlookRowOpensItsEventWhichHandsItselfToTheChat)
{
    FakeOutlookClient client;
    std::vector<QuibbHandoff> asked;
    MiniAppSession miniApp(tok, [&](const QuibbHandoff& h) { asked.push_back(h); });
    const auto now = [] { return QDateTime(QDate(2026, 1, 5), QTime(9, 0), nyEventPages.zone); };
    auto* view =
        new OutlookAgendaView(new OutlookAgendaScreen(
                                  client, tok, [] { return std::optional<QString>(tok); }, now(), nyEventPages),
                              QStringLiteral("me@x.test"), nyEventPages, now, miniApp);
    MiniAppPageStack pages(view);
    pages.resize(400, 800);
    pages.show();
    NativeOutlookEvent e = outlookEvent("2026-01-05T14:00:00", "2026-01-05T15:00:00", false);
    e.id = QStringLiteral("AAMk/1=");
    e.subject = QStringLiteral("Review");
    client.agendas.at(0).answer({{e}, std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return view->list()->model()->rowCount() == 2; }));
    EXPECT_EQ(view->outcome(), MiniAppLoadVisit::Outcome::ready);
    view->open(1);
    ASSERT_EQ(client.events.size(), 1u);
    EXPECT_EQ(client.events[0].get<0>(), QStringLiteral("AAMk/1=")) << "the page reads the event itself, by id";
    auto* page = qobject_cast<OutlookEventView*>(pages.top());
    ASSERT_TRUE(page);
    client.events[0].answer(e);
    ASSERT_TRUE(waitUntil([&] { return page->model().event().has_value(); }));
    // The page may hold several of these buttons, so the first visible one is looked up anew on
    // each call. Null means none is visible, which the wait below takes as "not yet".
    const auto ask = [page]() -> AskQuibbButton* {
        for (AskQuibbButton* b : page->findChildren<AskQuibbButton*>())
            if (b->isVisibleTo(page))
                return b;
        return nullptr;
    };
    // The model having the event does not mean that the widgets show it already, so the button is
    // waited for separately.
    ASSERT_TRUE(waitUntil([&] { return ask() != nullptr; }));
    ask()->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, QStringLiteral("Outlook: Review"));
    EXPECT_EQ(asked[0].behavior, QuibbHandoff::Behavior::holdQuestion);
    // Going back takes the event page off the stack, so `page` and the lambda that captures it
    // must not be used after this.
    pages.pop();
    EXPECT_EQ(pages.depth(), 1);
}

} // namespace
} // namespace tessary::test
