/*
 * Serves made-up meeting notes over three GET routes: the list, one meeting, and its transcript in
 * pages. No meeting is stored: each is computed from its index, so the same index gives the same
 * content for as long as the module lives. A request passes the provider gate, has its id turned
 * back into an index, and gets JSON built on the spot. Modulo tests scatter odd cases over the
 * list, and the public script fields alter the answers.
 */
#include "StandInBackend/modules/GranolaModule.h"

#include "StandInBackend/modules/ProviderGate.h"
#include "TessaryCore/base/InternetDateTime.h"

#include <QJsonArray>
#include <QTimeZone>

namespace tessary::standin {

namespace {

const char* const meetingTopics[] = {"Design review",  "Weekly sync",      "Customer call",   "Roadmap planning",
                                     "Hiring debrief", "Launch readiness", "Budget check-in", "Retro"};
const char* const meetingPeople[] = {
    "Ada Lovelace <ada@example.com>", "Grace Hopper",
    "Alan Turing, Katherine Johnson", "Edsger Dijkstra <edsger@example.com> (Note creator)",
    "<noreply@example.com>",          "Barbara Liskov"};
const char* const meetingSpeakers[] = {"Ada", "Grace", "Alan", "Katherine"};
const char* const transcriptLines[] = {
    "Let's start with where we are on the launch.",   "The numbers from last week look better than we expected.",
    "I can take the follow-up with the design team.", "We should decide before Friday, or we lose the slot.",
    "Does anyone object to moving the review?",       "I'll write it up and share the notes afterwards."};

// Builds each id in turn and compares it, so the odd id of meeting 3 needs no parsing. Both
// callers turn -1 into a 404.
int meetingIndexOf(const QString& id)
{
    for (int i = 0; i < GranolaModule::meetingCount; ++i)
        if (GranolaModule::meetingID(i) == id)
            return i;
    return -1;
}

} // namespace

GranolaModule::GranolaModule()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Cut to the full hour and kept, so dates do not move between requests. Started at 14:37 UTC,
    // the anchor is 14:00, meeting 0 is at 13:30 and meeting 1 nine hours earlier, at 04:30.
    anchor_ = QDateTime(now.date(), QTime(now.time().hour(), 0), QTimeZone::utc());
}

QString GranolaModule::meetingID(int index)
{
    // One id holds a slash and a space: it must still travel as one path segment.
    if (index == 3)
        return QStringLiteral("mtg/standup 3");
    return QStringLiteral("mtg_%1").arg(index, 4, 10, QChar(u'0'));
}

QJsonObject GranolaModule::meeting(int index) const
{
    QJsonArray attendees;
    // One to four entries, wrapping round the table: index 5 gives entries 5 and 0. An entry is
    // not always one person, since one of them holds two names.
    for (int a = 0; a < 1 + index % 4; ++a)
        attendees.append(QLatin1StringView(meetingPeople[(index + a) % 6]).toString());
    // Every ninth hour back from the start of the run; a few dates the reader cannot read.
    const QDateTime at = anchor_.addSecs(-qint64(index) * 9 * 3600 - 1800);
    QJsonObject m{
        {"id", meetingID(index)},
        {"title", index % 47 == 11
                      ? QString()
                      : QStringLiteral("%1 %2").arg(QLatin1StringView(meetingTopics[index % 8])).arg(index + 1)},
        {"date", index % 31 == 17 ? QStringLiteral("sometime soon") : formatInternetDateTime(at)},
        {"attendees", attendees}};
    if (index % 31 == 17 && index % 2 == 0)
        m.insert("date_label", QStringLiteral("Rescheduled"));
    return m;
}

QJsonObject GranolaModule::detail(int index) const
{
    QJsonObject d = meeting(index);
    d.insert("enhanced_notes", QStringLiteral("# Summary\nWe went through the plan for %1.\n- [x] Agree on scope\n"
                                              "- [ ] Share the **draft** with the team\n- Owner: Ada\n"
                                              "> Ship it when it is ready.\n| Item | Owner |\n| Budget | Grace |")
                                   .arg(d.value("title").toString()));
    // Remainder 1 says private notes are unsupported, remainder 2 leaves out both keys, and the
    // others carry the text, so a reader meets all three forms.
    if (index % 5 == 1)
        d.insert("private_notes_supported", false);
    else if (index % 5 != 2)
        d.insert("private_notes", QStringLiteral("Remember to follow up on the hiring question."));
    if (index % 5 == 3)
        d.remove("enhanced_notes");
    return d;
}

QString GranolaModule::transcript(int index)
{
    QString text;
    // Index 100 gives 24,576 + 15,036 = 39,612 characters. Whole lines are added until that is
    // reached, so the text may run over by part of a line.
    const int length = 24 * 1024 + (index * 1543) % (136 * 1024);
    for (int n = 0; text.size() < length; ++n)
        text += QStringLiteral("%1: %2\n")
                    .arg(QLatin1StringView(meetingSpeakers[(n + index) % 4]),
                         QLatin1StringView(transcriptLines[(n * 5 + index) % 6]));
    return text;
}

void GranolaModule::install(StandInServer& server)
{
    server_ = &server;
    server.route("GET", QStringLiteral("/api/v1/granola/meetings"), [this](const Request& r) { return meetings(r); });
    server.route("GET", QStringLiteral("/api/v1/granola/meetings/{id}"), [this](const Request& r) { return one(r); });
    server.route("GET", QStringLiteral("/api/v1/granola/meetings/{id}/transcript"),
                 [this](const Request& r) { return transcriptPageOf(r); });
}

Response GranolaModule::meetings(const Request& request)
{
    const auto gate = ProviderGate::check(*server_, request, QStringLiteral("granola"));
    if (gate.refusal)
        return *gate.refusal;
    QJsonArray list;
    for (int i = 0; i < meetingCount; ++i)
        list.append(meeting(i));
    return Response::json(QJsonObject{
        {"meetings", list}, {"coverage", QStringLiteral("Showing your %1 most recent meetings.").arg(meetingCount)}});
}

Response GranolaModule::one(const Request& request)
{
    const auto gate = ProviderGate::check(*server_, request, QStringLiteral("granola"));
    if (gate.refusal)
        return *gate.refusal;
    const int index = meetingIndexOf(request.params.value(QStringLiteral("id")));
    if (index < 0)
        return Response::error(404, QStringLiteral("Meeting not found"));
    QJsonObject d = detail(index);
    // The exchange empties the script as it is read, so one answer carries the other id. An
    // unknown meeting has returned above and leaves it set.
    if (nextMeetingAnswersAs)
        d.insert("id", *std::exchange(nextMeetingAnswersAs, std::nullopt));
    return Response::json(d);
}

Response GranolaModule::transcriptPageOf(const Request& request)
{
    const auto gate = ProviderGate::check(*server_, request, QStringLiteral("granola"));
    if (gate.refusal)
        return *gate.refusal;
    const int index = meetingIndexOf(request.params.value(QStringLiteral("id")));
    if (index < 0)
        return Response::error(404, QStringLiteral("Transcript not found"));
    bool ok = false;
    const qint64 offset = request.query.queryItemValue(QStringLiteral("offset")).toLongLong(&ok);
    // A missing offset fails the parse too, so even the first page must ask for offset 0.
    if (!ok || offset < 0)
        return Response::error(422, QStringLiteral("offset must be a whole number"));
    if (endlessTranscript) {
        // At offset 0 the line is 20 characters and repeats 333 times, so the next offset is
        // 6,660. The page is never empty, so the offset keeps growing.
        const QString page = QStringLiteral("Still talking at %1.\n").arg(offset).repeated(transcriptPage / 24);
        return Response::json(
            QJsonObject{{"transcript", page}, {"truncated", true}, {"next_offset", offset + page.size()}});
    }
    const QString whole = transcript(index);
    const QString page = whole.mid(offset, transcriptPage);
    // Strictly less, so a page that stops exactly at the end is not followed by an empty one.
    const bool truncated = offset + transcriptPage < whole.size();
    QJsonObject answer{{"transcript", page}, {"truncated", truncated}};
    if (truncated)
        answer.insert("next_offset", transcriptOffsetStalls ? offset : offset + transcriptPage);
    return Response::json(answer);
}

} // namespace tessary::standin
