/*
 * Serves generated GitHub pull requests, issues and repositories. Nothing is stored: pull(),
 * issue() and repository() compute an entry from its index by remainders, so the same index gives
 * the same entry in a list and in a single lookup. collection() builds the entries of one kind,
 * filters them by scope and state and cuts out a page, while item() finds one entry by repository
 * and number. Both ask ProviderGate first and return its refusal if there is one.
 */
#include "StandInBackend/modules/GitHubModule.h"

#include "StandInBackend/modules/ProviderGate.h"

#include <QJsonArray>

namespace tessary::standin {

namespace {

const char* const repos[] = {"tessary-app", "quibb-engine", "design-system", "docs", "infra", "mobile"};
const char* const authors[] = {"octocat", "hubot", "ada-l", "grace"};
const char* const pullTitles[] = {"Add retry to uploads", "Fix crash on launch", "Refactor settings store",
                                  "Bump dependencies", "Improve search speed"};
const char* const issueTitles[] = {"Login button does nothing", "Docs: typo in README", "Slow start on old laptops",
                                   "Feature: export to PDF"};

// Index 36 is the first to get the name without a slash, then 73, 110 and so on. item() compares
// with owner/repo, which contains a slash, so these entries appear in lists but can't be opened.
QString repositoryOf(int index)
{
    // A few entries name no usable repository; the readers leave them out.
    if (index % 37 == 36)
        return QStringLiteral("no-owner-here");
    return QStringLiteral("%1/%2").arg(QLatin1StringView(GitHubModule::owner), QLatin1StringView(repos[index % 6]));
}

// The review scope drops the indexes 1, 4, 7 and so on; another scope value keeps everything. For
// pull requests this leaves 100 of 150.
bool inScope(const QString& scope, int index)
{
    return scope != u"review" || index % 3 != 1;
}

bool inState(const QString& state, const QJsonObject& entry)
{
    if (state == u"all" || state.isEmpty())
        return true;
    // Repositories have no state, so the default given to toString() applies: archived ones count
    // as closed, the others as open. A state value that no entry carries matches nothing.
    const QString s = entry.value("state").toString(entry.value("archived").toBool() ? "closed" : "open");
    return s == state;
}

} // namespace

// Both places of %1 receive the number, and %2 receives the repository. The repository comes
// straight from the table, so the link names a usable one even where repositoryOf() doesn't.
QString GitHubModule::markdownBody(int index)
{
    return QStringLiteral(
               "## Summary\n\nThis change %1 keeps **uploads** going when the network drops, see `UploadQueue`.\n\n"
               "- [x] unit tests\n- [ ] docs\n\n"
               "<script>alert('raw html')</script><b>raw bold</b>\n\n"
               "[a script link](javascript:alert(1)) · [relative docs](docs/README.md) · "
               "[issue](https://github.com/%2/issues/1)\n\n"
               "![remote picture](https://images.example.com/pixel-%1.png)\n\n"
               "| area | result |\n|---|---|\n| speed | better |\n\n```\nretry(3)\n```\n")
        .arg(index + 1)
        .arg(QLatin1StringView(owner) + u'/' + QLatin1StringView(repos[index % 6]));
}

QJsonObject GitHubModule::pull(int index)
{
    // Every third pull request is closed. Merged needs closed and an even index, so it falls on 0,
    // 6, 12; a draft must be open, so index 1 is one but index 6 is not.
    const bool closed = index % 3 == 0;
    QJsonObject p{{"id", 100000 + index},
                  {"title", QStringLiteral("%1 (#%2)").arg(QLatin1StringView(pullTitles[index % 5])).arg(index + 1)},
                  {"number", index + 1},
                  {"repository", repositoryOf(index)},
                  {"author", authors[index % 4]},
                  {"state", closed ? "closed" : "open"},
                  {"draft", !closed && index % 5 == 1},
                  {"merged", closed && index % 2 == 0},
                  {"updated_at", "2026-12-12T08:00:00Z"},
                  {"labels", index % 2 ? QJsonArray{"enhancement"} : QJsonArray{"bug", "needs review"}},
                  {"assignees", index % 4 == 3 ? QJsonArray{} : QJsonArray{"octocat", "hubot"}},
                  {"additions", 10 + index},
                  {"deletions", index % 7},
                  {"changed_files", 1 + index % 9},
                  {"base", "main"},
                  {"head", QStringLiteral("feature/change-%1").arg(index + 1)},
                  {"body", index % 10 == 9 ? QString() : markdownBody(index)}};
    // Indexes 9, 19, 29 and so on carry an empty body and put their text under description
    // instead.
    if (index % 10 == 9)
        p.insert("description", "A pull request without a body.");
    return p;
}

// Numbers start at 1 here as in pull(), so a pull request and an issue can share number and
// repository; their ids lie in separate ranges.
QJsonObject GitHubModule::issue(int index)
{
    return QJsonObject{
        {"id", 200000 + index},
        {"title", QStringLiteral("%1 (#%2)").arg(QLatin1StringView(issueTitles[index % 4])).arg(index + 1)},
        {"number", index + 1},
        {"repository", repositoryOf(index)},
        {"author", authors[(index + 1) % 4]},
        {"state", index % 4 == 0 ? "closed" : "open"},
        {"updated_at", "2026-12-11T08:00:00Z"},
        {"labels", QJsonArray{index % 2 ? "question" : "bug"}},
        {"assignees", QJsonArray{"grace"}},
        {"body", markdownBody(index)}};
}

// The index at the end of full_name makes the name unique although only six base names exist, and
// item() relies on that to find the repository.
QJsonObject GitHubModule::repository(int index)
{
    QJsonObject r{
        {"id", 300000 + index},
        {"full_name",
         QStringLiteral("%1/%2-%3").arg(QLatin1StringView(owner), QLatin1StringView(repos[index % 6])).arg(index)},
        {"private", index % 3 == 0},
        {"archived", index % 11 == 10},
        {"default_branch", "main"},
        {"stargazers_count", index * 13}};
    // Some entries lack the description or language key altogether, so index 1 has no description
    // and index 2 no language.
    if (index % 4 != 1)
        r.insert("description", QStringLiteral("The %1 of Tessary.").arg(QLatin1StringView(repos[index % 6])));
    if (index % 5 != 2)
        r.insert("language", index % 2 ? "C++" : "TypeScript");
    return r;
}

void GitHubModule::install(StandInServer& server)
{
    server_ = &server;
    server.route("GET", QStringLiteral("/api/v1/github/collection"),
                 [this](const Request& r) { return collection(r); });
    // Both item routes share one handler, which tells them apart by whether the kind parameter is
    // empty.
    server.route("GET", QStringLiteral("/api/v1/github/repos/{owner}/{repo}"),
                 [this](const Request& r) { return item(r); });
    server.route("GET", QStringLiteral("/api/v1/github/repos/{owner}/{repo}/{kind}/{number}"),
                 [this](const Request& r) { return item(r); });
}

Response GitHubModule::collection(const Request& request)
{
    const auto gate = ProviderGate::check(*server_, request, QStringLiteral("github"));
    if (gate.refusal)
        return *gate.refusal;
    // Each parameter must be present, but an empty state is allowed and means all.
    for (const char* name : {"kind", "scope", "state", "page"})
        if (!request.query.hasQueryItem(QLatin1StringView(name)))
            return Response::error(422, QStringLiteral("%1 is required").arg(QLatin1StringView(name)));
    const QString kind = request.query.queryItemValue(QStringLiteral("kind"));
    const QString scope = request.query.queryItemValue(QStringLiteral("scope"));
    const QString state = request.query.queryItemValue(QStringLiteral("state"));
    bool ok = false;
    const int page = request.query.queryItemValue(QStringLiteral("page")).toInt(&ok);
    if (!ok || page < 1)
        return Response::error(422, QStringLiteral("page must be 1 or more"));
    int count = 0;
    // Points to the static maker of the chosen kind, so the loop below serves all three kinds.
    QJsonObject (*make)(int) = nullptr;
    if (kind == u"pulls") {
        count = pullCount;
        make = &GitHubModule::pull;
    } else if (kind == u"issues") {
        count = issueCount;
        make = &GitHubModule::issue;
    } else if (kind == u"repositories") {
        count = repositoryCount;
        make = &GitHubModule::repository;
    } else {
        return Response::error(422, QStringLiteral("Unknown kind"));
    }
    QJsonArray items;
    int matched = 0;
    const int first = (page - 1) * perPage;
    // Runs over all entries even when the page is full, because total and has_more need the full
    // number of matches.
    for (int i = 0; i < count; ++i) {
        const QJsonObject entry = make(i);
        if (!inScope(scope, i) || !inState(state, entry))
            continue;
        if (matched >= first && matched < first + perPage)
            items.append(entry);
        ++matched;
    }
    // Open pull requests in the review scope number 50: page 1 holds 30 and has more, page 2
    // starts at 30, holds 20 and is the last. A page further on is empty but still gives the
    // total.
    return Response::json(QJsonObject{{"items", items}, {"has_more", matched > first + perPage}, {"total", matched}});
}

Response GitHubModule::item(const Request& request)
{
    const auto gate = ProviderGate::check(*server_, request, QStringLiteral("github"));
    if (gate.refusal)
        return *gate.refusal;
    const QString owner = request.params.value(QStringLiteral("owner"));
    const QString repo = request.params.value(QStringLiteral("repo"));
    const QString kind = request.params.value(QStringLiteral("kind"));
    const QString full = owner + u'/' + repo;
    if (kind.isEmpty()) {
        for (int i = 0; i < repositoryCount; ++i)
            if (repository(i).value("full_name").toString() == full)
                return Response::json(repository(i));
        return Response::error(404, QStringLiteral("Not Found"));
    }
    bool ok = false;
    const int number = request.params.value(QStringLiteral("number")).toInt(&ok);
    if (!ok || number < 1)
        return Response::error(404, QStringLiteral("Not Found"));
    // Numbers are one above the index. The entry stays empty for an unknown kind or a number past
    // the count, and the check below turns that into 404.
    QJsonObject entry;
    if (kind == u"pulls" && number <= pullCount)
        entry = pull(number - 1);
    else if (kind == u"issues" && number <= issueCount)
        entry = issue(number - 1);
    // The repository in the path must match as well, so number 1 is found only under the first
    // repository of the table.
    if (entry.isEmpty() || entry.value("repository").toString() != full)
        return Response::error(404, QStringLiteral("Not Found"));
    return Response::json(entry);
}

} // namespace tessary::standin
