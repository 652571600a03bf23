/*
 * Holds what the GitHub connector reads as plain values: pages of items, and references that each
 * name one repository, issue or pull request. A page decodes into NativeGitHubCollection, whose
 * rows are NativeGitHubItem values. An item does not record which collection it came from, so the
 * caller passes the kind when it asks for a reference. The reference then leads on to a title, a
 * link or a handoff. None of these values points back to a store.
 */
#pragma once

#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QString>
#include <QStringView>
#include <QUrl>

#include <array>
#include <optional>
#include <vector>

namespace tessary {

// The collections of the GitHub connector; the raw value is the wire word.
enum class NativeGitHubKind { pulls, issues, repositories };

struct GitHubKinds {
    // The list is kept by hand: a kind added to the enum must be added here too, with the array
    // size raised, as the compiler does not compare the two.
    static constexpr std::array<NativeGitHubKind, 3> allCases{NativeGitHubKind::pulls, NativeGitHubKind::issues,
                                                              NativeGitHubKind::repositories};
    static QString rawValue(NativeGitHubKind kind);
    static QString title(NativeGitHubKind kind);
    static QString symbol(NativeGitHubKind kind);
    static std::optional<NativeGitHubKind> fromRawValue(QStringView raw);
};

// One repository, issue or pull request.
struct NativeGitHubReference {
    NativeGitHubKind kind = NativeGitHubKind::repositories;
    QString owner;
    QString repo;
    // Empty for a repository; a pull request or issue needs it before valid() can hold.
    std::optional<qint64> number{};

    // Compares all four members, so number 7 as an issue and number 7 as a pull request are
    // different references. QString compares by case, so "Octo" and "octo" differ as well.
    bool operator==(const NativeGitHubReference&) const = default;

    // Owner and name in GitHub's own alphabet, and a number exactly for pull requests and issues.
    bool valid() const;
    // "owner/repo", with " #<number>" for a pull request or issue.
    QString title() const;
    // This and handoff() can both come back empty, so a caller tests the result before use.
    std::optional<QUrl> url() const;
    std::optional<QuibbHandoff> handoff() const;
};

// One row of a collection, and the detail of one item.
struct NativeGitHubItem {
    // NativeGitHubCollectionStore drops duplicates by this id: of two rows with the same id, the
    // first stays.
    qint64 id = 0;
    std::optional<QString> title{};
    std::optional<qint64> number{};
    std::optional<QString> repository{};
    std::optional<QString> full_name{};
    std::optional<QString> description{};
    std::optional<QString> body{};
    std::optional<QString> author{};
    std::optional<QString> state{};
    std::optional<bool> draft{};
    std::optional<bool> merged{};
    // The word private is reserved in C++, so this member cannot carry the name of its JSON key;
    // the table below pairs the two.
    std::optional<bool> isPrivate{};
    std::optional<bool> archived{};
    std::optional<QString> updated_at{};
    std::optional<std::vector<QString>> labels{};
    std::optional<std::vector<QString>> assignees{};
    std::optional<QString> language{};
    std::optional<QString> default_branch{};
    std::optional<qint64> stargazers_count{};
    std::optional<qint64> additions{};
    std::optional<qint64> deletions{};
    std::optional<qint64> changed_files{};
    std::optional<QString> base{};
    std::optional<QString> head{};

    QString name() const;
    QString status() const;
    std::optional<NativeGitHubReference> reference(NativeGitHubKind kind) const;
    // Name, repository, author and labels, case ignored; an empty query matches nothing.
    bool matches(QStringView query) const;

    // Pairs each JSON key with its member. A member added above without an entry here still
    // compiles but is missing from the table.
    static constexpr auto jsonFields()
    {
        using S = NativeGitHubItem;
        return std::tuple{json::field("id", &S::id),
                          json::field("title", &S::title),
                          json::field("number", &S::number),
                          json::field("repository", &S::repository),
                          json::field("full_name", &S::full_name),
                          json::field("description", &S::description),
                          json::field("body", &S::body),
                          json::field("author", &S::author),
                          json::field("state", &S::state),
                          json::field("draft", &S::draft),
                          json::field("merged", &S::merged),
                          json::field("private", &S::isPrivate),
                          json::field("archived", &S::archived),
                          json::field("updated_at", &S::updated_at),
                          json::field("labels", &S::labels),
                          json::field("assignees", &S::assignees),
                          json::field("language", &S::language),
                          json::field("default_branch", &S::default_branch),
                          json::field("stargazers_count", &S::stargazers_count),
                          json::field("additions", &S::additions),
                          json::field("deletions", &S::deletions),
                          json::field("changed_files", &S::changed_files),
                          json::field("base", &S::base),
                          json::field("head", &S::head)};
    }
};

// One page of a collection.
struct NativeGitHubCollection {
    std::vector<NativeGitHubItem> items;
    // The store does not rely on this flag alone: it also stops paging when a page brings no new
    // row. It does not consult total.
    bool has_more = false;
    std::optional<qint64> total{};

    TESSARY_JSON_FIELDS(NativeGitHubCollection, items, has_more, total)
};

} // namespace tessary
