/*
 * Serves a made-up but repeatable set of scheduled tasks for each account, with paging through
 * their past runs. Every schedule is computed from its index, which decides its name, kind, status
 * and time zone, and runs are worked out from its expression on request, not stored. Handlers
 * first call refuse, which applies scripted failures and finds the user, and then account, which
 * stores the schedules on first use. Pausing and resuming edit the stored schedule, while deleting
 * only marks its id.
 */
#include "StandInBackend/modules/ScheduledModule.h"

#include "StandInBackend/modules/AccountModule.h"
#include "TessaryCore/base/KnownTimeZone.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTimeZone>

#include <array>

namespace tessary::standin {

namespace {

const QString root = QStringLiteral("/api/v1/scheduled");

struct Idea {
    const char* name;
    const char* instructions;
};

constexpr std::array<Idea, 12> ideas{{
    {"Morning briefing", "Summarise my calendar and anything I need to prepare for."},
    {"Weekly review", "List what moved this week and what is still open."},
    {"Water the plants", "Remind me to water the plants on the balcony."},
    {"Research updates", "Research home batteries and send me a concise update."},
    {"Pay the rent", "Remind me to pay the rent."},
    {"Team standup notes", "Collect yesterday's notes for the standup."},
    {"Call Mum", ""},
    {"Gym", "Nudge me to pack the gym bag."},
    {"Market summary", "Send the closing prices of the index funds I follow."},
    {"Book the dentist", "Remind me to book a cleaning."},
    {"Read later digest", "Pick three saved articles for the weekend."},
    {"Trash day", "Remind me the bins go out tonight."},
}};

constexpr std::array<const char*, 7> expressions{"0 9 * * 1-5",  "30 7 * * *", "15 18 * * 5", "0 12 * * 1,3,5",
                                                 "45 6 * * 0,6", "0 8 1 * *",  "*/15 * * * *"};
// The empty entry stands for a schedule without a zone of its own; made sends null for it, as for
// index 4 or 10.
constexpr std::array<const char*, 6> zones{"America/New_York", "Europe/Berlin", "Asia/Tokyo", "America/Los_Angeles", "",
                                           "Australia/Sydney"};
constexpr std::array<const char*, 7> runStatuses{"completed", "completed", "queued",    "failed",
                                                 "skipped",   "cancelled", "delivering"};

QString scheduleID(int index)
{
    // One id holds a slash: it reaches the backend as a single escaped segment.
    return index == 7 ? QStringLiteral("weekly/review") : QStringLiteral("sch-%1").arg(index, 2, 10, QChar(u'0'));
}

bool isOneOff(int index)
{
    return index % 4 == 0;
}

// The order of the tests decides where they overlap: an index of 45 divides by both 9 and 5 and
// counts as completed, not paused.
QString statusOf(int index)
{
    if (index % 9 == 0)
        return QStringLiteral("completed");
    if (index == 31)
        return QStringLiteral("archived");
    if (index % 5 == 0)
        return QStringLiteral("paused");
    return QStringLiteral("active");
}

// Builds one schedule from its index, which starts at 1. Only the run time of a one-off depends on
// `now`; the rest is the same on each call.
QJsonObject made(int index, const QDateTime& now)
{
    // With twelve ideas, index 12 is the last of round 0 and index 13 begins round 1 as "Morning
    // briefing 2".
    const Idea& idea = ideas[std::size_t(index - 1) % ideas.size()];
    // Each name once: the ideas come round again with a number.
    const int round = (index - 1) / int(ideas.size());
    const QString name = QString::fromUtf8(idea.name) + (round > 0 ? QStringLiteral(" %1").arg(round + 1) : QString());
    QJsonObject s{{"id", scheduleID(index)},
                  {"name", name},
                  {"instructions", QString::fromUtf8(idea.instructions)},
                  {"current_chat", index <= 24},
                  {"status", statusOf(index)}};
    if (isOneOff(index)) {
        s.insert(u"type", QStringLiteral("once"));
        // A completed one-off came; the others are still to come, on the hour.
        const QDateTime hour(now.date(), QTime(now.time().hour(), 0), QTimeZone::utc());
        // Index 8 at 14:35 runs at 15:00 two days ahead. Index 36 is completed, so its time lies
        // 36 days before that hour and it has a run to show.
        const qint64 days = statusOf(index) == u"completed" ? -index : index / 4;
        s.insert(u"run_at", hour.addSecs(3600).addDays(days).toSecsSinceEpoch());
    } else {
        s.insert(u"type", QStringLiteral("cron"));
        // The shift by 5 sets which index gets which expression: index 1 has the one for every 15
        // minutes and index 2 the weekday one.
        s.insert(u"expression", QString::fromLatin1(expressions[std::size_t(index + 5) % expressions.size()]));
    }
    // Index 29 names a zone that doesn't exist, so that clients meet one they can't look up.
    const char* zone = index == 29 ? "Mars/Olympus" : zones[std::size_t(index) % zones.size()];
    if (*zone)
        s.insert(u"timezone", QString::fromLatin1(zone));
    else if (index % 2 == 0)
        s.insert(u"timezone", QJsonValue::Null);
    return s;
}

// Whether one field of a five-field expression names the value: "*", "*/step", "a-b", a number, or a
// list of those.
bool names(QStringView field, int value)
{
    for (const QStringView part : field.split(u',')) {
        if (part == u"*")
            return true;
        if (part.startsWith(u"*/")) {
            const int step = part.mid(2).toInt();
            if (step > 0 && value % step == 0)
                return true;
        } else if (const qsizetype dash = part.indexOf(u'-'); dash > 0) {
            if (value >= part.left(dash).toInt() && value <= part.mid(dash + 1).toInt())
                return true;
        } else if (part.toInt() == value) {
            return true;
        }
    }
    return false;
}

// The times an expression names before `before`, newest first, at most `count`, in the zone.
std::vector<QDateTime> runTimes(const QString& expression, const QTimeZone& zone, const QDateTime& before, int count)
{
    std::vector<QDateTime> out;
    const QStringList f = expression.split(u' ', Qt::SkipEmptyParts);
    // Without all five fields there is nothing to match, so the schedule has no runs.
    if (f.size() != 5)
        return out;
    // Days are walked in the schedule's own zone, where the date may differ from the one in UTC.
    const QDate last = before.toTimeZone(zone).date();
    // Far enough back for a monthly schedule's runs, and no further.
    for (QDate day = last; int(out.size()) < count && day.daysTo(last) < 40 * 366; day = day.addDays(-1)) {
        // Day, month and weekday must all match. Qt numbers Monday 1 to Sunday 7, and the
        // remainder turns Sunday into the 0 that the expressions use.
        if (!names(f[2], day.day()) || !names(f[3], day.month()) || !names(f[4], day.dayOfWeek() % 7))
            continue;
        // Hours and minutes run downwards to keep the newest first, and each loop stops once
        // `count` is reached.
        for (int hour = 23; hour >= 0 && int(out.size()) < count; --hour) {
            if (!names(f[1], hour))
                continue;
            for (int minute = 59; minute >= 0 && int(out.size()) < count; --minute) {
                const QDateTime at(day, QTime(hour, minute), zone);
                // The comparison with `before` matters on the first day, part of which may still
                // lie ahead.
                if (names(f[0], minute) && at.isValid() && at < before)
                    out.push_back(at);
            }
        }
    }
    return out;
}

// `n` counts back from the newest run, which is 0, so ids and statuses agree between pages while
// the clock stands still. The added 0.25 makes the time a fraction of a second: 1,000,000 ms
// becomes 1000.25.
QJsonObject run(const QString& schedule, int n, const QDateTime& at)
{
    return QJsonObject{{"id", schedule + QStringLiteral("-run-%1").arg(n)},
                       {"scheduled_at", double(at.toMSecsSinceEpoch()) / 1000.0 + 0.25},
                       {"status", QString::fromLatin1(runStatuses[std::size_t(n) % runStatuses.size()])}};
}

} // namespace

// The most runs a schedule may show; the runs that its expression yields can be fewer. A one-off
// has one run when completed and none before. Ids outside the generated set, such as those tests
// add, get 240.
int ScheduledModule::runCount(const QString& id)
{
    for (int i = 1; i <= scheduleCount; ++i)
        if (scheduleID(i) == id) {
            if (isOneOff(i))
                return statusOf(i) == u"completed" ? 1 : 0;
            return i % 7 == 2 ? 60 : 240;
        }
    return 240;
}

// A test that sets `now` fixes the run times and the split between past and future; otherwise the
// system clock decides.
QDateTime ScheduledModule::currentTime() const
{
    return now.value_or(QDateTime::currentDateTimeUtc());
}

void ScheduledModule::install(StandInServer& server)
{
    server_ = &server;
    held.route(server, "GET", root, [this](const Request& r) { return list(r); });
    held.route(server, "GET", root + QStringLiteral("/{id}"), [this](const Request& r) { return one(r); });
    held.route(server, "GET", root + QStringLiteral("/{id}/invocations"), [this](const Request& r) { return runs(r); });
    held.route(server, "POST", root + QStringLiteral("/{id}/pause"),
               [this](const Request& r) { return change(r, "pause"); });
    held.route(server, "POST", root + QStringLiteral("/{id}/resume"),
               [this](const Request& r) { return change(r, "resume"); });
    held.route(server, "DELETE", root + QStringLiteral("/{id}"), [this](const Request& r) { return remove(r); });
}

// Makes the account's schedules on first use and stores them. The run times of its one-offs are
// fixed at that moment and don't move when the clock does.
ScheduledModule::Account& ScheduledModule::account(const QUuid& user)
{
    auto it = accounts_.find(user);
    if (it == accounts_.end()) {
        Account fresh;
        for (int i = 1; i <= scheduleCount; ++i)
            fresh.schedules.push_back(made(i, currentTime()));
        it = accounts_.insert(user, std::move(fresh));
    }
    return *it;
}

// Leaves out deleted schedules. For an account not yet stored it builds a fresh set without
// keeping it, as the method is const, so two such calls at different times may give different run
// times.
std::vector<QJsonObject> ScheduledModule::schedules(const QUuid& user) const
{
    if (const auto it = accounts_.constFind(user); it != accounts_.cend()) {
        std::vector<QJsonObject> out;
        for (const QJsonObject& s : it->schedules)
            if (!it->deleted.contains(s.value(u"id").toString()))
                out.push_back(s);
        return out;
    }
    std::vector<QJsonObject> out;
    for (int i = 1; i <= scheduleCount; ++i)
        out.push_back(made(i, currentTime()));
    return out;
}

std::optional<QJsonObject> ScheduledModule::schedule(const QUuid& user, const QString& id) const
{
    for (const QJsonObject& s : schedules(user))
        if (s.value(u"id").toString() == id)
            return s;
    return std::nullopt;
}

// The schedule is stored as given. If its id is already taken, lookups find the earlier one, and
// an id that was deleted stays hidden even when added again.
void ScheduledModule::addSchedule(const QUuid& user, const QJsonObject& schedule)
{
    account(user).schedules.push_back(schedule);
}

// Returns the answer that ends the request, or nothing after setting `user`. Scripted failures are
// matched by HTTP method, oldest first: with a GET failure queued before a POST one, a POST takes
// its own and leaves the other waiting. They come before the session check, so they apply to
// unknown sessions as well.
std::optional<Response> ScheduledModule::refuse(const Request& request, QUuid& user)
{
    for (auto it = failures_.begin(); it != failures_.end(); ++it) {
        if (it->first != request.method)
            continue;
        const int status = it->second;
        failures_.erase(it);
        if (status == 401) {
            Response r = Response::error(401, QStringLiteral("Not authenticated"));
            r.headers.append(qMakePair(QByteArray("X-Tessary-Session-Invalid"), QByteArray("true")));
            return r;
        }
        return Response::error(status, QStringLiteral("Scheduled tasks are unavailable."));
    }
    // A session alone isn't enough: its account must also still be found in the account module.
    const auto who = server_->authenticate(request);
    if (!who || !server_->accounts().account(*who))
        return Response::unauthenticated(request);
    user = *who;
    return std::nullopt;
}

Response ScheduledModule::list(const Request& request)
{
    QUuid user;
    if (auto refused = refuse(request, user))
        return *refused;
    const QString scope = request.query.queryItemValue(QStringLiteral("scope"));
    if (scope != u"all" && scope != u"current")
        return Response::error(422, QStringLiteral("scope must be all or current."));
    // Stores the schedules before they are read. Without this, schedules would build them anew
    // from the clock for an account seen for the first time.
    account(user);
    QJsonArray items;
    for (const QJsonObject& s : schedules(user))
        if (scope == u"all" || s.value(u"current_chat").toBool())
            items.append(s);
    return Response::json(QJsonObject{{"items", items}});
}

Response ScheduledModule::one(const Request& request)
{
    QUuid user;
    if (auto refused = refuse(request, user))
        return *refused;
    account(user);
    const auto found = schedule(user, request.params.value(QStringLiteral("id")));
    if (!found)
        return Response::error(404, QStringLiteral("Schedule not found"));
    return Response::json(*found);
}

// Pages through past runs, newest first. The cursor is "c" and an offset, so "c40" starts at run
// 40, and an empty `after` asks for the first page. Leaving the parameter out is refused with 422,
// which is different from sending it empty.
Response ScheduledModule::runs(const Request& request)
{
    QUuid user;
    if (auto refused = refuse(request, user))
        return *refused;
    account(user);
    const QString id = request.params.value(QStringLiteral("id"));
    if (!schedule(user, id))
        return Response::error(404, QStringLiteral("Schedule not found"));
    if (!request.query.hasQueryItem(QStringLiteral("after")))
        return Response::error(422, QStringLiteral("after is required."));
    const QString after = request.query.queryItemValue(QStringLiteral("after"), QUrl::FullyDecoded);
    int offset = 0;
    if (!after.isEmpty()) {
        bool ok = false;
        offset = after.mid(1).toInt(&ok);
        if (!after.startsWith(u'c') || !ok || offset < 0)
            return Response::error(400, QStringLiteral("Unknown cursor."));
    }
    // The optional holds a value here, because the same lookup succeeded above.
    const QJsonObject owner = *schedule(user, id);
    const QTimeZone zone = knownTimeZoneOr(owner.value(u"timezone").toString(), QTimeZone::utc());
    std::vector<QDateTime> times;
    if (owner.value(u"type").toString() == u"once") {
        // A one-off has at most one run, and none while its time is still ahead.
        const QDateTime at = QDateTime::fromSecsSinceEpoch(owner.value(u"run_at").toInteger(), QTimeZone::utc());
        if (at < currentTime())
            times.push_back(at);
    } else {
        // Only the runs up to this page are worked out. With 20 a page and offset 20 that means
        // 41: forty to reach the page's end and one to show that more follow, unless runCount
        // allows fewer.
        times = runTimes(owner.value(u"expression").toString(), zone, currentTime(),
                         std::min(runCount(id), offset + runsPerPage + 1)); // one more tells a next page
    }
    const int total = std::min(runCount(id), int(times.size()));
    QJsonArray items;
    // An offset past the last run gives an empty page and, unless repeatCursor applies, a null
    // cursor.
    for (int n = offset; n < total && n < offset + runsPerPage; ++n)
        items.append(run(id, n, times[std::size_t(n)]));
    QJsonObject page{{"items", items}};
    // Lets a test hand back the very cursor the client sent, to see how it copes with paging that
    // makes no headway. The first page has no cursor to repeat and goes on as usual.
    if (repeatCursor && !after.isEmpty())
        page.insert(u"next_cursor", after);
    else if (offset + runsPerPage < total)
        page.insert(u"next_cursor", QStringLiteral("c%1").arg(offset + runsPerPage));
    else
        page.insert(u"next_cursor", QJsonValue::Null);
    return Response::json(page);
}

// Pauses or resumes a schedule in place. The body must be a JSON object, though nothing in it is
// read.
Response ScheduledModule::change(const Request& request, const QString& action)
{
    QUuid user;
    if (auto refused = refuse(request, user))
        return *refused;
    const auto body = request.jsonObject();
    if (!body)
        return Response::error(400, QStringLiteral("Expected a JSON object."));
    Account& own = account(user);
    const QString id = request.params.value(QStringLiteral("id"));
    // Taken by reference, so that the new status lands in the stored schedule and later reads show
    // it.
    for (QJsonObject& s : own.schedules) {
        if (s.value(u"id").toString() != id || own.deleted.contains(id))
            continue;
        const QString status = s.value(u"status").toString();
        if (!s.value(u"current_chat").toBool())
            return Response::error(409, QStringLiteral("An earlier schedule can't change."));
        // Only an active schedule can be paused and only a paused one resumed, so repeating a
        // change, or changing a completed or archived schedule, gives 409.
        if ((action == u"pause" && status != u"active") || (action == u"resume" && status != u"paused"))
            return Response::error(409, QStringLiteral("The schedule is %1.").arg(status));
        s.insert(u"status", action == u"pause" ? QStringLiteral("paused") : QStringLiteral("active"));
        // Works once: the exchange resets the flag as it reads it. The status has already changed
        // by then, so a client that repeats a pause after this 500 is told that the schedule is
        // paused. Requests refused earlier leave the flag set.
        if (std::exchange(nextChangeFailsAfterApplying, false))
            return Response::error(500, QStringLiteral("Internal error"));
        return Response::json(s);
    }
    return Response::error(404, QStringLiteral("Schedule not found"));
}

Response ScheduledModule::remove(const Request& request)
{
    QUuid user;
    if (auto refused = refuse(request, user))
        return *refused;
    Account& own = account(user);
    const QString id = request.params.value(QStringLiteral("id"));
    if (!schedule(user, id))
        return Response::error(404, QStringLiteral("Schedule not found"));
    // The schedule stays in the list and is hidden by its id, so a second delete gets 404. As with
    // a change, the scripted 500 comes after the delete has taken effect.
    own.deleted.insert(id);
    if (std::exchange(nextChangeFailsAfterApplying, false))
        return Response::error(500, QStringLiteral("Internal error"));
    return Response::empty(204);
}

} // namespace tessary::standin
