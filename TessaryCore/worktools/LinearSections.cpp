/*
 * Works out which issues and projects to show, and returns positions in the caller's lists rather
 * than copies. Issues are filtered, sorted into one bucket per category and given a title, all by
 * the order of linearStatuses(). The positions are good only until the source list changes.
 */
#include "TessaryCore/worktools/LinearSections.h"

#include "TessaryCore/base/TextSearch.h"

namespace tessary {

size_t linearSectionOf(const NativeLinearIssue& issue)
{
    const auto& statuses = linearStatuses();
    for (size_t s = 0; s < statuses.size(); ++s)
        if (issue.state.type == statuses[s].first)
            return s;
    // One past the last category: with five statuses this is 5, so a type such as "triage" lands
    // in the "Other" bucket.
    return statuses.size();
}

QString linearSectionTitle(size_t section)
{
    const auto& statuses = linearStatuses();
    return section < statuses.size() ? statuses[section].second : QStringLiteral("Other");
}

std::vector<LinearSection> linearIssueSections(const std::vector<NativeLinearIssue>& issues, const QString& query)
{
    // linearSectionCount must stay one above the number of statuses, because linearSectionOf() can
    // return that number and the array access below is unchecked.
    std::array<std::vector<size_t>, linearSectionCount> buckets;
    for (size_t i = 0; i < issues.size(); ++i) {
        const NativeLinearIssue& issue = issues[i];
        // The empty query is handled here because matches() answers false for it, which would hide
        // the whole list.
        if (!query.isEmpty() && !issue.matches(query))
            continue;
        buckets[linearSectionOf(issue)].push_back(i);
    }
    std::vector<LinearSection> sections;
    for (size_t s = 0; s < buckets.size(); ++s) {
        if (!buckets[s].empty())
            sections.push_back({linearSectionTitle(s), std::move(buckets[s])});
    }
    return sections;
}

std::vector<size_t> linearVisibleProjects(const std::vector<NativeLinearProject>& projects, const QString& query)
{
    std::vector<size_t> rows;
    for (size_t i = 0; i < projects.size(); ++i)
        if (query.isEmpty() || containsIgnoringCase(projects[i].name, query))
            rows.push_back(i);
    return rows;
}

} // namespace tessary
