/*
 * Runs the API client over HTTP against the test backend: a test steers the backend's calendar
 * module, calls through AssistantCalendarAPI or QuibbCalendarAgenda, and then checks both the
 * result and the requests the server recorded. SetUp signs in an account and activates its
 * mailbox, so a test starts with a token whose calendar can be read. runTask turns the
 * asynchronous calls into blocking ones, and apiError turns a thrown APIError into a value to
 * inspect.
 */
#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/AssistantCalendarModule.h"
#include "StandInBackend/modules/AssistantEmailModule.h"
#include "Tessary/api/APIClient.h"
#include "Tessary/api/AssistantCalendarAPI.h"
#include "Tessary/api/ConnectionsAPI.h"
#include "TessaryCore/google/QuibbCalendarAgenda.h"
#include "tests/support/RunTask.h"
#include "tests/support/StandInFixture.h"

#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

using standin::AssistantCalendarModule;

const DeviceCalendar nyAssistantCalendarAPI{QTimeZone(QByteArrayLiteral("America/New_York")),
                                            QLocale(QLocale::English, QLocale::UnitedStates)};
const QByteArray eventsPath = "/api/v1/quibb-calendar/events/";

class AssistantCalendarAPITest : public StandInFixture {
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        client = std::make_unique<APIClient>(baseUrl);
        calendar = std::make_unique<AssistantCalendarAPI>(*client);
        connections = std::make_unique<ConnectionsAPI>(*client);
        token = server->accounts().signIn(QStringLiteral("+15550143"));
        user = *server->accounts().userForToken(token);
        // The calendar shares the mailbox, which a new account activates first.
        server->module<standin::AssistantEmailModule>().activate(user, QStringLiteral("quibb"));
    }

    AssistantCalendarModule& module() { return server->module<AssistantCalendarModule>(); }

    // Reads the whole week that contains the day, following its pages, on the system clock and
    // with no cancellation. A failed read throws, so tests that expect one wrap the call in
    // apiError.
    QuibbCalendarAgenda week(const QDateTime& day)
    {
        return runTask(QuibbCalendarAgenda::read(*calendar, day, token, {}, Clock::system(), nyAssistantCalendarAPI));
    }

    // Empty both when nothing was thrown and when something other than an APIError was, so an
    // ASSERT_TRUE on the result fails in either case.
    static std::optional<APIError> apiError(const std::function<void()>& run)
    {
        try {
            run();
        } catch (const APIError& e) {
            return e;
        } catch (...) {
        }
        return std::nullopt;
    }

    // Matches by prefix, so a path also finds requests that carry a query or a further segment, in
    // the order the server recorded them.
    QList<standin::RecordedRequest> requestsTo(const QByteArray& path) const
    {
        QList<standin::RecordedRequest> out;
        for (const auto& r : server->requests())
            if (r.target.startsWith(path))
                out << r;
        return out;
    }

    // Declared ahead of the two APIs built from it, so it is destroyed after them.
    std::unique_ptr<APIClient> client;
    std::unique_ptr<AssistantCalendarAPI> calendar;
    std::unique_ptr<ConnectionsAPI> connections;
    QString token;
    QUuid user;
};

TEST_F(AssistantCalendarAPITest, ReadsTheConnectionAndEveryPageOfAWeek)
{
    const ServiceConnection connection = runTask(connections->serviceConnection(QStringLiteral("agentmail"), token));
    EXPECT_EQ(connection.status, QStringLiteral("connected"));
    EXPECT_EQ(connection.account, QStringLiteral("quibb@agentmail.example"));

    module().recurringThrough = QStringLiteral("2024-04-01T00:00:00Z");
    const QuibbCalendarAgenda agenda = week(QDateTime(QDate(2024, 3, 12), QTime(9, 0), nyAssistantCalendarAPI.zone));
    const auto pages = requestsTo("/api/v1/quibb-calendar/agenda");
    // An ASSERT, because pages[1] is read below.
    ASSERT_GE(pages.size(), 2) << "the week spans several pages";
    // The Tuesday falls in the week from Sunday March 10 to Sunday March 17. The clocks change on
    // the 10th, so the bounds are 05:00Z and 04:00Z, 167 hours apart.
    EXPECT_EQ(pages[0].target, "/api/v1/quibb-calendar/agenda?after=2024-03-10T05:00:00Z&before=2024-03-17T04:00:00Z");
    EXPECT_EQ(pages[1].target,
              "/api/v1/quibb-calendar/agenda?after=2024-03-10T05:00:00Z&before=2024-03-17T04:00:00Z&page_token=p5");
    EXPECT_EQ(pages[0].header("Authorization"), "Bearer " + token.toUtf8());
    EXPECT_EQ(pages[0].header("Accept"), "application/json");
    QSet<QString> ids;
    for (const auto& event : agenda.events)
        ids.insert(event.eventID);
    // A set as large as the list means that no event came twice.
    EXPECT_EQ(ids.size(), qsizetype(agenda.events.size()));
    EXPECT_TRUE(ids.contains(QStringLiteral("trip-20240308"))) << "the trip that began the Friday before overlaps";
    EXPECT_TRUE(ids.contains(QStringLiteral("invite-20240313")));
    EXPECT_EQ(agenda.recurringThrough, QStringLiteral("2024-04-01T00:00:00Z"));

    // Without the connection the calendar is refused.
    module().setConnection(user, QJsonObject{{"status", "disconnected"}});
    const auto refused =
        apiError([&] { week(QDateTime(QDate(2024, 3, 12), QTime(9, 0), nyAssistantCalendarAPI.zone)); });
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->statusCode(), 409);
}

TEST_F(AssistantCalendarAPITest, RepeatedAndEndlessTokensFailTheWeek)
{
    const QDateTime day(QDate(2024, 3, 12), QTime(9, 0), nyAssistantCalendarAPI.zone);
    module().repeatedToken = QStringLiteral("again");
    auto error = apiError([&] { week(day); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), APIError::Kind::invalidURL);
    // The first request carries no token and is given "again"; the second sends it and is given
    // "again" once more, which ends the read.
    EXPECT_EQ(requestsTo("/api/v1/quibb-calendar/agenda").size(), 2);

    module().repeatedToken.reset();
    module().endlessPages = true;
    // Drops the two requests of the read above, so that the 100 below counts this read alone.
    server->clearRequests();
    error = apiError([&] { week(day); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), APIError::Kind::invalidURL);
    // The tokens don't repeat here, so the limit of 100 pages is what stops the read, with the
    // same kind of error as a repeated token.
    EXPECT_EQ(requestsTo("/api/v1/quibb-calendar/agenda").size(), 100);
}

TEST_F(AssistantCalendarAPITest, PagesStayWithinTheClientsSizeAndTimeCaps)
{
    const auto page = [&](std::chrono::milliseconds timeout) {
        runTask(calendar->calendarAgendaPage(QStringLiteral("2024-03-10T05:00:00Z"),
                                             QStringLiteral("2024-03-17T04:00:00Z"), std::nullopt, timeout, token));
    };
    // The backend waits 3,000 ms and the client allows 200, so the client gives up first.
    standin::Scripted held;
    held.delayMs = 3000;
    server->script("GET", QStringLiteral("/api/v1/quibb-calendar/agenda"), held);
    auto error = apiError([&] { page(std::chrono::milliseconds(200)); });
    ASSERT_TRUE(error) << "a page held past what is left of the week's time fails";
    EXPECT_EQ(error->kind(), APIError::Kind::networkError);

    // Changes the size limit and keeps the others. The 60 s allowed below outlast even a 3 s hold,
    // so it is the 512 bytes that fail the page.
    APIClient::TransferLimits limits = client->transferLimits();
    limits.maxAnswerBytes = 512;
    client->setTransferLimits(limits);
    error = apiError([&] { page(std::chrono::milliseconds(60000)); });
    ASSERT_TRUE(error) << "a page larger than the cap is an error, never data";
    EXPECT_EQ(error->kind(), APIError::Kind::networkError);
}

TEST_F(AssistantCalendarAPITest, AnEventIdIsOneSegmentOrNothingIsSent)
{
    const QuibbCalendarEvent event = runTask(calendar->calendarEvent(QStringLiteral("invite-20240313"), token));
    EXPECT_EQ(event.displayTitle(), QStringLiteral("Quarterly planning"));
    EXPECT_EQ(event.source, QStringLiteral("email"));
    ASSERT_TRUE(event.attendees);
    EXPECT_EQ(event.attendees->size(), 3u);

    const auto missing = apiError([&] { runTask(calendar->calendarEvent(QStringLiteral("nope-20240313"), token)); });
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->statusCode(), 404);

    // Each goes out as one segment: the stand-in sees the whole id and answers that it has no such event.
    for (const QString& id :
         {QStringLiteral("a/b"), QStringLiteral("a?b"), QStringLiteral("a#b"), QStringLiteral("a%2Fb"),
          QStringLiteral("a.b"), QStringLiteral("..."), QStringLiteral("../x"), QString(1024, u'x')}) {
        server->clearRequests();
        const auto error = apiError([&] { runTask(calendar->calendarEvent(id, token)); });
        ASSERT_TRUE(error) << id.toStdString();
        EXPECT_EQ(error->statusCode(), 404) << id.toStdString();
        const auto sent = requestsTo(eventsPath);
        ASSERT_EQ(sent.size(), 1) << id.toStdString();
        const QByteArray segment = sent[0].target.mid(eventsPath.size());
        EXPECT_FALSE(segment.contains('/') || segment.contains('?') || segment.contains('#')) << segment.toStdString();
        // Decoding once must give the id back. For "a%2Fb" that means the percent sign was escaped
        // too; sent as it stands, it would decode to "a/b".
        EXPECT_EQ(QUrl::fromPercentEncoding(segment), id);
    }
    // These never leave: no id, a dot segment, or an id over 1,024 characters.
    for (const QString& id :
         {QString(), QStringLiteral("."), QStringLiteral(".."), QString(1025, u'x'), QString(1025, QChar(0x00E9))}) {
        server->clearRequests();
        const auto error = apiError([&] { runTask(calendar->calendarEvent(id, token)); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind(), APIError::Kind::invalidURL);
        // Without its trailing slash the prefix also catches a request to the bare events path,
        // which an empty id could otherwise turn into.
        EXPECT_TRUE(requestsTo(eventsPath.chopped(1)).isEmpty());
    }
}

} // namespace
} // namespace tessary::test
