/*
 * Makes up calendar events from the date alone and serves them as a paged agenda and one by one.
 * An event's id ends in its date, so a lookup by id rebuilds that day's events and needs no store.
 * Both routes go through refuse() first, which wants a signed-in account whose mailbox connection
 * reads "connected"; that connection is held by AssistantEmailModule and reached through the
 * server. install() has to run before the connection calls, because it sets the pointer they use.
 */
#include "StandInBackend/modules/AssistantCalendarModule.h"

#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/AssistantEmailModule.h"
#include "TessaryCore/base/InternetDateTime.h"

#include <QJsonArray>
#include <QTimeZone>

namespace tessary::standin {

namespace {

const QString root = QStringLiteral("/api/v1/quibb-calendar/");
const QTimeZone newYork(QByteArrayLiteral("America/New_York"));

// Gives "focus-20250106" for 6 January 2025. The date is written without hyphens because event()
// takes what follows the last hyphen as the date.
QString idOf(const char* name, QDate date)
{
    return QString::fromLatin1(name) + u'-' + date.toString(QStringLiteral("yyyyMMdd"));
}

// Starts on the hour in New York and lasts `minutes`.
QJsonObject timed(const char* name, QDate date, const char* title, int hour, int minutes)
{
    const QDateTime start(date, QTime(hour, 0), newYork);
    return QJsonObject{{"event_id", idOf(name, date)},
                       {"title", QString::fromLatin1(title)},
                       {"start_at", formatInternetDateTime(start)},
                       {"end_at", formatInternetDateTime(start.addSecs(qint64(minutes) * 60))},
                       {"all_day", false},
                       {"status", "confirmed"}};
}

// Turns a plain event into one that awaits an answer. The three attendees differ in what they
// carry: one has all the fields, one has no name, and one has a name only.
QJsonObject invitation(QJsonObject event)
{
    event.insert(u"source", QStringLiteral("email"));
    event.insert(u"response_status", QStringLiteral("needs_action"));
    event.insert(u"organizer_email", QStringLiteral("ana@example.com"));
    event.insert(u"attendees",
                 QJsonArray{QJsonObject{{"name", "Ana Lima"}, {"email", "ana@example.com"}, {"status", "accepted"}},
                            QJsonObject{{"email", "quibb@agentmail.example"}, {"status", "needs_action"}},
                            QJsonObject{{"name", "Ben Okafor"}}});
    return event;
}

// Where an event lies, for the window test: all-day days from local midnight, timed events as given.
std::pair<QDateTime, QDateTime> span(const QJsonObject& event)
{
    // The end day is inclusive, so the span runs to the midnight after it: start 2025-01-10 and
    // end 2025-01-13 reach to the start of the 14th. Without a readable end the event fills its
    // start day.
    if (event.value(u"all_day").toBool()) {
        const QDate start = QDate::fromString(event.value(u"start").toString(), Qt::ISODate);
        const QDate end = QDate::fromString(event.value(u"end").toString(), Qt::ISODate);
        return {start.startOfDay(newYork), (end.isValid() ? end : start).addDays(1).startOfDay(newYork)};
    }
    const auto start = parseInternetDateTime(event.value(u"start_at").toString());
    const auto end = parseInternetDateTime(event.value(u"end_at").toString());
    // An unreadable start comes back as an invalid QDateTime, which agenda() tests for; an
    // unreadable end falls back to the start.
    return {start.value_or(QDateTime()), end.value_or(start.value_or(QDateTime()))};
}

std::optional<std::pair<QDateTime, QDateTime>> window(const QUrlQuery& query)
{
    const auto after = parseInternetDateTime(query.queryItemValue(QStringLiteral("after"), QUrl::FullyDecoded));
    const auto before = parseInternetDateTime(query.queryItemValue(QStringLiteral("before"), QUrl::FullyDecoded));
    // A missing or unreadable bound, an empty or reversed window and one of more than 62 days all
    // give nullopt, which agenda() answers with 422.
    if (!after || !before || *before <= *after || after->daysTo(*before) > 62)
        return std::nullopt;
    return std::pair{*after, *before};
}

} // namespace

void AssistantCalendarModule::install(StandInServer& server)
{
    server_ = &server;
    server.route("GET", root + QStringLiteral("agenda"), [this](const Request& r) { return agenda(r); });
    server.route("GET", root + QStringLiteral("events/{id}"), [this](const Request& r) { return event(r); });
}

void AssistantCalendarModule::setConnection(const QUuid& user, const QJsonObject& connection)
{
    server_->module<AssistantEmailModule>().setConnection(user, connection);
}

QJsonObject AssistantCalendarModule::connection(const QUuid& user) const
{
    return server_->module<AssistantEmailModule>().connection(user);
}

// The result depends on the date and badDates alone, and its order within a day is fixed. Paging
// relies on both, since each agenda request rebuilds the whole list and cuts its page out by
// offset.
std::vector<QJsonObject> AssistantCalendarModule::eventsOn(QDate date) const
{
    std::vector<QJsonObject> out;
    const int weekday = date.dayOfWeek();
    if (weekday <= 5) {
        QJsonObject focus = timed("focus", date, "Morning focus", 9, 60);
        focus.insert(u"kind", QStringLiteral("instance"));
        focus.insert(u"recurrence", QJsonObject{{"rule", "RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR"}});
        out.push_back(focus);
    }
    switch (weekday) {
    case 1: {
        // The markup goes out as literal characters in the JSON strings. The time zone field names
        // Berlin, while start_at is still 16:00 in New York.
        QJsonObject review = timed("review", date, "Weekly review <b>notes</b>", 16, 45);
        review.insert(u"description", QStringLiteral("Bring the <i>numbers</i>.\n<script>alert(1)</script>"));
        review.insert(u"timezone", QStringLiteral("Europe/Berlin"));
        out.push_back(review);
        break;
    }
    case 2: {
        QJsonObject lunch = timed("lunch", date, "Lunch with Ana", 12, 60);
        lunch.insert(u"location", QStringLiteral("https://maps.example.com/place/cafe-lumen"));
        lunch.insert(u"attendees", QJsonArray{QJsonObject{
                                       {"name", "Ana Lima"}, {"email", "ana@example.com"}, {"status", "accepted"}}});
        out.push_back(lunch);
        break;
    }
    case 3: out.push_back(invitation(timed("invite", date, "Quarterly planning", 15, 60))); break;
    case 4: {
        QJsonObject dentist = timed("dentist", date, "Dentist", 8, 30);
        dentist.insert(u"status", QStringLiteral("cancelled"));
        out.push_back(dentist);
        break;
    }
    case 5:
        // Runs from Friday to the following Monday, both included. It is the longest event made
        // here, and agenda() has to look back far enough to find it.
        out.push_back(QJsonObject{{"event_id", idOf("trip", date)},
                                  {"title", "Conference in Lisbon"},
                                  {"start", date.toString(Qt::ISODate)},
                                  {"end", date.addDays(3).toString(Qt::ISODate)},
                                  {"all_day", true},
                                  {"location", "Lisbon"}});
        break;
    case 6: {
        QJsonObject dinner = invitation(timed("dinner", date, "Birthday dinner", 19, 120));
        dinner.insert(u"location", QStringLiteral("http://party.example/rsvp"));
        out.push_back(dinner);
        break;
    }
    default: break;
    }
    // The first event has no all_day key, so span() reads its start_at as a timed event; the
    // second takes the all-day path with a day that February lacks. Both end up with an invalid
    // start.
    if (badDates && weekday == 7) {
        out.push_back(
            QJsonObject{{"event_id", idOf("nowhen", date)}, {"title", "No readable time"}, {"start_at", "soon"}});
        out.push_back(QJsonObject{{"event_id", idOf("feb30", date)},
                                  {"title", "Impossible day"},
                                  {"all_day", true},
                                  {"start", QStringLiteral("%1-02-30").arg(date.year())}});
    }
    return out;
}

// Returns the refusal to send, or nullopt when the request may go on. `user` is written only once
// the account is known, so callers read it after a nullopt. With `calendar` false the mailbox
// connection is not looked at.
std::optional<Response> AssistantCalendarModule::refuse(const Request& request, QUuid& user, bool calendar)
{
    const auto who = server_->signedInAccount(request);
    if (!who)
        return Response::unauthenticated(request);
    user = *who;
    if (calendar && connection(user).value(u"status").toString() != u"connected")
        return Response::error(409, QStringLiteral("Turn on the assistant's email first."));
    return std::nullopt;
}

Response AssistantCalendarModule::agenda(const Request& request)
{
    QUuid user;
    if (auto refused = refuse(request, user, true))
        return *refused;
    const auto range = window(request.query);
    if (!range)
        return Response::error(422, QStringLiteral("after and before are required."));
    // Events that overlap the window, from the day before it on, so one that began earlier is listed.
    std::vector<QJsonObject> all;
    // Three days back is enough to catch the Friday trip: for a window opening on Monday
    // 2025-01-13 the loop begins on Friday 2025-01-10, whose trip still covers that Monday.
    for (QDate date = range->first.toTimeZone(newYork).date().addDays(-3);
         date <= range->second.toTimeZone(newYork).date(); date = date.addDays(1)) {
        for (QJsonObject& event : eventsOn(date)) {
            // Both ends are half-open: an event that ends exactly when the window opens is left
            // out, as is one that starts when it closes. Events with an invalid start are listed
            // whatever the window, so that the reader gets to see them.
            const auto [start, end] = span(event);
            if (!start.isValid() || (start < range->second && end > range->first))
                all.push_back(std::move(event));
        }
    }
    const QString token = request.query.queryItemValue(QStringLiteral("page_token"), QUrl::FullyDecoded);
    int offset = 0;
    // With endlessPages the token is ignored, so every request gets the first events again under a
    // new token. A repeated token stands for the second page each time it comes back.
    if (endlessPages) {
        offset = 0;
    } else if (repeatedToken && token == *repeatedToken) {
        offset = pageSize;
    } else if (!token.isEmpty()) {
        bool ok = false;
        // "p5" gives offset 5. An offset past the end is accepted and yields an empty page without
        // a next token.
        offset = token.mid(1).toInt(&ok);
        if (!token.startsWith(u'p') || !ok || offset < 0)
            return Response::error(400, QStringLiteral("Unknown page token."));
    }
    QJsonArray slice;
    for (int i = offset; i < int(all.size()) && i < offset + pageSize; ++i)
        slice.append(all[std::size_t(i)]);
    const QString through = badDates ? QStringLiteral("next month")
                            : recurringThrough
                                ? *recurringThrough
                                : formatInternetDateTime(QDate::currentDate().addDays(56).startOfDay(QTimeZone::utc()));
    QJsonObject page{{"events", slice}, {"recurring_through", through}};
    if (endlessPages)
        page.insert(u"next_page_token", QStringLiteral("e%1").arg(++endless_));
    else if (offset + pageSize < int(all.size()))
        page.insert(u"next_page_token", repeatedToken ? *repeatedToken : QStringLiteral("p%1").arg(offset + pageSize));
    return Response::json(page);
}

Response AssistantCalendarModule::event(const Request& request)
{
    QUuid user;
    if (auto refused = refuse(request, user, true))
        return *refused;
    const QString id = request.params.value(QStringLiteral("id"));
    // The date only picks the day to rebuild; the whole id must then match. "trip-20250113" names
    // a Monday, which has no trip, so it ends in 404.
    const QDate date = QDate::fromString(id.section(u'-', -1), QStringLiteral("yyyyMMdd"));
    if (date.isValid())
        for (const QJsonObject& found : eventsOn(date))
            if (found.value(u"event_id") == id)
                return Response::json(found);
    return Response::error(404, QStringLiteral("No such event."));
}

} // namespace tessary::standin
