/*
 * Serves issues and projects computed from their index on each request; the only data kept is the
 * state an account has given an issue, in states_. Each handler passes ProviderGate first and uses
 * the user it yields to find those changes. change() writes states_, and both the listing and the
 * detail read it back through stateOf(), so a changed issue also moves between status filters. The
 * remainders used throughout decide which issues have which fields, so altering one shifts what
 * filters and pages return.
 */
#include "StandInBackend/modules/LinearModule.h"

#include "StandInBackend/AccountRoom.h"
#include "StandInBackend/modules/ProviderGate.h"

#include <QJsonArray>

namespace tessary::standin {

namespace {

// The suffix joined to the lower-case team key forms the state's id, as in "eng-review"; the type
// is what the status filter of list() compares.
struct StateSeed {
    const char* suffix;
    const char* name;
    const char* type;
};
// The custom "triage" type is none of Linear's five categories.
const StateSeed stateSeeds[] = {{"backlog", "Backlog", "backlog"},      {"todo", "Todo", "unstarted"},
                                {"progress", "In Progress", "started"}, {"review", "In Review", "started"},
                                {"done", "Done", "completed"},          {"canceled", "Canceled", "canceled"},
                                {"triage", "Triage", "triage"}};
// Indexed by teamOf(), in step with teamNames; that function yields only 0 and 1.
const char* const teamKeys[] = {"ENG", "DES"};
const char* const teamNames[] = {"Engineering", "Design"};
const char* const linearTitles[] = {"Sync fails on slow networks",
                                    "Polish onboarding copy",
                                    "Crash when opening settings",
                                    "Add export to CSV",
                                    "Dark mode contrast",
                                    "Retry uploads",
                                    "Speed up search",
                                    "Document the API"};
const char* const owners[] = {"Ada Lovelace", "Grace  Hopper", "linus", "Katherine Johnson"};

int stateIndexOfID(const QString& id, int team)
{
    // The 7 is the length of stateSeeds and recurs in stateOf() and issue(); a state added to the
    // table needs all three changed.
    for (int i = 0; i < 7; ++i)
        if (id
            == QStringLiteral("%1-%2").arg(QLatin1StringView(teamKeys[team]).toString().toLower(),
                                           QLatin1StringView(stateSeeds[i].suffix)))
            return i;
    return -1;
}

// The id must be formatted exactly as in stateIndexOfID(), because issue() looks up ids that
// stateOf() takes from here.
QJsonObject stateJSON(int team, int i)
{
    return QJsonObject{{"id", QStringLiteral("%1-%2").arg(QLatin1StringView(teamKeys[team]).toString().toLower(),
                                                          QLatin1StringView(stateSeeds[i].suffix))},
                       {"name", QLatin1StringView(stateSeeds[i].name).toString()},
                       {"type", QLatin1StringView(stateSeeds[i].type).toString()}};
}

QJsonObject projectJSON(int index)
{
    static const char* const statusNames[][2] = {
        {"Planned", "planned"}, {"In Progress", "started"}, {"Completed", "completed"}};
    // Index 7 gives "Project Design 8" with the status In Progress, the workspace's own subdomain
    // in the URL, and neither description nor target date.
    QJsonObject p{{"id", LinearModule::projectID(index)},
                  {"name", QStringLiteral("Project %1 %2").arg(QLatin1StringView(teamNames[index % 2])).arg(index + 1)},
                  {"url", index % 10 == 7 ? QStringLiteral("https://tessary.linear.app/project/p%1").arg(index)
                                          : QStringLiteral("https://linear.app/tessary-demo/project/p%1").arg(index)},
                  {"status", QJsonObject{{"name", statusNames[index % 3][0]}, {"type", statusNames[index % 3][1]}}}};
    // Indexes 3, 7 and 11 have no description key at all, while 1 and 10 have one of three spaces.
    if (index % 4 != 3)
        p.insert("description",
                 index % 9 == 1 ? QStringLiteral("   ") : QStringLiteral("Goals and milestones of this project."));
    // Even indexes only; the remainder keeps the month within 1 to 12, padded to two digits. Index
    // 4 gives 2027-05-15.
    if (index % 2 == 0)
        p.insert("targetDate", QStringLiteral("2027-%1-15").arg(1 + index % 12, 2, 10, QChar(u'0')));
    return p;
}

int teamOf(int index)
{
    return index % 2;
}

QString linearCursor(int offset)
{
    // The number counts the matches already passed under the request's filters, not an issue
    // index, so a cursor only makes sense with the same filters.
    return QStringLiteral("issues~%1").arg(offset);
}

} // namespace

QString LinearModule::issueID(int index)
{
    // Padded to six digits, so 12 becomes "lin_000012"; indexOfIssue() accepts no other spelling.
    return QStringLiteral("lin_%1").arg(index, 6, 10, QChar(u'0'));
}

QString LinearModule::projectID(int index)
{
    return QStringLiteral("proj_%1").arg(index, 4, 10, QChar(u'0'));
}

QString LinearModule::stateOf(const QUuid& user, int index) const
{
    const auto account = states_.constFind(user);
    if (account != states_.cend()) {
        const auto found = account->constFind(index);
        if (found != account->cend())
            return *found;
    }
    return stateJSON(teamOf(index), (index * 5) % 7).value("id").toString();
}

QJsonObject LinearModule::issue(const QUuid& user, int index, bool detail) const
{
    const int team = teamOf(index);
    // This can be -1, since a state put in through nextChangeAnswers is not checked against the
    // team; the issue is then shown in the first state, Backlog.
    const int stateIndex = stateIndexOfID(stateOf(user, index), team);
    // Each team numbers its own issues: indexes 0, 1, 2 and 3 become ENG-1, DES-1, ENG-2 and
    // DES-2.
    const QString identifier = QStringLiteral("%1-%2").arg(QLatin1StringView(teamKeys[team])).arg(index / 2 + 1);
    QString url = QStringLiteral("https://linear.app/tessary-demo/issue/") + identifier;
    // Indexes 3, 20 and 37 get the subdomain form of the address, and 8, 25 and 42 plain http.
    if (index % 17 == 3)
        url = QStringLiteral("https://tessary.linear.app/issue/") + identifier;
    else if (index % 17 == 8)
        url = QStringLiteral("http://linear.app/tessary-demo/issue/") + identifier;
    QJsonObject teamJSON{{"id", QStringLiteral("team-%1").arg(team)},
                         {"name", QLatin1StringView(teamNames[team]).toString()},
                         {"key", QLatin1StringView(teamKeys[team]).toString()}};
    // The states to choose from come with the detail only; these are the ids change() accepts for
    // the issue.
    if (detail) {
        QJsonArray states;
        for (int i = 0; i < 7; ++i)
            states.append(stateJSON(team, i));
        teamJSON.insert("states", QJsonObject{{"nodes", states}});
    }
    // The position is the priority number sent beside the label.
    static const char* const priorities[] = {"No priority", "Urgent", "High", "Medium", "Low"};
    QJsonArray labels;
    // Index 15 has both labels and index 1 none, in which case an empty nodes array is still sent.
    if (index % 3 == 0)
        labels.append(QJsonObject{{"id", "label-bug"}, {"name", "Bug"}});
    if (index % 5 == 0)
        labels.append(QJsonObject{{"id", "label-customer"}, {"name", "Customer"}});
    QJsonObject out{{"id", issueID(index)},
                    {"identifier", identifier},
                    {"title", QStringLiteral("%1 (%2)").arg(QLatin1StringView(linearTitles[index % 8])).arg(index + 1)},
                    {"url", url},
                    {"priority", index % 5},
                    {"priorityLabel", priorities[index % 5]},
                    {"updatedAt", "2026-12-10T09:30:00.000Z"},
                    {"state", stateJSON(team, stateIndex < 0 ? 0 : stateIndex)},
                    {"team", teamJSON},
                    {"labels", QJsonObject{{"nodes", labels}}}};
    if (index % 6 != 5)
        out.insert("description",
                   QStringLiteral("Steps to reproduce:\n1. Open the app\n2. Try it\n\nExpected: it works."));
    if (index % 4 != 3)
        out.insert("assignee", QJsonObject{{"name", QLatin1StringView(owners[index % 4]).toString()}});
    // Every third issue belongs to no project. list() repeats this rule and the remainder below in
    // its project filter, so they must change together.
    if (index % 3 != 2) {
        const int project = index % projectCount;
        out.insert("project", QJsonObject{{"id", projectID(project)}, {"name", projectJSON(project).value("name")}});
    }
    if (detail) {
        QJsonArray comments;
        // Zero to three comments. Index 7 has three, the third with a null user, and its
        // hasNextPage is true because 7 is a multiple of 7.
        for (int c = 0; c < index % 4; ++c)
            comments.append(
                QJsonObject{{"id", QStringLiteral("%1-c%2").arg(issueID(index)).arg(c)},
                            {"body", QStringLiteral("Comment %1: looked into this, <b>not</b> HTML.").arg(c + 1)},
                            {"createdAt", "2026-12-09T12:00:00.000Z"},
                            {"user", c == 2 ? QJsonValue() : QJsonValue(QJsonObject{{"name", "Grace Hopper"}})}});
        out.insert("comments",
                   QJsonObject{{"nodes", comments}, {"pageInfo", QJsonObject{{"hasNextPage", index % 7 == 0}}}});
    }
    return out;
}

void LinearModule::install(StandInServer& server)
{
    server_ = &server;
    server.route("GET", QStringLiteral("/api/v1/linear/issues"), [this](const Request& r) { return list(r); });
    server.route("GET", QStringLiteral("/api/v1/linear/issues/{id}"), [this](const Request& r) { return one(r); });
    server.route("PATCH", QStringLiteral("/api/v1/linear/issues/{id}"), [this](const Request& r) { return change(r); });
}

Response LinearModule::list(const Request& request)
{
    const auto gate = ProviderGate::check(*server_, request, QStringLiteral("linear"));
    if (gate.refusal)
        return *gate.refusal;
    const QString project = request.query.queryItemValue(QStringLiteral("project"), QUrl::FullyDecoded);
    const QString status = request.query.queryItemValue(QStringLiteral("status"), QUrl::FullyDecoded);
    const bool hasAfter = request.query.hasQueryItem(QStringLiteral("after"));
    const QString after = request.query.queryItemValue(QStringLiteral("after"), QUrl::FullyDecoded);
    int offset = 0;
    // Presence is tested apart from the value, so an empty "after" is a bad cursor and not a first
    // page. "issues~50" yields 50; a missing prefix, a non-number or a negative number gets 400.
    if (hasAfter) {
        bool ok = false;
        offset = after.startsWith(u"issues~") ? after.mid(7).toInt(&ok) : -1;
        if (!ok || offset < 0)
            return Response::error(400, QStringLiteral("Unknown cursor"));
    }
    QJsonArray nodes;
    int matched = 0;
    bool more = false;
    for (int i = 0; i < issueCount; ++i) {
        // Decided from the index alone, before the costlier issue object is built.
        if (!project.isEmpty() && (i % 3 == 2 || projectID(i % projectCount) != project))
            continue;
        // The status can be judged only on the built issue, as its state depends on the account's
        // changes.
        const QJsonObject candidate = issue(*gate.user, i, false);
        if (!status.isEmpty() && candidate.value("state").toObject().value("type").toString() != status)
            continue;
        // Counts matches, not indexes: with offset 50, the matches numbered 0 to 49 are passed
        // over and the next one opens the page.
        if (matched++ < offset)
            continue;
        // Reached only when another match exists beyond a full page, so a last page that is
        // exactly full reports no next page.
        if (nodes.size() == issuesPerPage) {
            more = true;
            break;
        }
        nodes.append(candidate);
    }
    QJsonObject pageInfo{{"hasNextPage", more}};
    // With repeatCursor a follow-up page hands back the cursor it was asked with; a first page
    // still gets a regular one. Otherwise an empty page carries no endCursor.
    if (repeatCursor && hasAfter)
        pageInfo.insert("endCursor", after);
    else if (!nodes.isEmpty())
        pageInfo.insert("endCursor", linearCursor(offset + int(nodes.size())));
    // The same projects accompany each page, whatever the cursor and filters.
    QJsonArray projects;
    for (int p = 0; p < projectsListed; ++p)
        projects.append(projectJSON(p));
    return Response::json(QJsonObject{
        {"issues", QJsonObject{{"nodes", nodes}, {"pageInfo", pageInfo}}},
        {"projects",
         QJsonObject{{"nodes", projects}, {"pageInfo", QJsonObject{{"hasNextPage", projectCount > projectsListed}}}}}});
}

namespace {
int indexOfIssue(const QString& id)
{
    if (!id.startsWith(u"lin_"))
        return -1;
    bool ok = false;
    const int index = id.mid(4).toInt(&ok);
    // Formatting the number again rejects other spellings: "lin_12" parses to 12, but issueID(12)
    // is "lin_000012", so the result is -1.
    return ok && index >= 0 && index < LinearModule::issueCount && LinearModule::issueID(index) == id ? index : -1;
}
} // namespace

Response LinearModule::one(const Request& request)
{
    const auto gate = ProviderGate::check(*server_, request, QStringLiteral("linear"));
    if (gate.refusal)
        return *gate.refusal;
    const int index = indexOfIssue(request.params.value(QStringLiteral("id")));
    if (index < 0)
        return Response::error(404, QStringLiteral("Issue not found"));
    return Response::json(QJsonObject{{"issue", issue(*gate.user, index, true)}});
}

Response LinearModule::change(const Request& request)
{
    const auto gate = ProviderGate::check(*server_, request, QStringLiteral("linear"));
    if (gate.refusal)
        return *gate.refusal;
    const int index = indexOfIssue(request.params.value(QStringLiteral("id")));
    if (index < 0)
        return Response::error(404, QStringLiteral("Issue not found"));
    if (auto refused = bodyTooLarge(request, smallBodyBytes))
        return *refused;
    const auto body = request.jsonObject();
    // A second key is refused even when state_id is valid.
    if (!body || body->size() != 1 || !body->value("state_id").isString())
        return Response::error(422, QStringLiteral("Send exactly state_id."));
    QString state = body->value("state_id").toString();
    if (stateIndexOfID(state, teamOf(index)) < 0)
        return Response::error(422, QStringLiteral("That state is not in the issue's team."));
    // Used for one change and cleared. The replacement is stored as well as answered, and it comes
    // after the team check, which therefore sees only the requested state.
    if (nextChangeAnswers) {
        state = *std::exchange(nextChangeAnswers, std::nullopt);
    }
    // Only the difference from an earlier change to the same issue is charged: a first change pays
    // the full cost, and one whose id costs less passes a negative amount.
    const auto held = [](const QString& s) { return AccountRoom::itemBytes + storedBytes(s); };
    const auto account = states_.constFind(*gate.user);
    const qsizetype before = account != states_.cend() && account->contains(index) ? held(account->value(index)) : 0;
    // Asked before states_ is touched, so a refusal leaves the issue as it was.
    if (auto refused = server_->room().hold(*gate.user, held(state) - before,
                                            QStringLiteral("There is no room for more changes.")))
        return *refused;
    states_[*gate.user].insert(index, state);
    // The change is already stored, so the client gets a 500 while a later GET shows the new
    // state. The flag clears itself, and the next change is answered normally.
    if (std::exchange(nextChangeFailsAfterApplying, false))
        return Response::error(500, QStringLiteral("Upstream timeout"));
    return Response::json(QJsonObject{{"issue", issue(*gate.user, index, true)}});
}

} // namespace tessary::standin
