/*
 * Feeds short JSON texts to the calendar, task, mail and Outlook record types and checks which are
 * accepted, which are rejected and what text the decoded records produce. Accepted samples go
 * through recordDecoded so their fields can be inspected, while plain yes-or-no questions go
 * through test::decodes. For larger records, test::expectKeys takes one good sample and a table
 * that varies a single key per row. The label tests build on decoded events and pass in an
 * explicit zone and locale. The tests share no state, so they can run in any order.
 */
#include "TessaryCore/google/GmailRecords.h"
#include "TessaryCore/google/NativeGoogleCalendarModels.h"
#include "TessaryCore/google/NativeOutlookModels.h"
#include "TessaryCore/google/QuibbCalendarModels.h"

#include "tests/support/Decodes.h"
#include "tests/support/ScopedLocale.h"

#include <gtest/gtest.h>

using namespace tessary;

namespace {

// Pins the zone and locale so that expected labels such as "9:30 AM" and "Mar 14, 2025" do not
// depend on the machine running the test. The zone is an IANA id, which is what QTimeZone looks
// up.
DeviceCalendar enUS(const char* zone = "UTC")
{
    return DeviceCalendar{QTimeZone(QByteArray(zone)), QLocale(QStringLiteral("en_US"))};
}

// T appears only in the return type, so it cannot be deduced and callers have to name it. Use this
// for text that is expected to decode.
template <typename T>
T recordDecoded(const char* text)
{
    return json::decode<T>(QByteArray(text));
}

} // namespace

// Only the id is required of an event here. A known key with the wrong JSON type fails the record,
// while an unknown key is ignored.
TEST(GoogleCalendarRecords, DecodeStrictlyWithNullAsAbsent)
{
    // A row gives a key, the JSON text to put under it and whether the record should still decode.
    // nullptr is the case without the key, which is distinct from the text null. The attendees
    // rows show two levels of strictness: an attendee may be an empty object, but an email that is
    // present has to be a string.
    test::expectKeys<NativeCalendarEvent>(
        R"({"id":"e1","title":"Standup","start":"2024-03-10T09:00:00Z","end":"2024-03-10T09:15:00Z","status":"confirmed",)"
        R"("location":"Room 1","description":"d","attendees":[{"email":"a@example.com","responseStatus":"accepted"}],)"
        R"("conferenceUrl":"https://meet.example.com/x","recurrence":["RRULE:FREQ=DAILY"],"unknown":{"x":1}})",
        {{"id", nullptr, false},
         {"id", "null", false},
         {"id", "7", false},
         {"title", "null", true},
         {"title", "7", false},
         {"attendees", "null", true},
         {"attendees", "[{}]", true},
         {"attendees", "[{\"email\":3}]", false},
         {"recurrence", "[1]", false},
         {"conferenceUrl", "{}", false}});
    const auto only = recordDecoded<NativeCalendarEvent>(R"({"id":"e1"})");
    EXPECT_FALSE(only.title || only.start || only.end || only.attendees || only.recurrence || only.conferenceUrl);
    // An empty guest list and no guest list stay distinguishable: [] gives an engaged optional
    // holding zero attendees, while null gives an empty optional. Code that reads attendees has to
    // test the optional before the list.
    const auto noGuests = recordDecoded<NativeCalendarEvent>(R"({"id":"e1","attendees":[]})");
    EXPECT_TRUE(noGuests.attendees && noGuests.attendees->empty());
    EXPECT_FALSE(recordDecoded<NativeCalendarEvent>(R"({"id":"e1","attendees":null})").attendees.has_value());

    // The calendar entry is stricter than the event: primary, accessRole and name must be there,
    // and a quoted "true" is not taken as a boolean. The time zone may be left out.
    test::expectKeys<NativeCalendarInfo>(
        R"({"id":"c","name":"Work","timeZone":"Europe/Berlin","primary":true,"accessRole":"owner"})",
        {{"primary", nullptr, false},
         {"primary", "\"true\"", false},
         {"timeZone", nullptr, true},
         {"accessRole", nullptr, false},
         {"name", "null", false}});
}

// Status values form a closed set. A value outside it is an error for the whole page and does not
// turn into a default status or a skipped task.
TEST(GoogleTasksRecords, StatusIsTheOnlyWrittenValueAndAnUnknownOneFailsThePage)
{
    using Status = NativeGoogleTask::Status;
    EXPECT_EQ(json::toBytes(json::encode(Status::completed)), QByteArray("\"completed\""));
    EXPECT_EQ(json::toBytes(json::encode(Status::needsAction)), QByteArray("\"needsAction\""));
    // Matching is case-sensitive, so "Completed" gives nullopt even though it differs from a valid
    // value by one letter.
    EXPECT_EQ(NativeGoogleTask::statusFromWire(u"completed"), Status::completed);
    EXPECT_EQ(NativeGoogleTask::statusFromWire(u"Completed"), std::nullopt);
    EXPECT_EQ(NativeGoogleTask::wireText(Status::needsAction), QStringLiteral("needsAction"));

    using TaskPage = NativeGoogleTaskPage<NativeGoogleTask>;
    const auto page = recordDecoded<TaskPage>(
        R"({"items":[{"id":"t1","status":"needsAction","due":"2024-03-10T00:00:00.000Z"},{"id":"t2","status":"completed","parent":"t1"}],"nextPageToken":"n"})");
    ASSERT_TRUE(page.items);
    EXPECT_EQ(page.items->size(), 2u);
    EXPECT_EQ(page.items->at(1).status, Status::completed);
    EXPECT_EQ(page.nextPageToken, QStringLiteral("n"));
    // The first task is valid, yet the page is rejected because "done" in the second is no known
    // status. A partly decoded page would look like a complete list with a task gone.
    EXPECT_FALSE(
        test::decodes<TaskPage>(R"({"items":[{"id":"t1","status":"needsAction"},{"id":"t2","status":"done"}]})"));
    // Status has no default either: a task without one fails its page.
    EXPECT_FALSE(test::decodes<TaskPage>(R"({"items":[{"id":"t1"}]})"));
    // A page without items decodes and leaves the optional empty, whereas [] yields an engaged
    // list of size zero.
    const auto empty = recordDecoded<TaskPage>("{}");
    EXPECT_FALSE(empty.items || empty.nextPageToken);
    EXPECT_EQ(recordDecoded<TaskPage>(R"({"items":[]})").items->size(), 0u);

    // The same page template carries task lists. Their title is required, unlike that of a task,
    // which the page above leaves out.
    const auto lists =
        recordDecoded<NativeGoogleTaskPage<NativeGoogleTaskList>>(R"({"items":[{"id":"l","title":"Home","x":1}]})");
    EXPECT_EQ(lists.items->at(0).title, QStringLiteral("Home"));
    EXPECT_FALSE(test::decodes<NativeGoogleTaskPage<NativeGoogleTaskList>>(R"({"items":[{"id":"l"}]})"));
}

// Start and end are required with both their parts, while most of the descriptive fields may be
// left out.
TEST(OutlookRecords, DecodeGraphShapeWithRequiredTimesAndAddresses)
{
    // The two times use different zones, and one zone has a Windows-style name. Both the seven
    // fractional digits and the zone name must come through unchanged, so decoding keeps them as
    // text and does not convert them.
    const char* page =
        R"({"value":[{"id":"o1","start":{"dateTime":"2024-03-10T09:00:00.0000000","timeZone":"UTC"},)"
        R"("end":{"dateTime":"2024-03-10T10:00:00.0000000","timeZone":"Pacific Standard Time"}}],"cursor":"c"})";
    const auto decodedPage = recordDecoded<NativeOutlookPage>(page);
    ASSERT_EQ(decodedPage.value.size(), 1u);
    const NativeOutlookEvent& only = decodedPage.value[0];
    EXPECT_EQ(only.start.dateTime, QStringLiteral("2024-03-10T09:00:00.0000000"));
    EXPECT_EQ(only.end.timeZone, QStringLiteral("Pacific Standard Time"));
    EXPECT_FALSE(only.subject || only.body || only.isAllDay || only.attendees || only.organizer);
    EXPECT_EQ(decodedPage.cursor, QStringLiteral("c"));

    // The times are "x" and "y" on purpose: decoding checks that they are strings and leaves their
    // content alone.
    const char* full =
        R"({"id":"o1","start":{"dateTime":"x","timeZone":"UTC"},"end":{"dateTime":"y","timeZone":"UTC"},)"
        R"("body":{"contentType":"HTML","content":"<p>Hi</p>"},"isAllDay":false,"isCancelled":true,)"
        R"("location":{"displayName":"Room"},"organizer":{"emailAddress":{"name":"Ana","address":"a@x"}},)"
        R"("attendees":[{"emailAddress":{},"type":"required","status":{"response":"accepted"}}],)"
        R"("responseStatus":{"response":"organizer"},"type":"occurrence","showAs":"busy"})";
    // Optional objects are still checked once present. A body needs its content next to
    // contentType, and an organizer's emailAddress may not be null, but an empty location is
    // accepted.
    test::expectKeys<NativeOutlookEvent>(full, {{"start", nullptr, false},
                                                {"end", "{\"dateTime\":\"y\"}", false},
                                                {"end", "null", false},
                                                {"body", "{\"contentType\":\"text\"}", false},
                                                {"isAllDay", "\"true\"", false},
                                                {"attendees", "null", true},
                                                {"attendees", "[]", true},
                                                {"attendees", "[{\"type\":\"required\"}]", false},
                                                {"organizer", "{\"emailAddress\":null}", false},
                                                {"location", "{}", true}});
    // An attendee must have an emailAddress object, yet that object may be empty. Code showing a
    // guest therefore has to cope with both name and address being absent.
    const auto event = recordDecoded<NativeOutlookEvent>(full);
    EXPECT_FALSE(event.attendees->at(0).emailAddress.name || event.attendees->at(0).emailAddress.address);
    EXPECT_EQ(
        recordDecoded<NativeOutlookEvent>(
            R"({"id":"o","start":{"dateTime":"x","timeZone":"UTC"},"end":{"dateTime":"y","timeZone":"UTC"},"attendees":[]})")
            .attendees->size(),
        0u);
    // A cursor alone does not make a page: value is required, even when it would be an empty
    // array.
    EXPECT_FALSE(test::decodes<NativeOutlookPage>(R"({"cursor":"c"})"));
}

// Messages need just an id, while the search and thread wrappers have required fields of their
// own.
TEST(GmailRecords, DecodeStrictlyThroughWholePages)
{
    const char* message =
        R"({"id":"m1","thread_id":"t1","subject":"Hi","from":"Ana <a@x>","date":"Mon, 10 Mar 2025 09:00:00 +0000",)"
        R"("body":"<p>Hi</p>","next_offset":4096,"body_format":"html",)"
        R"("identities":{"from":[{"name":"Ana","email":"a@x"}],"to":[{"name":"","email":"b@x"}]},)"
        R"("attachments":[{"filename":"a.pdf","type":"application/pdf","body":{"size":12000}}],)"
        R"("provider_result":{"labelIds":["UNREAD","INBOX"],"snippet":"Hi"}})";
    // next_offset must be a whole JSON number, so "4096" in quotes and 1.5 both fail. An identity
    // needs name and email together. An attachment needs filename and type, but its body, which
    // holds the size, may be left out.
    test::expectKeys<NativeGmailMessage>(message, {{"id", nullptr, false},
                                                   {"id", "null", false},
                                                   {"next_offset", "\"4096\"", false},
                                                   {"next_offset", "1.5", false},
                                                   {"identities", "{\"from\":[{\"email\":\"a@x\"}]}", false},
                                                   {"identities", "{\"from\":[{\"name\":\"Ana\"}]}", false},
                                                   {"attachments", "[{\"filename\":\"a\"}]", false},
                                                   {"attachments", "[{\"type\":\"text/plain\"}]", false},
                                                   {"attachments", "[{\"filename\":\"a\",\"type\":\"b\"}]", true},
                                                   {"provider_result", "{\"labelIds\":[1]}", false},
                                                   {"body_format", "null", true}});
    const auto only = recordDecoded<NativeGmailMessage>(R"({"id":"m1"})");
    EXPECT_FALSE(only.thread_id || only.body || only.identities || only.attachments || only.provider_result);

    EXPECT_TRUE(test::decodes<NativeGmailSearch>(R"({"messages":[],"partial":false})"));
    // The partial flag has no default, so a result that does not say whether it is complete is
    // rejected.
    EXPECT_FALSE(test::decodes<NativeGmailSearch>(R"({"messages":[]})"));
    EXPECT_FALSE(test::decodes<NativeGmailSearch>(R"({"messages":[],"partial":"false"})"));
    // One message with a null id rejects the whole search, although the message before it is
    // valid.
    EXPECT_FALSE(test::decodes<NativeGmailSearch>(R"({"messages":[{"id":"a"},{"id":null}],"partial":false})"));
    // The total is 3 while the array holds one message. Decoding does not compare the two, because
    // a thread can arrive in pieces and next_offset tells where to go on.
    const auto thread =
        recordDecoded<NativeGmailThread>(R"({"messages":[{"id":"a"}],"total_messages":3,"next_offset":1})");
    EXPECT_EQ(thread.total_messages, 3);
    EXPECT_EQ(thread.next_offset, 1);
    EXPECT_FALSE(recordDecoded<NativeGmailThread>(R"({"messages":[],"total_messages":0})").next_offset);
    EXPECT_FALSE(test::decodes<NativeGmailThread>(R"({"messages":[]})"));
    EXPECT_FALSE(test::decodes<NativeGmailThread>(R"({"messages":[],"total_messages":1,"next_offset":"2"})"));
}

// Checks the one-line texts built from a decoded sender and attachment, including their fallbacks.
TEST(GmailRecords, IdentityAndAttachmentLines)
{
    using Identity = NativeGmailMessage::Identity;
    EXPECT_EQ((Identity{"Ana Lima", "ana@example.com"}).display(), QStringLiteral("Ana Lima <ana@example.com>"));
    EXPECT_EQ((Identity{"", "ana@example.com"}).display(), QStringLiteral("ana@example.com"));
    // Only an empty name falls back to the bare address. Two blanks count as a name, so the result
    // is those two blanks, the separating blank and then the address in angle brackets.
    EXPECT_EQ((Identity{"  ", "a@x"}).display(), QStringLiteral("   <a@x>"));

    using Attachment = NativeGmailMessage::Attachment;
    // The nested optional separates two cases: an empty outer value leaves the attachment without
    // a body, while an engaged outer value with an empty inner one gives a body without a size.
    // Both must leave the size out of the line.
    const auto line = [](const char* type, std::optional<std::optional<qint64>> size) {
        Attachment a{QStringLiteral("f"), QString::fromLatin1(type)};
        if (size)
            a.body = Attachment::Size{*size};
        return a.metadata();
    };
    // Sizes use decimal units: 12000 / 1000 gives 12 KB.
    EXPECT_EQ(line("application/pdf", qint64(12000)), QStringLiteral("PDF \u00B7 12 KB \u00B7 Opens in Gmail"));
    EXPECT_EQ(line("image/png", std::nullopt), QStringLiteral("PNG \u00B7 Opens in Gmail"));
    // The friendly type names match exact lower-case types. Anything else is shown as received,
    // here in capitals.
    EXPECT_EQ(line("IMAGE/PNG", std::nullopt), QStringLiteral("IMAGE/PNG \u00B7 Opens in Gmail"));
    // Zero is a real size and is printed, whereas the negative size in the next check is dropped
    // as if none had been given.
    EXPECT_EQ(line("text/plain", qint64(0)), QStringLiteral("Text \u00B7 0 bytes \u00B7 Opens in Gmail"));
    EXPECT_EQ(line("image/jpeg", qint64(-1)), QStringLiteral("JPEG \u00B7 Opens in Gmail"));
    // Passing an empty optional<qint64> engages the outer optional, so this is the case of a body
    // without a size, unlike std::nullopt above.
    EXPECT_EQ(line("application/zip", std::optional<qint64>()),
              QStringLiteral("application/zip \u00B7 Opens in Gmail"));
    EXPECT_EQ(formatByteCount(1), QStringLiteral("1 byte"));
    EXPECT_EQ(formatByteCount(999), QStringLiteral("999 bytes"));
    // 1500000 / 1000000 is shown with one decimal as 1.5 MB, while the round 2000000000 is shown
    // as 2 GB without a trailing ".0".
    EXPECT_EQ(formatByteCount(1500000), QStringLiteral("1.5 MB"));
    EXPECT_EQ(formatByteCount(2000000000), QStringLiteral("2 GB"));
}

// An event needs an event_id and correctly typed fields, and one bad event rejects the page that
// holds it.
TEST(QuibbCalendar, DecodingFailsTheWholePageOnAnyBadEvent)
{
    const char* page =
        R"({"events":[{"event_id":"e1","all_day":true,"start":"2025-03-14","recurrence":{}},)"
        R"({"event_id":"e2","attendees":[{"email":"a@x","status":"needs_action"}]}],"recurring_through":"2025-06-01T00:00:00Z"})";
    const auto decodedPage = recordDecoded<QuibbCalendarPage>(page);
    ASSERT_EQ(decodedPage.events.size(), 2u);
    EXPECT_FALSE(decodedPage.nextPageToken);
    // An empty recurrence object is kept as present with no rule. The recurring check relies on
    // that difference from an absent one.
    EXPECT_TRUE(decodedPage.events[0].recurrence && !decodedPage.events[0].recurrence->rule);
    // recurring_through must be a real value, neither absent nor null. The page token is optional:
    // the sample has none, and adding one is accepted.
    test::expectKeys<QuibbCalendarPage>(page, {{"recurring_through", nullptr, false},
                                               {"recurring_through", "null", false},
                                               {"events", "null", false},
                                               {"events", "[{\"title\":\"x\"}]", false},
                                               {"events", "[{\"event_id\":\"a\",\"all_day\":\"true\"}]", false},
                                               {"events", "[{\"event_id\":\"a\",\"title\":{}}]", false},
                                               {"events", "[{\"event_id\":7}]", false},
                                               {"next_page_token", "\"n\"", true}});
}

TEST(QuibbCalendar, LabelsTitlesAndRecurrence)
{
    const auto make = [](const char* json) { return recordDecoded<QuibbCalendarEvent>(json); };
    const DeviceCalendar here = enUS();
    // Each row is one event and the three labels it should give. When all_day is true, the labels
    // come from start and end and ignore start_at, as the first row shows by carrying a 09:30
    // start_at next to "All day".
    const struct {
        const char* json;
        // An empty or absent title becomes "Untitled event", while a single blank is kept as it
        // is.
        const char* title;
        // An end that cannot be read, such as "soon", leaves just the start time. A start_at
        // without a zone offset is not guessed at and gives "Time unavailable".
        const char* time;
        // All-day dates are taken as written: 22:00 at -05:00 on March 14 is already March 15 in
        // UTC, but the label stays Mar 14. Equal start and end collapse to one date. February 30
        // gives "Date unavailable" instead of falling back to start_at. A timed event that runs
        // past midnight shows its start day.
        const char* date;
    } cases[] = {
        {R"({"event_id":"a","all_day":true,"start":"2025-03-14","end":"2025-03-15","start_at":"2025-03-14T09:30:00Z"})",
         "Untitled event", "All day", "Mar 14, 2025 \u2013 Mar 15, 2025"},
        {R"({"event_id":"a","all_day":true,"start":"2025-03-14","end":"2025-03-14"})", "Untitled event", "All day",
         "Mar 14, 2025"},
        {R"({"event_id":"a","all_day":true,"start":"2025-03-14T22:00:00-05:00"})", "Untitled event", "All day",
         "Mar 14, 2025"},
        {R"({"event_id":"a","all_day":true,"start":"2025-02-30","start_at":"2025-03-14T09:30:00Z"})", "Untitled event",
         "All day", "Date unavailable"},
        {R"({"event_id":"a","all_day":true,"start":"2025-03"})", "Untitled event", "All day", "Date unavailable"},
        {R"({"event_id":"a","title":"","all_day":false,"start_at":"2025-03-14T09:30:00Z","end_at":"2025-03-14T10:00:00.000Z"})",
         "Untitled event", "9:30 AM \u2013 10:00 AM", "Mar 14, 2025"},
        {R"({"event_id":"a","title":" ","start_at":"2025-03-14T23:30:00Z","end_at":"2025-03-15T01:00:00Z"})", " ",
         "11:30 PM \u2013 1:00 AM", "Mar 14, 2025"},
        {R"({"event_id":"a","title":"Lunch","start_at":"2025-03-14T09:30:00Z","end_at":"soon"})", "Lunch", "9:30 AM",
         "Mar 14, 2025"},
        {R"({"event_id":"a","start_at":"2025-03-14T09:30:00","start":"2025-03-14"})", "Untitled event",
         "Time unavailable", "Date unavailable"},
    };
    for (const auto& c : cases) {
        const QuibbCalendarEvent event = make(c.json);
        EXPECT_EQ(event.displayTitle(), QString::fromUtf8(c.title)) << c.json;
        // Locale data may put a special no-break space before AM or PM, so spaces are normalised
        // before comparing with the table.
        EXPECT_EQ(test::plainSpaces(event.timeLabel(here)), QString::fromUtf8(c.time)) << c.json;
        EXPECT_EQ(event.dateLabel(here), QString::fromUtf8(c.date)) << c.json;
    }

    // Either sign is enough: a recurrence object, even an empty one, or the kind "instance". A
    // null recurrence counts as absent.
    EXPECT_TRUE(make(R"({"event_id":"a","recurrence":{}})").recurring());
    EXPECT_TRUE(make(R"({"event_id":"a","kind":"instance"})").recurring());
    EXPECT_FALSE(make(R"({"event_id":"a","kind":"single","recurrence":null})").recurring());
    // The match is exact, so neither capitals nor the camel-case spelling used by Google Tasks
    // counts as needing a response.
    EXPECT_TRUE(make(R"({"event_id":"a","response_status":"needs_action"})").needsResponse());
    EXPECT_FALSE(make(R"({"event_id":"a","response_status":"NEEDS_ACTION"})").needsResponse());
    EXPECT_FALSE(make(R"({"event_id":"a","response_status":"needsAction"})").needsResponse());
}

// A handoff carries a question, a title, a date and time line and a reference back to the event.
TEST(QuibbCalendar, HandoffNamesTheEventAndItsTime)
{
    // A zone behind UTC shows that all-day dates are not shifted: midnight UTC on March 14 is
    // still March 13 in New York, yet the detail line must say Mar 14.
    const DeviceCalendar here = enUS("America/New_York");
    const auto allDay =
        recordDecoded<QuibbCalendarEvent>(R"({"event_id":"ev_1","title":"Trip","all_day":true,"start":"2025-03-14"})");
    const QuibbHandoff first = allDay.handoff(here);
    // Every call is expected to make a new id, so the result is kept in first and the checks below
    // all look at the same handoff.
    EXPECT_NE(first.id, allDay.handoff(here).id);
    EXPECT_EQ(first.question, QStringLiteral("Help me with this event on my Quibb calendar."));
    EXPECT_EQ(first.title, QStringLiteral("Trip"));
    EXPECT_EQ(first.behavior, QuibbHandoff::Behavior::holdQuestion);
    EXPECT_EQ(first.scopeDetail, QStringLiteral("Mar 14, 2025 \u00B7 All day"));
    // The reference points back by event id, not by title or date, which other events could share.
    QuibbSourceReference expected;
    expected.source = QuibbSourceReference::Source::quibbCalendar;
    expected.eventID = QStringLiteral("ev_1");
    EXPECT_EQ(first.source, expected);
    EXPECT_FALSE(first.file);

    // "later" is a string, so the event decodes. The unreadable time shows up only in the labels,
    // and the handoff is still produced with fallback texts.
    const auto unread = recordDecoded<QuibbCalendarEvent>(R"({"event_id":"ev_2","start_at":"later"})");
    EXPECT_EQ(unread.handoff(here).scopeDetail, QStringLiteral("Date unavailable \u00B7 Time unavailable"));
    EXPECT_EQ(unread.handoff(here).title, QStringLiteral("Untitled event"));
}
