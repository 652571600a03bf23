#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ConnectionsModule.h"
#include "StandInBackend/modules/GoogleModule.h"
#include "Tessary/api/APIClient.h"
#include "Tessary/api/GoogleCommunicationAPI.h"
#include "Tessary/api/OutlookAPI.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/google/GoogleCommunicationPresentation.h"
#include "TessaryCore/net/CodedError.h"
#include "tests/support/HostileContent.h"
#include "tests/support/RunTask.h"
#include "tests/support/StandInFixture.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <set>

namespace tessary::test {
namespace {

using standin::GoogleModule;
using Status = NativeGoogleTask::Status;

// Signs a user in and connects both providers before the test body runs. client is declared ahead
// of the two APIs built from it, so it is destroyed after them.
class GoogleCommunicationAPITest : public StandInFixture {
protected:
    void SetUp() override
    {
        // Has to come first: baseUrl and server, used below, belong to the base fixture.
        StandInFixture::SetUp();
        client = std::make_unique<APIClient>(baseUrl);
        google = std::make_unique<GoogleCommunicationAPI>(*client);
        outlook = std::make_unique<OutlookAPI>(*client);
        token = server->accounts().signIn(QStringLiteral("+15550142"));
        // The lookup is dereferenced unchecked because the same server issued the token one step
        // earlier. It must precede the connect() calls, which file the connection under this user.
        user = *server->accounts().userForToken(token);
        connect(QStringLiteral("google"));
        connect(QStringLiteral("outlook"));
    }

    void connect(const QString& provider, const char* status = "connected")
    {
        server->module<standin::ConnectionsModule>().setConnection(user, provider, QJsonObject{{"status", status}});
    }

    GoogleModule& module() { return server->module<GoogleModule>(); }

    // Takes ownership of the task, runs it and hands back whatever it threw, of whatever type. If
    // nothing is thrown, the test is marked failed but goes on with a null pointer, which callers
    // must check before rethrowing.
    template <typename T>
    std::exception_ptr failure(QCoro::Task<T>&& task)
    {
        try {
            runTask(std::move(task));
        } catch (...) {
            return std::current_exception();
        }
        ADD_FAILURE() << "the request succeeded";
        return nullptr;
    }

    // Gives a copy of the error when it is an APIError. Both a null pointer and an exception of
    // another type become nullopt, so one ASSERT_TRUE at the caller covers "did not fail" and
    // "failed in the wrong way".
    static std::optional<APIError> apiError(const std::exception_ptr& error)
    {
        // std::rethrow_exception must not be given a null pointer; that is undefined behaviour.
        if (!error)
            return std::nullopt;
        try {
            std::rethrow_exception(error);
        } catch (const APIError& e) {
            return e;
        } catch (...) {
            return std::nullopt;
        }
    }

    // Returns an empty record when nothing has been sent, so a comparison fails in the ordinary
    // way instead of reading past an empty list.
    standin::RecordedRequest last() const
    {
        const auto all = server->requests();
        return all.isEmpty() ? standin::RecordedRequest{} : all.last();
    }

    std::unique_ptr<APIClient> client;
    std::unique_ptr<GoogleCommunicationAPI> google;
    std::unique_ptr<OutlookAPI> outlook;
    QString token;
    QUuid user;
};

TEST_F(GoogleCommunicationAPITest, TaskRequestsCarryTheirQueryHeadersAndOneSegmentIds)
{
    const auto lists = runTask(google->googleTaskLists(std::nullopt, token));
    // Without a token the parameter is still sent, with an empty value.
    EXPECT_EQ(last().target, QByteArray("/api/v1/connections/google/tasks/lists?page_token="));
    EXPECT_EQ(last().header("Accept"), QByteArray("application/json"));
    EXPECT_EQ(last().header("Authorization"), "Bearer " + token.toUtf8());
    // Stops the test here if the list is short, since at(1) is read next.
    ASSERT_TRUE(lists.items && lists.items->size() == 2);

    // A list id holding "/" stays one segment; these requests send only the credentials.
    const QString groceries = lists.items->at(1).id;
    ASSERT_EQ(groceries, QStringLiteral("groceries/2025"));
    const auto tasks = runTask(google->googleTasks(groceries, std::nullopt, token));
    // The slash has to travel as %2F. Sent raw, it would split the id into two path segments and
    // address a different route.
    EXPECT_EQ(last().target, QByteArray("/api/v1/connections/google/tasks/lists/groceries%2F2025/tasks?page_token="));
    EXPECT_TRUE(last().header("Accept").isEmpty());
    ASSERT_TRUE(tasks.items);
    EXPECT_EQ(tasks.items->size(), 2u);

    const auto first = runTask(google->googleTasks(QStringLiteral("list-home"), std::nullopt, token));
    ASSERT_TRUE(first.nextPageToken);
    const auto second = runTask(google->googleTasks(QStringLiteral("list-home"), first.nextPageToken, token));
    EXPECT_EQ(last().target,
              "/api/v1/connections/google/tasks/lists/list-home/tasks?page_token=" + first.nextPageToken->toUtf8());
    // The list's four tasks are spread over two pages, and the missing token on the second marks
    // the end. Here the caller follows the tokens itself, one request per page.
    EXPECT_EQ(first.items->size() + second.items->size(), 4u);
    EXPECT_FALSE(second.nextPageToken);

    const NativeGoogleTask one = runTask(google->googleTask(QStringLiteral("list-home"), QStringLiteral("t3"), token));
    EXPECT_EQ(one.parent, QStringLiteral("t1"));
    EXPECT_EQ(last().target, QByteArray("/api/v1/connections/google/tasks/lists/list-home/tasks/t3"));
}

TEST_F(GoogleCommunicationAPITest, StatusChangeSendsExactlyTheStatusAndReturnsWhatIsStored)
{
    const NativeGoogleTask done = runTask(
        google->updateGoogleTaskStatus(QStringLiteral("list-home"), QStringLiteral("t1"), Status::completed, token));
    EXPECT_EQ(last().method, QByteArray("PATCH"));
    // Compares the raw bytes, so an extra field in the body would fail the test as surely as a
    // wrong status.
    EXPECT_EQ(last().body, QByteArray(R"({"status":"completed"})"));
    EXPECT_EQ(last().header("Content-Type"), QByteArray("application/json"));
    EXPECT_TRUE(last().header("Accept").isEmpty());
    EXPECT_EQ(done.status, Status::completed);
    EXPECT_TRUE(done.completed);
    EXPECT_EQ(module().task(user, QStringLiteral("list-home"), QStringLiteral("t1")).value(u"status"),
              QStringLiteral("completed"));

    // The answer is what was stored, even when that is not what was asked for.
    module().patchAnswersStatus = QStringLiteral("needsAction");
    const NativeGoogleTask other = runTask(
        google->updateGoogleTaskStatus(QStringLiteral("list-home"), QStringLiteral("t2"), Status::completed, token));
    // The request said completed and the reply says needsAction. The result must follow the reply,
    // so the completion value is absent too.
    EXPECT_EQ(other.status, Status::needsAction);
    EXPECT_FALSE(other.completed);
}

TEST_F(GoogleCommunicationAPITest, IdsThatCannotStayOneSegmentAreRefusedBeforeSending)
{
    // Makes the emptiness check after the loop speak of these calls alone.
    server->clearRequests();
    // An empty id would leave an empty segment, and URL handling resolves "." and ".." away as
    // steps in the path, so escaping cannot keep them as ids.
    for (const char* id : {"", ".", ".."}) {
        const QString bad = QString::fromLatin1(id);
        // The braced list is built in full before the loop body first runs: five calls for each of
        // three ids, fifteen refusals in all.
        for (auto error : {failure(google->googleTasks(bad, std::nullopt, token)),
                           failure(google->googleTask(QStringLiteral("list-home"), bad, token)),
                           failure(google->updateGoogleTaskStatus(bad, QStringLiteral("t1"), Status::completed, token)),
                           failure(google->gmailThread(bad, 0, token)), failure(google->gmailMessage(bad, 0, token))}) {
            const auto api = apiError(error);
            ASSERT_TRUE(api) << id;
            EXPECT_EQ(api->kind(), APIError::Kind::invalidURL) << id;
        }
    }
    EXPECT_TRUE(server->requests().isEmpty());

    // Anything else goes, as one segment.
    for (const char* hostile : {"t1/../../tasks/lists", "%2F", "a#b", "a?b=c", "..."}) {
        const auto api = apiError(failure(google->gmailThread(QString::fromLatin1(hostile), 0, token)));
        ASSERT_TRUE(api) << hostile;
        // A 404 shows that the request did go out and that the id was looked up as given and not
        // found.
        EXPECT_EQ(api->statusCode(), 404) << hostile;
        const QByteArray target = last().target;
        // The query is cut off first. The leading slash yields an empty part 0, so threads is part
        // 6 and the id part 7, eight in all. With its slashes unescaped, the first id would give
        // twelve.
        const QList<QByteArray> parts = target.left(target.indexOf('?')).split('/');
        ASSERT_EQ(parts.size(), 8) << target.constData();
        EXPECT_EQ(parts[6], QByteArray("threads"));
        // Decoding once must give the id back. "%2F" therefore has to travel as "%252F"; sent
        // unchanged, it would come back as "/".
        EXPECT_EQ(QUrl::fromPercentEncoding(parts[7]), QString::fromLatin1(hostile));
        EXPECT_TRUE(target.endsWith("?offset=0&presentation=true")) << target.constData();
    }
}

TEST_F(GoogleCommunicationAPITest, GmailSearchThreadsAndBodiesInParts)
{
    const NativeGmailSearch inbox = runTask(google->gmailMessages(QString(), std::nullopt, token));
    // An empty query is still sent, while an absent page token leaves its parameter out, unlike
    // the task requests.
    EXPECT_EQ(last().target, QByteArray("/api/v1/connections/google/gmail/messages?query="));
    EXPECT_EQ(inbox.messages.size(), 25u);
    ASSERT_TRUE(inbox.next_page_token);
    EXPECT_FALSE(inbox.partial);
    runTask(google->gmailMessages(QStringLiteral("is:unread a+b"), inbox.next_page_token, token));
    // The plus sign goes as %2B because a raw one in a query may be read as a space; the real
    // space goes as %20.
    EXPECT_EQ(last().target, "/api/v1/connections/google/gmail/messages?query=is:unread%20a%2Bb&page_token="
                                 + inbox.next_page_token->toUtf8());

    const NativeGmailSearch unread =
        runTask(google->gmailMessages(QStringLiteral("is:unread invoice"), std::nullopt, token));
    // Without this, an empty answer would skip the loop and pass with nothing checked.
    ASSERT_FALSE(unread.messages.empty());
    for (const NativeGmailMessage& message : unread.messages) {
        ASSERT_TRUE(message.provider_result && message.provider_result->labelIds);
        EXPECT_TRUE(message.provider_result->labelIds->front() == u"UNREAD");
        EXPECT_TRUE(message.subject->contains(QStringLiteral("Invoice")));
    }
    // The screens' own mailbox filters.
    EXPECT_EQ(runTask(google->gmailMessages(QStringLiteral("in:inbox"), std::nullopt, token)).messages.size(), 25u);
    const NativeGmailSearch attached =
        runTask(google->gmailMessages(QStringLiteral("has:attachment"), std::nullopt, token));
    ASSERT_FALSE(attached.messages.empty());
    for (const NativeGmailMessage& message : attached.messages)
        EXPECT_TRUE(message.attachments && !message.attachments->empty());

    // Conversation 0 is long and written in HTML.
    const NativeGmailThread thread = runTask(google->gmailThread(QStringLiteral("t0"), 0, token));
    EXPECT_EQ(last().target, QByteArray("/api/v1/connections/google/gmail/threads/t0?offset=0&presentation=true"));
    ASSERT_EQ(thread.messages.size(), 1u);
    const NativeGmailMessage& first = thread.messages[0];
    EXPECT_EQ(first.body_format, QStringLiteral("html"));
    // A next offset means the body was cut. The remainder is then asked for by message id,
    // starting at that offset.
    ASSERT_TRUE(first.next_offset);
    const NativeGmailMessage rest = runTask(google->gmailMessage(first.id, *first.next_offset, token));
    EXPECT_EQ(last().target, "/api/v1/connections/google/gmail/messages/m0-0?offset="
                                 + QByteArray::number(*first.next_offset) + "&presentation=true");
    EXPECT_EQ(rest.body->size(), 4096);

    const NativeGmailThread longest = runTask(google->gmailThread(QStringLiteral("t3"), 0, token));
    EXPECT_EQ(longest.total_messages, 4);
    // A thread's offset counts messages, whereas a message's offset goes into its body. Of 4
    // messages the next one to fetch is number 3, counting from 0, so the last request returns
    // just one.
    EXPECT_EQ(longest.next_offset, 3);
    EXPECT_EQ(runTask(google->gmailThread(QStringLiteral("t3"), 3, token)).messages.size(), 1u);
}

TEST_F(GoogleCommunicationAPITest, CalendarListsFetchEveryPageAndRefuseRepeatedTokens)
{
    // One calendar per page makes four calendars cost four requests, all made inside the single
    // calendars() call.
    module().calendarPageSize = 1;
    const auto calendars = runTask(google->calendars(token));
    ASSERT_EQ(calendars.size(), 4u);
    EXPECT_TRUE(calendars[0].primary);
    const auto requests = server->requests();
    ASSERT_EQ(requests.size(), 4);
    EXPECT_EQ(requests[0].target, QByteArray("/api/v1/connections/google/calendar/calendars"));
    EXPECT_EQ(requests[3].target, QByteArray("/api/v1/connections/google/calendar/calendars?page_token=c3"));
    EXPECT_TRUE(requests[0].header("Accept").isEmpty());

    // A week across the clocks' change in New York, paged, with the query always sent.
    const DeviceCalendar newYork{QTimeZone(QByteArrayLiteral("America/New_York")), QLocale(QStringLiteral("en_US"))};
    // The range runs from local midnight to local midnight. New York is at UTC-5 when 10 March
    // begins and at UTC-4 on 17 March, hence 05:00Z and 04:00Z: seven calendar days, but 167
    // hours.
    const auto [start, end] =
        GoogleCommunicationPresentation::range(QDateTime(QDate(2024, 3, 10), QTime(12, 0), newYork.zone), 7, newYork);
    module().calendarPageSize = 4;
    server->clearRequests();
    const auto week = runTask(google->calendarEvents(QStringLiteral("team/calendar#1"), start, end, QString(), token));
    EXPECT_EQ(
        server->requests().first().target,
        QByteArray("/api/v1/connections/google/calendar/events?calendar_id=team/calendar%231&start=2024-03-10T05:00:00Z"
                   "&end=2024-03-17T04:00:00Z&query="));
    // Exactly one token on the last request shows both that there were further pages and that each
    // new token replaces the previous one instead of being added to it.
    EXPECT_EQ(server->requests().last().target.count("page_token="), 1);
    std::set<QString> ids;
    for (const auto& event : week)
        ids.insert(event.id);
    // A set drops duplicates, so equal sizes mean no event was returned twice across the pages.
    EXPECT_EQ(ids.size(), week.size());
    EXPECT_TRUE(ids.count(QStringLiteral("standup-20240311")) && ids.count(QStringLiteral("planning-20240311"))
                && ids.count(QStringLiteral("cancelled-20240313")) && ids.count(QStringLiteral("trip-20240315")));
    for (const auto& event : week) {
        if (event.id == u"standup-20240311") {
            EXPECT_EQ(event.start, QStringLiteral("2024-03-11T09:30:00-04:00"));
        }
    }

    module().repeatedCalendarToken = QStringLiteral("again");
    // Following a token that keeps coming back would never end. The error expected here is a
    // CodedError, which is why it is rethrown by hand and not passed to apiError().
    const auto error = failure(google->calendars(token));
    ASSERT_TRUE(error);
    try {
        std::rethrow_exception(error);
    } catch (const CodedError& coded) {
        EXPECT_EQ(coded.code(), URLError::badServerResponse);
    } catch (...) {
        ADD_FAILURE() << "not the bad-answer error";
    }
}

// Time that moves on by `tick` at each reading, whatever the machine's load.
class TickingClock : public Clock {
public:
    std::chrono::milliseconds tick{0};
    // Reads through monotonic(), so asking for the date moves time on as well.
    QDateTime now() const override { return QDateTime::fromMSecsSinceEpoch(monotonic().count(), QTimeZone::utc()); }
    // Adds before returning: with a tick of ten seconds the first reading is 10 s, not 0.
    std::chrono::milliseconds monotonic() const override { return now_ += tick; }
    // Sleeping returns at once and leaves the time as it was; readings alone move it.
    QCoro::Task<> sleep(std::chrono::milliseconds) override { co_return; }
    QCoro::Task<> sleep(std::chrono::milliseconds, CancellationToken) override { co_return; }

private:
    // Mutable because the const readings advance it.
    mutable std::chrono::milliseconds now_{0};
};

TEST_F(GoogleCommunicationAPITest, CalendarListsEndAtTheirDeadline)
{
    TickingClock clock;
    GoogleCommunicationAPI timed(*client, clock);
    // Ten seconds go by between readings: the deadline's reading, then one before each page.
    clock.tick = std::chrono::seconds(10);
    // The first reading, 10 s, puts the deadline at 50 s. The readings before the pages are 20,
    // 30, 40 and 50 s, so three pages go out and the fourth is refused.
    timed.setCalendarDeadline(std::chrono::seconds(40));
    module().endlessCalendarPages = true;
    auto endless = apiError(failure(timed.calendars(token)));
    ASSERT_TRUE(endless);
    EXPECT_EQ(endless->kind(), APIError::Kind::networkError);
    EXPECT_EQ(server->requests().size(), 3) << "pages were asked for until the time was spent, and no more";

    // A held page gets only the time left.
    clock.tick = std::chrono::milliseconds(0);
    // With the tick at 0 this clock stands still and cannot reach the deadline between pages. The
    // end has to come from the time limit put on the request itself.
    timed.setCalendarDeadline(std::chrono::milliseconds(400));
    module().endlessCalendarPages = false;
    server->script("GET", QStringLiteral("/api/v1/connections/google/calendar/calendars"),
                   standin::Scripted{.delayMs = 60000});
    // Measures real time, since the ticking clock is stopped. The bound sits far above 400 ms to
    // allow for a slow machine, yet well below the 60 s delay.
    QElapsedTimer timer;
    timer.start();
    auto held = apiError(failure(timed.calendars(token)));
    ASSERT_TRUE(held);
    EXPECT_EQ(held->kind(), APIError::Kind::networkError);
    EXPECT_LT(timer.elapsed(), 30000) << "not the page's own 60 s";
}

TEST_F(GoogleCommunicationAPITest, ACalendarListHoldsBoundedPagesEachWithinItsCap)
{
    // Fresh tokens within the deadline pile up no more than the list's pages.
    google->setCalendarDeadline(std::chrono::milliseconds(120000));
    module().endlessCalendarPages = true;
    const auto endless = apiError(failure(google->calendars(token)));
    ASSERT_TRUE(endless);
    EXPECT_EQ(endless->kind(), APIError::Kind::networkError);
    EXPECT_EQ(server->requests().size(), GoogleCommunicationAPI::maxCalendarPages);

    // A page past its cap fails as it arrives; nothing of it is decoded.
    module().endlessCalendarPages = false;
    // The status is 200, so the failure must come from the size of the body and not from the
    // server's reply code.
    server->script("GET", QStringLiteral("/api/v1/connections/google/calendar/events"),
                   standin::Scripted{.status = 200, .body = test::HostileContent::calendarPage(150000)});
    const auto large =
        apiError(failure(google->calendarEvents(QStringLiteral("primary"), QStringLiteral("2024-03-10T05:00:00Z"),
                                                QStringLiteral("2024-03-17T04:00:00Z"), QString(), token)));
    ASSERT_TRUE(large);
    EXPECT_EQ(large->kind(), APIError::Kind::networkError);
}

TEST_F(GoogleCommunicationAPITest, OneEventComesWrappedAndItsIdsGoAsQueryValues)
{
    const NativeCalendarEvent review =
        runTask(google->googleCalendarEvent(QStringLiteral("primary"), QStringLiteral("review-20240314"), token));
    EXPECT_EQ(last().target,
              QByteArray("/api/v1/connections/google/calendar/event?calendar_id=primary&event_id=review-20240314"));
    EXPECT_EQ(last().header("Accept"), QByteArray("application/json"));
    EXPECT_EQ(review.conferenceUrl, QStringLiteral("http://meet.insecure.example/review"));
    // The plain http link is decoded as it came; turning it down is left to safeURL, so code that
    // opens the link has to go through that check.
    EXPECT_FALSE(GoogleCommunicationPresentation::safeURL(review.conferenceUrl));

    server->script("GET", QStringLiteral("/api/v1/connections/google/calendar/event"),
                   standin::Scripted{.status = 200, .body = "{}"});
    const auto unwrapped = apiError(
        failure(google->googleCalendarEvent(QStringLiteral("primary"), QStringLiteral("review-20240314"), token)));
    ASSERT_TRUE(unwrapped);
    // "{}" is valid JSON with status 200, but the wrapper around the event is absent. That must
    // surface as a decoding error, not as an empty event.
    EXPECT_EQ(unwrapped->kind(), APIError::Kind::decodingError);
}

TEST_F(GoogleCommunicationAPITest, OutlookAgendaPagesByCursor)
{
    module().outlookPageSize = 3;
    const QString start = QStringLiteral("2024-03-10T05:00:00Z");
    const QString end = QStringLiteral("2024-03-17T04:00:00Z");
    std::vector<NativeOutlookEvent> all;
    std::optional<QString> cursor;
    int pages = 0;
    do {
        const NativeOutlookPage page = runTask(outlook->agenda(start, end, cursor, token));
        all.insert(all.end(), page.value.begin(), page.value.end());
        cursor = page.cursor;
        ++pages;
    } while (cursor && pages < 20);
    EXPECT_EQ(server->requests().first().target,
              QByteArray("/api/v1/connections/outlook/agenda?start=2024-03-10T05:00:00Z&end=2024-03-17T04:00:00Z"));
    EXPECT_TRUE(last().target.contains("&cursor="));
    // Proves that the small page size really led to paging; a single page would leave the cursor
    // untested.
    EXPECT_GT(pages, 1);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all[0].start.timeZone, QStringLiteral("UTC"));

    const NativeOutlookEvent one = runTask(outlook->outlookEvent(all[0].id, token));
    EXPECT_EQ(last().target, "/api/v1/connections/outlook/event?id=" + all[0].id.toUtf8());
    EXPECT_EQ(one.id, all[0].id);
    ASSERT_TRUE(one.body);
    EXPECT_EQ(one.body->contentType, QStringLiteral("html"));
}

TEST_F(GoogleCommunicationAPITest, AnswersLargerThanAllowedAreFailuresNotData)
{
    // Starts from the current limits so that the other fields keep their values.
    APIClient::TransferLimits limits = client->transferLimits();
    limits.maxAnswerBytes = 4096;
    client->setTransferLimits(limits);
    const auto inbox = apiError(failure(google->gmailMessages(QString(), std::nullopt, token)));
    ASSERT_TRUE(inbox);
    EXPECT_EQ(inbox->kind(), APIError::Kind::networkError);
    // The same client, under the same limit, still delivers an answer that fits, so one oversized
    // reply does not spoil later requests.
    EXPECT_TRUE(runTask(google->googleTaskLists(std::nullopt, token)).items);
}

TEST_F(GoogleCommunicationAPITest, ADisconnectedProviderIsAnOrdinaryFailure)
{
    connect(QStringLiteral("google"), "disconnected");
    const auto gmail = apiError(failure(google->gmailMessages(QString(), std::nullopt, token)));
    ASSERT_TRUE(gmail);
    EXPECT_EQ(gmail->statusCode(), 409);
    // Outlook keeps working while Google is disconnected: the status is held per provider.
    const auto agenda = runTask(outlook->agenda(QStringLiteral("2024-03-11T04:00:00Z"),
                                                QStringLiteral("2024-03-12T04:00:00Z"), std::nullopt, token));
    EXPECT_FALSE(agenda.value.empty());
    connect(QStringLiteral("outlook"), "reconnect_required");
    // The id plays no part here: 409 reports the state of the connection, where an unknown id
    // would be expected to give 404.
    const auto event = apiError(failure(outlook->outlookEvent(QStringLiteral("x"), token)));
    ASSERT_TRUE(event);
    EXPECT_EQ(event->statusCode(), 409);
}

} // namespace
} // namespace tessary::test
