#pragma once

#include "TessaryCore/worktools/LinearRecords.h"

#include <QString>

#include <array>
#include <utility>
#include <vector>

namespace tessary {

// The five status categories: the wire value and the label, in the order of the menu and sections.
inline const std::array<std::pair<QString, QString>, 5>& linearStatuses()
{
    static const std::array<std::pair<QString, QString>, 5> statuses{{
        {QStringLiteral("backlog"), QStringLiteral("Backlog")},
        {QStringLiteral("unstarted"), QStringLiteral("Todo")},
        {QStringLiteral("started"), QStringLiteral("In progress")},
        {QStringLiteral("completed"), QStringLiteral("Done")},
        {QStringLiteral("canceled"), QStringLiteral("Canceled")},
    }};
    return statuses;
}

// One section of the issues list: its header and the positions of its issues in the store's list.
struct LinearSection {
    QString title;
    std::vector<size_t> rows;
    bool operator==(const LinearSection&) const = default;
};

// The issues' sections: one for each status category, in order, then "Other".
inline constexpr size_t linearSectionCount = 6;
// The section of an issue: its category's place among linearStatuses(), or the last ("Other").
size_t linearSectionOf(const NativeLinearIssue& issue);
QString linearSectionTitle(size_t section);

// The loaded issues that pass the search, grouped by category in store order; a state of none of the
// five categories goes to "Other" last; a section without issues is left out. One pass over the list.
std::vector<LinearSection> linearIssueSections(const std::vector<NativeLinearIssue>& issues, const QString& query);
// Positions of the projects whose name holds the search (untrimmed, case ignored).
std::vector<size_t> linearVisibleProjects(const std::vector<NativeLinearProject>& projects, const QString& query);

} // namespace tessary
