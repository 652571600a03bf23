#include "TessaryCore/worktools/LinearSections.h"

#include "TessaryCore/base/TextSearch.h"

namespace tessary {

std::vector<LinearSection> linearIssueSections(const std::vector<LinearIssue>& issues, const QString& query)
{
    const auto& statuses = linearStatuses();
    std::array<std::vector<size_t>, 6> buckets;
    for (size_t i = 0; i < issues.size(); ++i) {
        const LinearIssue& issue = issues[i];
        if (!query.isEmpty() && !issue.matches(query))
            continue;
        size_t bucket = statuses.size();
        for (size_t s = 0; s < statuses.size(); ++s) {
            if (issue.state.type == statuses[s].first) {
                bucket = s;
                break;
            }
        }
        buckets[bucket].push_back(i);
    }
    std::vector<LinearSection> sections;
    for (size_t s = 0; s < buckets.size(); ++s) {
        if (buckets[s].empty())
            continue;
        sections.push_back({s < statuses.size() ? statuses[s].second : QStringLiteral("Other"), std::move(buckets[s])});
    }
    return sections;
}

std::vector<size_t> linearVisibleProjects(const std::vector<LinearProject>& projects, const QString& query)
{
    std::vector<size_t> rows;
    for (size_t i = 0; i < projects.size(); ++i)
        if (query.isEmpty() || containsIgnoringCase(projects[i].name, query))
            rows.push_back(i);
    return rows;
}

} // namespace tessary
