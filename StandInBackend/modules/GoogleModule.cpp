/*
 * Answers mail, calendar and task requests with made-up data, in the shapes a Google and an
 * Outlook relay would use. Mail and events are not stored: helpers compute them from a thread
 * number or a date, so the same id or window gives the same content on each request. Tasks are the
 * exception, kept per user and altered by the PATCH handler. The handlers first pass through
 * refuse, which also names the user, then check ids and offset tokens, and the listings cut their
 * results with page. Outlook events are the Google ones reshaped. install must run before the
 * handlers, since it sets the server pointer that refuse uses.
 */
#include "StandInBackend/modules/GoogleModule.h"

#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ConnectionsModule.h"
#include "TessaryCore/base/InternetDateTime.h"

#include <QJsonArray>
#include <QTimeZone>

#include <array>

namespace tessary::standin {

namespace {

const QString google = QStringLiteral("/api/v1/connections/google/");
const QString outlook = QStringLiteral("/api/v1/connections/outlook/");

// ---- Gmail: thread k holds k % 4 + 1 messages; thread 0 is the newest ----

constexpr std::array subjects{"Invoice %1 for March", "Team lunch on Friday", "Your flight itinerary",
                              "Weekly report %1", "Welcome to the project"};
// The empty name is a sender known by address alone; gmailMessage tests the first character of the
// name to tell the two cases apart.
constexpr std::array senders{std::pair{"Ana Lima", "ana@example.com"}, std::pair{"Ben Okafor", "ben@example.com"},
                             std::pair{"", "billing@vendor.example"}, std::pair{"Chloe Martin", "chloe@example.org"}};

// Other code relies on this size: gmailID bounds message numbers by it, and search shows message
// threadSize(k) - 1 as the thread's latest. The sizes run 1, 2, 3, 4 and start again, so thread 5
// holds 2 messages.
int threadSize(int k)
{
    return k % 4 + 1;
}

QString subjectOf(int k)
{
    // Only some subjects have a place for a number, and calling arg on one without it would make
    // Qt print a warning. Thread 3 gives "Weekly report 1003" and thread 5 "Invoice 1005 for
    // March".
    const QString subject = QString::fromLatin1(subjects[std::size_t(k) % subjects.size()]);
    return subject.contains(QLatin1StringView("%1")) ? subject.arg(1000 + k) : subject;
}

// The unread threads are exactly those with a single message, because threadSize is 1 whenever k %
// 4 is 0.
bool unread(int k)
{
    return k % 4 == 0;
}

// Decides both how bodyOf writes a thread's messages and which body_format gmailMessage reports,
// so the two agree.
bool html(int k)
{
    return k % 3 == 0;
}

// Builds the whole body afresh on each call. The result depends on k and j alone, which lets a
// client fetch it in parts by offset and join them without gaps.
QString bodyOf(int k, int j)
{
    QString paragraph = html(k) ? QStringLiteral("<p>Message %1 of the conversation about <b>%2</b>.</p>")
                                : QStringLiteral("Message %1 of the conversation about %2.\n");
    // Each arg fills the lowest marker left, so the message number must come first and the subject
    // second.
    paragraph = paragraph.arg(j + 1).arg(subjectOf(k));
    QString body = html(k) ? QStringLiteral("<html><head><script>alert(1)</script></head><body>") : QString();
    // Every tenth conversation is long enough to arrive in parts.
    const int repeats = k % 10 == 0 ? 400 : 3;
    // In thread 10 a paragraph is 60 characters long, so its body comes to 24,000 characters;
    // thread 11 repeats its paragraph three times.
    for (int i = 0; i < repeats; ++i)
        body += paragraph;
    // The remote picture and the closing tags stand at the very end, so a reader of a long body
    // meets them only once it has fetched the last part.
    if (html(k))
        body += QStringLiteral("<img src=\"http://tracker.example/pixel.png\"></body></html>");
    return body;
}

QString dateOf(int k, int j)
{
    // Some dates do not parse, as some mailers write them.
    if (k % 50 == 7)
        return QStringLiteral("sometime last week");
    // Each thread starts three hours before the one numbered below it, and its messages follow ten
    // minutes apart. The longest thread spans 30 minutes, so threads never overlap in time. Thread
    // 9, message 1 is 27 hours back and 10 minutes on: 13 March 2025, 06:10 UTC.
    const QDateTime at =
        QDateTime(QDate(2025, 3, 14), QTime(9, 0), QTimeZone::utc()).addSecs(qint64(-k) * 3 * 3600 + j * 600);
    // The C locale keeps day and month names English on every system, as mail dates require. The
    // offset can be fixed text because the time is already in UTC.
    return QLocale::c().toString(at, QStringLiteral("ddd, d MMM yyyy HH:mm:ss")) + QStringLiteral(" +0000");
}

// Builds one message for search, thread and message. With no bodyOffset the body is left out
// altogether, while an offset of 0 means the body from its beginning. The chunk must be above
// zero, or next_offset would never move forward.
QJsonObject gmailMessage(int k, int j, std::optional<qint64> bodyOffset, int chunk,
                         const std::optional<QString>& firstBody = std::nullopt)
{
    // The sum k + j changes the sender from message to message within a thread. Search uses the
    // same sum to find the address it matches against, so both must change together.
    const auto& [name, email] = senders[std::size_t(k + j) % senders.size()];
    QJsonArray labels{QStringLiteral("INBOX")};
    if (unread(k) && j == threadSize(k) - 1)
        labels.prepend(QStringLiteral("UNREAD"));
    // An empty name would otherwise give " <address>", so the address then stands alone.
    const QString from = *name ? QStringLiteral("%1 <%2>").arg(QLatin1StringView(name), QLatin1StringView(email))
                               : QString::fromLatin1(email);
    QJsonObject message{
        {"id", QStringLiteral("m%1-%2").arg(k).arg(j)},
        {"thread_id", QStringLiteral("t%1").arg(k)},
        {"subject", subjectOf(k)},
        {"from", from},
        {"to", "you@example.com"},
        {"date", dateOf(k, j)},
        {"identities", QJsonObject{{"from", QJsonArray{QJsonObject{{"name", name}, {"email", email}}}},
                                   {"to", QJsonArray{QJsonObject{{"name", ""}, {"email", "you@example.com"}}}}}},
        {"provider_result",
         QJsonObject{{"labelIds", labels}, {"snippet", QStringLiteral("Message %1 of the conversation").arg(j + 1)}}},
    };
    // The same k % 5 rule is written out again in search for "has:attachment". As there are five
    // subjects, these are also exactly the threads with the invoice subject.
    if (k % 5 == 0)
        message.insert(u"attachments", QJsonArray{QJsonObject{{"filename", "invoice.pdf"},
                                                              {"type", "application/pdf"},
                                                              {"body", QJsonObject{{"size", 12000}}}}});
    if (bodyOffset) {
        // A given body replaces the one in thread 0, which holds one message, so only "m0-0" is
        // affected. It is reported as HTML whatever it contains.
        const bool given = k == 0 && firstBody;
        const QString body = given ? *firstBody : bodyOf(k, j);
        // A negative offset reads from the start, and one past the end gives an empty body with no
        // next_offset, so a client that overshoots still stops.
        const qint64 from = std::clamp<qint64>(*bodyOffset, 0, body.size());
        message.insert(u"body", body.mid(from, chunk));
        message.insert(u"body_format", given || html(k) ? QStringLiteral("html") : QStringLiteral("text"));
        // With a chunk of 10,000, a body of 24,000 characters comes at offsets 0, 10,000 and
        // 20,000; the third part reaches the end and carries no next_offset.
        if (from + chunk < body.size())
            message.insert(u"next_offset", from + chunk);
    }
    return message;
}

// "t12" or "m12-3" read back; none for anything else.
std::optional<std::pair<int, int>> gmailID(const QString& id, bool thread, int threads)
{
    const QStringList parts = id.mid(1).split(u'-');
    // The empty test must come before id[0]. The number of parts tells the two kinds apart: a
    // thread id has no hyphen and a message id has exactly one.
    if (id.isEmpty() || id[0] != (thread ? u't' : u'm') || parts.size() != (thread ? 1 : 2))
        return std::nullopt;
    bool ok = false;
    const int k = parts[0].toInt(&ok);
    if (!ok || k < 0 || k >= threads)
        return std::nullopt;
    int j = 0;
    // A thread id leaves j at 0. For a message, j must lie inside its own thread: "m11-3" gives 11
    // and 3, but "m12-1" gives none because thread 12 holds a single message.
    if (!thread) {
        j = parts[1].toInt(&ok);
        if (!ok || j < 0 || j >= threadSize(k))
            return std::nullopt;
    }
    return std::pair{k, j};
}

// An offset token ("o25"); 0 for none, -1 for a token that is not one.
int offsetToken(const QUrlQuery& query, const QString& key, QChar prefix)
{
    // Each listing passes its own prefix, so a token from one listing is refused by another
    // instead of being read as a position there.
    const QString token = query.queryItemValue(key, QUrl::FullyDecoded);
    if (token.isEmpty())
        return 0;
    bool ok = false;
    const int offset = token.mid(1).toInt(&ok);
    // A prefix with no number after it fails in toInt and gives -1, as do a wrong letter and a
    // negative number. Callers must test for a value below zero before they use the offset.
    return token[0] == prefix && ok && offset >= 0 ? offset : -1;
}

// ---- Calendars: events made up for any window, in New York's time ----

const QTimeZone newYork(QByteArrayLiteral("America/New_York"));

// The day must stay free of hyphens, because googleEvent takes whatever follows the last hyphen of
// an id as the date.
QString dayID(QDate date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

// Writes the local time with the offset in force on that day: 14 March 2025 at 9:30 becomes
// "2025-03-14T09:30:00-04:00", while a January day ends in "-05:00".
QString offsetText(const QDateTime& local)
{
    return local.toOffsetFromUtc(local.offsetFromUtc()).toString(Qt::ISODate);
}

// The Google events of one day in New York.
std::vector<QJsonObject> googleEvents(QDate date)
{
    // The weekday alone decides which events a date has, and weekends start none. Looking up an
    // event by id depends on this, since the day is made again from its date.
    std::vector<QJsonObject> out;
    const int weekday = date.dayOfWeek();
    if (weekday <= 5) {
        const QDateTime start(date, QTime(9, 30), newYork);
        out.push_back(
            {{"id", "standup-" + dayID(date)},
             {"title", "Standup"},
             {"start", offsetText(start)},
             {"end", offsetText(start.addSecs(15 * 60))},
             {"status", "confirmed"},
             {"conferenceUrl", "https://meet.example.com/abc-defg-hij"},
             {"recurrence", QJsonArray{"RRULE:FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR"}},
             {"attendees", QJsonArray{QJsonObject{{"email", "you@example.com"}, {"responseStatus", "accepted"}},
                                      QJsonObject{{"email", "ana@example.com"}, {"responseStatus", "needsAction"}}}}});
    }
    // Events that last whole days carry bare dates, and the end is the first day no longer
    // covered, so this one ends on Tuesday.
    if (weekday == 1)
        out.push_back({{"id", "planning-" + dayID(date)},
                       {"title", "Planning week"},
                       {"start", date.toString(Qt::ISODate)},
                       {"end", date.addDays(1).toString(Qt::ISODate)}});
    // Covers Friday to Sunday: a trip starting on 14 March 2025 has the end date 17 March.
    if (weekday == 5)
        out.push_back({{"id", "trip-" + dayID(date)},
                       {"title", "Trip to Lisbon"},
                       {"start", date.toString(Qt::ISODate)},
                       {"end", date.addDays(3).toString(Qt::ISODate)},
                       {"location", "Lisbon"}});
    // Cancelled events are listed like others; only the status tells a client to treat them
    // differently.
    if (weekday == 3)
        out.push_back({{"id", "cancelled-" + dayID(date)},
                       {"title", "Cancelled sync"},
                       {"status", "cancelled"},
                       {"start", offsetText(QDateTime(date, QTime(14, 0), newYork))},
                       {"end", offsetText(QDateTime(date, QTime(14, 30), newYork))}});
    // Unlike the events above, this one is fixed in UTC, so its New York time shifts with daylight
    // saving: noon in summer and 11:00 in winter.
    if (weekday == 4)
        out.push_back({{"id", "review-" + dayID(date)},
                       {"title", "Design review"},
                       {"start", formatInternetDateTime(QDateTime(date, QTime(16, 0), QTimeZone::utc()))},
                       {"end", formatInternetDateTime(QDateTime(date, QTime(17, 0), QTimeZone::utc()))},
                       {"description", "<b>Agenda</b><script>alert(1)</script>"},
                       {"conferenceUrl", "http://meet.insecure.example/review"}});
    return out;
}

// The day events of `kind` start on, for the window test.
QDateTime startInstant(const QJsonObject& event)
{
    const QString start = event.value(u"start").toString();
    // Ten characters mean a bare date such as "2025-03-14". It is placed at noon in New York, so a
    // whole-day event falls in a window only if that noon does.
    if (start.size() == 10)
        return QDateTime(QDate::fromString(start, Qt::ISODate), QTime(12, 0), newYork);
    return parseInternetDateTime(start).value_or(QDateTime());
}

std::vector<QJsonObject> googleEventsBetween(const QDateTime& start, const QDateTime& end, const QString& query)
{
    std::vector<QJsonObject> out;
    // The walk goes by New York dates and begins a day early; the exact test below drops what lies
    // outside. A window from 14 March 00:00 UTC starts at 20:00 on 13 March in New York, so the
    // walk begins on 12 March.
    for (QDate date = start.toTimeZone(newYork).date().addDays(-1); date <= end.toTimeZone(newYork).date();
         date = date.addDays(1)) {
        for (QJsonObject& event : googleEvents(date)) {
            const QDateTime at = startInstant(event);
            // Only the start counts, so an event already running when the window opens is left
            // out. The end is exclusive, so two adjoining windows never both list an event. An
            // empty query is contained in every title and filters nothing.
            if (at >= start && at < end && event.value(u"title").toString().contains(query, Qt::CaseInsensitive))
                out.push_back(std::move(event));
        }
    }
    return out;
}

// Reshapes a Google event from googleEvents. The id gets a prefix of five characters, which
// outlookEvent removes again to find the event, so the two must match.
QJsonObject outlookEventOf(const QJsonObject& google)
{
    // Gives every time as UTC with seven decimals, three from the clock and four fixed zeros.
    // "2025-03-14T09:30:00-04:00" becomes "2025-03-14T13:30:00.0000000". A bare date turns into
    // midnight of that date without any shift of zone, and text that does not parse is passed on
    // as it is.
    const auto time = [](const QString& text) {
        if (text.size() == 10)
            return QJsonObject{{"dateTime", text + QStringLiteral("T00:00:00.0000000")}, {"timeZone", "UTC"}};
        const auto at = parseInternetDateTime(text);
        return QJsonObject{
            {"dateTime", at ? at->toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz0000")) : text},
            {"timeZone", "UTC"}};
    };
    const QString start = google.value(u"start").toString();
    // The whole-day flag comes from the length of the start text, as in startInstant. An event
    // with a recurrence rule is reported as an occurrence, since each day's event has an id of its
    // own.
    QJsonObject event{
        {"id", QStringLiteral("AAMk-") + google.value(u"id").toString()},
        {"subject", google.value(u"title")},
        {"bodyPreview", "Notes for the meeting"},
        {"body",
         QJsonObject{{"contentType", "html"}, {"content", "<p>Notes for the <b>meeting</b></p><script>x()</script>"}}},
        {"start", time(start)},
        {"end", time(google.value(u"end").toString())},
        {"isAllDay", start.size() == 10},
        {"isCancelled", google.value(u"status").toString() == u"cancelled"},
        {"showAs", "busy"},
        {"type", google.contains(u"recurrence") ? "occurrence" : "singleInstance"},
        {"organizer", QJsonObject{{"emailAddress", QJsonObject{{"name", "Ana Lima"}, {"address", "ana@example.com"}}}}},
        {"attendees", QJsonArray{QJsonObject{{"emailAddress", QJsonObject{{"address", "you@example.com"}}},
                                             {"type", "required"},
                                             {"status", QJsonObject{{"response", "accepted"}}}}}}};
    if (google.contains(u"location"))
        event.insert(u"location", QJsonObject{{"displayName", google.value(u"location")}});
    return event;
}

// An event by its Google id ("standup-20240311"), made again from its day.
std::optional<QJsonObject> googleEvent(const QString& id)
{
    // The date alone is not enough, as the full id must also be among that day's events:
    // "planning-20250314" is not found, because 14 March 2025 is a Friday and planning falls on
    // Mondays.
    const QDate date = QDate::fromString(id.section(u'-', -1), QStringLiteral("yyyyMMdd"));
    if (!date.isValid())
        return std::nullopt;
    for (const QJsonObject& found : googleEvents(date))
        if (found.value(u"id") == id)
            return found;
    return std::nullopt;
}

// One page of `items` from `offset`, with the token of the next.
QJsonObject page(const std::vector<QJsonObject>& items, int offset, int size, const char* key, const char* tokenKey,
                 QChar prefix)
{
    // An offset past the end gives an empty list and no token, not an error.
    QJsonArray slice;
    for (int i = offset; i < int(items.size()) && i < offset + size; ++i)
        slice.append(items[std::size_t(i)]);
    QJsonObject out{{QLatin1StringView(key), slice}};
    // Seven items in pages of three give the tokens for offsets 3 and 6, then none. A last page
    // that is exactly full also has no token, so a client never has to fetch an empty page.
    if (offset + size < int(items.size()))
        out.insert(QLatin1StringView(tokenKey), QString(prefix) + QString::number(offset + size));
    return out;
}

std::optional<std::pair<QDateTime, QDateTime>> window(const QUrlQuery& query)
{
    const auto start = parseInternetDateTime(query.queryItemValue(QStringLiteral("start"), QUrl::FullyDecoded));
    const auto end = parseInternetDateTime(query.queryItemValue(QStringLiteral("end"), QUrl::FullyDecoded));
    // Both times must be present before they are compared. The difference is counted in dates: 1
    // March to 2 May is 62 days and passes, while 3 May is refused. The limit also bounds how many
    // days of events one request makes.
    if (!start || !end || *end <= *start || start->daysTo(*end) > 62)
        return std::nullopt;
    return std::pair{*start, *end};
}

} // namespace

// The routes capture this module and the server pointer is kept, so both objects must live as long
// as requests can arrive.
void GoogleModule::install(StandInServer& server)
{
    server_ = &server;
    // Turns a member function into a callable that the server can hold, so that each route below
    // needs only its path and its method.
    const auto bind = [this](Response (GoogleModule::*handler)(const Request&)) {
        return [this, handler](const Request& r) { return (this->*handler)(r); };
    };
    server.route("GET", google + QStringLiteral("tasks/lists"), bind(&GoogleModule::taskLists));
    server.route("GET", google + QStringLiteral("tasks/lists/{list}/tasks"), bind(&GoogleModule::listTasks));
    server.route("GET", google + QStringLiteral("tasks/lists/{list}/tasks/{task}"), bind(&GoogleModule::oneTask));
    server.route("PATCH", google + QStringLiteral("tasks/lists/{list}/tasks/{task}"), bind(&GoogleModule::changeTask));
    server.route("GET", google + QStringLiteral("gmail/messages"), bind(&GoogleModule::search));
    server.route("GET", google + QStringLiteral("gmail/threads/{id}"), bind(&GoogleModule::thread));
    server.route("GET", google + QStringLiteral("gmail/messages/{id}"), bind(&GoogleModule::message));
    server.route("GET", google + QStringLiteral("calendar/calendars"), bind(&GoogleModule::calendars));
    server.route("GET", google + QStringLiteral("calendar/events"), bind(&GoogleModule::events));
    server.route("GET", google + QStringLiteral("calendar/event"), bind(&GoogleModule::event));
    server.route("GET", outlook + QStringLiteral("agenda"), bind(&GoogleModule::outlookAgenda));
    server.route("GET", outlook + QStringLiteral("event"), bind(&GoogleModule::outlookEvent));
}

// An empty result means the request may go on, and only then should the caller rely on user. The
// sign-in is checked before the connection, because the connection is looked up by the account.
std::optional<Response> GoogleModule::refuse(const Request& request, const QString& provider, QUuid& user)
{
    const auto who = server_->signedInAccount(request);
    if (!who)
        return Response::unauthenticated(request);
    user = *who;
    const QJsonObject connection = server_->module<ConnectionsModule>().connection(user, provider);
    // Any status but "connected", a missing one included, gives 409.
    if (connection.value(u"status").toString() != u"connected")
        return Response::error(409, QStringLiteral("Connect %1 first.").arg(provider));
    return std::nullopt;
}

// Fills in the starting lists the first time a user is seen; later calls return the same stored
// lists, changes included. The reference points into tasks_, so use it at once and do not hold it
// across a call for another user, which may insert there.
GoogleModule::Tasks& GoogleModule::tasks(const QUuid& user)
{
    auto found = tasks_.find(user);
    if (found != tasks_.end())
        return *found;
    Tasks made;
    // The second id contains a slash, the character that also separates the parts of the paths
    // that carry list ids.
    made.lists = {QJsonObject{{"id", "list-home"}, {"title", "My Tasks"}},
                  QJsonObject{{"id", "groceries/2025"}, {"title", "Groceries"}}};
    // Four tasks are one more than a page of listTasks, so this list takes two requests. The third
    // task is a child of the first through parent, and the fourth has no title, so clients must
    // cope with both.
    made.items["list-home"] = {
        QJsonObject{{"id", "t1"},
                    {"title", "Call the dentist"},
                    {"status", "needsAction"},
                    {"due", "2025-03-20T00:00:00.000Z"},
                    {"notes", "Ask about the <b>appointment</b>"},
                    {"updated", "2025-03-10T08:00:00.000Z"}},
        QJsonObject{{"id", "t2"},
                    {"title", "Pay the invoice"},
                    {"status", "completed"},
                    {"completed", "2025-03-09T17:30:00.000Z"},
                    {"updated", "2025-03-09T17:30:00.000Z"}},
        QJsonObject{{"id", "t3"}, {"title", "Find the insurance card"}, {"status", "needsAction"}, {"parent", "t1"}},
        QJsonObject{{"id", "t4"}, {"status", "needsAction"}},
    };
    made.items["groceries/2025"] = {
        QJsonObject{{"id", "g1"}, {"title", "Milk"}, {"status", "needsAction"}},
        QJsonObject{
            {"id", "g2"}, {"title", "Bread"}, {"status", "completed"}, {"completed", "2025-03-11T10:00:00.000Z"}}};
    return *tasks_.insert(user, std::move(made));
}

QJsonObject GoogleModule::task(const QUuid& user, const QString& listID, const QString& taskID)
{
    for (const QJsonObject& item : tasks(user).items[listID])
        if (item.value(u"id") == taskID)
            return item;
    // An empty object stands for "not found", which oneTask turns into 404. A found task is
    // returned as a copy, so changing it does not touch the stored one.
    return {};
}

Response GoogleModule::taskLists(const Request& request)
{
    QUuid user;
    if (auto refused = refuse(request, QStringLiteral("google"), user))
        return *refused;
    // Any page token in the request is ignored: the two lists fit well within one page of 100, so
    // no token is ever handed out.
    return Response::json(page(tasks(user).lists, 0, 100, "items", "nextPageToken", u'l'));
}

Response GoogleModule::listTasks(const Request& request)
{
    QUuid user;
    if (auto refused = refuse(request, QStringLiteral("google"), user))
        return *refused;
    Tasks& all = tasks(user);
    const auto found = all.items.find(request.params.value(QStringLiteral("list")));
    if (found == all.items.end())
        return Response::error(404, QStringLiteral("No such task list."));
    // The list is checked before the token, so an unknown list gives 404 even when the token is
    // bad too.
    const int offset = offsetToken(request.query, QStringLiteral("page_token"), u'p');
    if (offset < 0)
        return Response::error(400, QStringLiteral("Unknown page token."));
    return Response::json(page(found->second, offset, 3, "items", "nextPageToken", u'p'));
}

Response GoogleModule::oneTask(const Request& request)
{
    QUuid user;
    if (auto refused = refuse(request, QStringLiteral("google"), user))
        return *refused;
    const QJsonObject found =
        task(user, request.params.value(QStringLiteral("list")), request.params.value(QStringLiteral("task")));
    return found.isEmpty() ? Response::error(404, QStringLiteral("No such task.")) : Response::json(found);
}

Response GoogleModule::changeTask(const Request& request)
{
    QUuid user;
    if (auto refused = refuse(request, QStringLiteral("google"), user))
        return *refused;
    const auto body = request.jsonObject();
    const QString status = body ? body->value(u"status").toString() : QString();
    // The size test refuses extra fields, so {"status": "completed", "title": "x"} gives 422. A
    // status that is missing or not a string reads as empty text and is refused as well.
    if (!body || body->size() != 1 || (status != u"completed" && status != u"needsAction"))
        return Response::error(
            422, QStringLiteral("The body must be exactly {\"status\": \"completed\" or \"needsAction\"}."));
    // The loop must take each item by reference, so that the edits below land in the stored task
    // and later reads show them.
    for (QJsonObject& item : tasks(user).items[request.params.value(QStringLiteral("list"))]) {
        if (item.value(u"id") != request.params.value(QStringLiteral("task")))
            continue;
        // When patchAnswersStatus is set, it is stored as well as answered, so later reads agree
        // with this answer and not with what the client sent.
        const QString stored = patchAnswersStatus.value_or(status);
        const QString now = formatInternetDateTime(QDateTime::currentDateTimeUtc(), FractionalSeconds::milliseconds);
        item.insert(u"status", stored);
        item.insert(u"updated", now);
        // Reopening a task removes its completion time, so a task changed here never has the
        // status needsAction and a completed stamp together. Completing a task again moves the
        // stamp to now.
        if (stored == u"completed")
            item.insert(u"completed", now);
        else
            item.remove(u"completed");
        return Response::json(item);
    }
    return Response::error(404, QStringLiteral("No such task."));
}

Response GoogleModule::search(const Request& request)
{
    QUuid user;
    if (auto refused = refuse(request, QStringLiteral("google"), user))
        return *refused;
    // The parameter must be present but may be empty, which matches every thread.
    if (!request.query.hasQueryItem(QStringLiteral("query")))
        return Response::error(422, QStringLiteral("query is required."));
    const int offset = offsetToken(request.query, QStringLiteral("page_token"), u'o');
    if (offset < 0)
        return Response::error(400, QStringLiteral("Unknown page token."));
    bool unreadOnly = false;
    bool attachmentsOnly = false;
    QStringList words;
    for (const QString& word :
         request.query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded).split(u' ', Qt::SkipEmptyParts)) {
        // Just these three filters are understood, in any letter case. Something like "from:ana"
        // counts as a plain word and must appear literally in the searched text.
        if (word.compare(QLatin1StringView("is:unread"), Qt::CaseInsensitive) == 0)
            unreadOnly = true;
        else if (word.compare(QLatin1StringView("has:attachment"), Qt::CaseInsensitive) == 0)
            attachmentsOnly = true;
        else if (word.compare(QLatin1StringView("in:inbox"), Qt::CaseInsensitive) != 0) // every thread is in the inbox
            words << word;
    }
    std::vector<QJsonObject> matches;
    for (int k = 0; k < threadCount; ++k) {
        // Both filters together leave the threads divisible by 20: 0, 20, 40 and so on.
        if ((unreadOnly && !unread(k)) || (attachmentsOnly && k % 5 != 0))
            continue;
        // A thread is shown by its last message. The words are matched against the subject and
        // that message's address, not against the sender's name or the body.
        const int last = threadSize(k) - 1;
        const QString text =
            subjectOf(k) + u' ' + QString::fromLatin1(senders[std::size_t(k + last) % senders.size()].second);
        // Every word must occur, in any order and letter case. With no words left the test holds
        // for each thread.
        if (std::all_of(words.cbegin(), words.cend(),
                        [&](const QString& w) { return text.contains(w, Qt::CaseInsensitive); }))
            matches.push_back(gmailMessage(k, last, std::nullopt, bodyChunk));
    }
    // The matches are computed again for each page, so an offset makes sense only with the query
    // that produced it.
    QJsonObject out = page(matches, offset, searchPageSize, "messages", "next_page_token", u'o');
    out.insert(u"partial", partialSearch);
    // The token is replaced only where there is one, so the last page still ends the listing.
    if (repeatedSearchToken && out.contains(u"next_page_token"))
        out.insert(u"next_page_token", *repeatedSearchToken);
    return Response::json(out);
}

Response GoogleModule::thread(const Request& request)
{
    QUuid user;
    if (auto refused = refuse(request, QStringLiteral("google"), user))
        return *refused;
    const auto id = gmailID(request.params.value(QStringLiteral("id")), true, threadCount);
    if (!id)
        return Response::error(404, QStringLiteral("No such conversation."));
    // This offset counts messages, whereas in message the same parameter counts characters of a
    // body. A missing or unreadable value reads as 0.
    const int offset = request.query.queryItemValue(QStringLiteral("offset")).toInt();
    const int total = threadSize(id->first);
    QJsonArray messages;
    // The 0 asks for each body from its beginning. The rest of a long one must be fetched through
    // message, with the next_offset found inside that message.
    for (int j = std::max(0, offset); j < total && j < offset + threadPageSize; ++j)
        messages.append(gmailMessage(id->first, j, 0, bodyChunk, firstConversationBody));
    QJsonObject out{{"messages", messages}, {"total_messages", total}};
    // With pages of three, a thread of four messages gives messages 0 to 2 and next_offset 3, then
    // message 3 alone without one.
    if (offset + threadPageSize < total)
        out.insert(u"next_offset", offset + threadPageSize);
    return Response::json(out);
}

Response GoogleModule::message(const Request& request)
{
    QUuid user;
    if (auto refused = refuse(request, QStringLiteral("google"), user))
        return *refused;
    const auto id = gmailID(request.params.value(QStringLiteral("id")), false, threadCount);
    if (!id)
        return Response::error(404, QStringLiteral("No such message."));
    // A missing offset reads as 0, so the answer always has a body field.
    return Response::json(gmailMessage(id->first, id->second,
                                       request.query.queryItemValue(QStringLiteral("offset")).toLongLong(), bodyChunk,
                                       firstConversationBody));
}

Response GoogleModule::calendars(const Request& request)
{
    QUuid user;
    if (auto refused = refuse(request, QStringLiteral("google"), user))
        return *refused;
    // The counter is raised before use and kept between requests, so the tokens run c1, c2, c3 and
    // never repeat. This setting wins if repeatedCalendarToken is set too.
    if (endlessCalendarPages)
        return Response::json(
            QJsonObject{{"calendars", QJsonArray{}}, {"nextPageToken", QStringLiteral("c%1").arg(++endlessPage_)}});
    // These empty pages are the same whatever token the client sends, so only a client that
    // notices the repeated token will stop.
    if (repeatedCalendarToken)
        return Response::json(QJsonObject{{"calendars", QJsonArray{}}, {"nextPageToken", *repeatedCalendarToken}});
    // Covers the cases a client has to handle: ids with characters that need encoding in a query,
    // a time zone given for one calendar only, and four different access roles.
    const std::vector<QJsonObject> all{
        {{"id", "you@example.com"},
         {"name", "You"},
         {"primary", true},
         {"accessRole", "owner"},
         {"timeZone", "America/New_York"}},
        {{"id", "team/calendar#1@group.calendar.google.com"},
         {"name", "Team"},
         {"primary", false},
         {"accessRole", "writer"}},
        {{"id", "holidays"}, {"name", "Holidays"}, {"primary", false}, {"accessRole", "reader"}},
        {{"id", "busy"}, {"name", "Free/busy"}, {"primary", false}, {"accessRole", "freeBusyReader"}},
    };
    const int offset = offsetToken(request.query, QStringLiteral("page_token"), u'c');
    if (offset < 0)
        return Response::error(400, QStringLiteral("Unknown page token."));
    return Response::json(page(all, offset, calendarPageSize, "calendars", "nextPageToken", u'c'));
}

Response GoogleModule::events(const Request& request)
{
    QUuid user;
    if (auto refused = refuse(request, QStringLiteral("google"), user))
        return *refused;
    const auto range = window(request.query);
    // The calendar id must be given, but its value is not used: every calendar shows the same
    // events. The query may be empty.
    if (!range || !request.query.hasQueryItem(QStringLiteral("calendar_id"))
        || !request.query.hasQueryItem(QStringLiteral("query")))
        return Response::error(422, QStringLiteral("calendar_id, start, end and query are required."));
    const int offset = offsetToken(request.query, QStringLiteral("page_token"), u'e');
    if (offset < 0)
        return Response::error(400, QStringLiteral("Unknown page token."));
    // The full list is made again for each page, so a token fits only the window and query it came
    // from.
    const auto all = googleEventsBetween(range->first, range->second,
                                         request.query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded));
    return Response::json(page(all, offset, calendarPageSize, "events", "nextPageToken", u'e'));
}

Response GoogleModule::event(const Request& request)
{
    QUuid user;
    if (auto refused = refuse(request, QStringLiteral("google"), user))
        return *refused;
    // The id alone finds the event, with no calendar or window needed. The answer wraps it in an
    // "event" field, whereas outlookEvent returns the event bare.
    const auto found = googleEvent(request.query.queryItemValue(QStringLiteral("event_id"), QUrl::FullyDecoded));
    return found ? Response::json(QJsonObject{{"event", *found}})
                 : Response::error(404, QStringLiteral("No such event."));
}

Response GoogleModule::outlookAgenda(const Request& request)
{
    QUuid user;
    if (auto refused = refuse(request, QStringLiteral("outlook"), user))
        return *refused;
    const auto range = window(request.query);
    if (!range)
        return Response::error(422, QStringLiteral("start and end are required."));
    const int offset = offsetToken(request.query, QStringLiteral("cursor"), u'x');
    if (offset < 0)
        return Response::error(400, QStringLiteral("Unknown cursor."));
    std::vector<QJsonObject> all;
    // The empty query keeps every event in the window, cancelled ones too, which outlookEventOf
    // marks with isCancelled.
    for (const QJsonObject& event : googleEventsBetween(range->first, range->second, QString()))
        all.push_back(outlookEventOf(event));
    return Response::json(page(all, offset, outlookPageSize, "value", "cursor", u'x'));
}

Response GoogleModule::outlookEvent(const Request& request)
{
    QUuid user;
    if (auto refused = refuse(request, QStringLiteral("outlook"), user))
        return *refused;
    const QString id = request.query.queryItemValue(QStringLiteral("id"), QUrl::FullyDecoded);
    // The prefix is five characters long, hence mid(5). A plain Google id without it is answered
    // with 404.
    const auto found = id.startsWith(QLatin1StringView("AAMk-")) ? googleEvent(id.mid(5)) : std::nullopt;
    return found ? Response::json(outlookEventOf(*found)) : Response::error(404, QStringLiteral("No such event."));
}

} // namespace tessary::standin
