/*
 * Holds Linear answers as plain values: issues, projects, workflow states and the wrappers around
 * their lists. NativeLinearCollection carries a page of issues and a page of projects side by
 * side, each with its own page information, while NativeLinearIssueResponse carries a single
 * issue. Fields whose text repeats across issues decode through LinearNameCodec, and the others
 * use the plain field codec. The stores, the sections and the handoffs then read these values.
 */
#pragma once

#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace tessary {

// Linear answers keep the provider's camel-case keys.

// The names that a page repeats on every issue (its states, teams, projects, labels, people and
// priorities) decode to one shared copy each, so 10,000 issues hold a few copies of "In Progress"
// rather than one each. The text and its rules are those of a plain text field.
struct LinearNameCodec {
    // Decodes as plain text first, then looks the text up in a set kept per thread. A hit returns
    // the stored QString, which shares its characters through Qt's implicit sharing. The set takes
    // at most 512 texts and does not drop them; once it is full, new names still decode but are
    // not shared. Fields with a different value on each issue would use up those places, so they
    // should stay with the plain codec.
    static QString decode(const QJsonValue& value, const json::Path& path);
    static QJsonValue encode(const QString& value) { return value; }
};

// A list the provider wraps as {"nodes": […]}.
template <typename T>
struct LinearNodes {
    std::vector<T> nodes;
    TESSARY_JSON_FIELDS(LinearNodes, nodes)
};

// One page of a list: {"nodes": […], "pageInfo": {…}}.
template <typename T, typename PageInfo>
struct LinearPage {
    std::vector<T> nodes;
    // A parameter because lists differ in what they report: comments carry only hasNextPage, while
    // issues and projects also carry endCursor.
    PageInfo pageInfo;
    TESSARY_JSON_FIELDS(LinearPage, nodes, pageInfo)
};

// Something named by its id.
struct LinearNamed {
    // An issue uses this type both for its project and for its labels.
    QString id;
    QString name;
    static constexpr auto jsonFields()
    {
        return std::tuple{json::fieldWith<LinearNameCodec>("id", &LinearNamed::id),
                          json::fieldWith<LinearNameCodec>("name", &LinearNamed::name)};
    }
};

struct NativeLinearState {
    // The id is what a status change sends, and what the answer is checked against.
    QString id;
    QString name;
    // The category that sections and the status filter go by, while name is free wording: a state
    // named "In Review" of type "started" is listed under "In progress".
    QString type;

    static constexpr auto jsonFields()
    {
        using S = NativeLinearState;
        return std::tuple{json::fieldWith<LinearNameCodec>("id", &S::id),
                          json::fieldWith<LinearNameCodec>("name", &S::name),
                          json::fieldWith<LinearNameCodec>("type", &S::type)};
    }
};

// The full project of the projects list. An issue carries only the id and name of its project, as
// a LinearNamed.
struct NativeLinearProject {
    struct Status {
        QString name;
        QString type;

        TESSARY_JSON_FIELDS(Status, name, type)
    };

    QString id;
    QString name;
    std::optional<QString> description{};
    QString url;
    Status status;
    std::optional<QString> targetDate{};

    QuibbHandoff handoff() const;

    TESSARY_JSON_FIELDS(NativeLinearProject, id, name, description, url, status, targetDate)
};

struct NativeLinearIssue {
    struct Person {
        // There is no id beside the name, so two people with the same name cannot be told apart
        // here.
        QString name;
        static constexpr auto jsonFields()
        {
            return std::tuple{json::fieldWith<LinearNameCodec>("name", &Person::name)};
        }
    };
    using Project = LinearNamed;
    using States = LinearNodes<NativeLinearState>;
    struct Team {
        QString id;
        QString name;
        QString key;
        // When this is empty, NativeLinearIssueStore::load() offers the issue's current state as
        // the only choice.
        std::optional<States> states{};
        static constexpr auto jsonFields()
        {
            return std::tuple{json::fieldWith<LinearNameCodec>("id", &Team::id),
                              json::fieldWith<LinearNameCodec>("name", &Team::name),
                              json::fieldWith<LinearNameCodec>("key", &Team::key),
                              json::field("states", &Team::states)};
        }
    };
    using Label = LinearNamed;
    using Labels = LinearNodes<Label>;
    struct Comment {
        QString id;
        QString body;
        QString createdAt;
        std::optional<Person> user{};
        TESSARY_JSON_FIELDS(Comment, id, body, createdAt, user)
    };
    struct CommentsPage {
        // With no cursor beside it, this can tell that more comments exist but not where to
        // continue.
        bool hasNextPage = false;
        TESSARY_JSON_FIELDS(CommentsPage, hasNextPage)
    };
    using Comments = LinearPage<Comment, CommentsPage>;

    QString id;
    // The readable key, such as "ENG-12", used in search and in the handoff title. Indexing and
    // requests go by id instead.
    QString identifier;
    QString title;
    std::optional<QString> description{};
    QString url;
    qint64 priority = 0;
    QString priorityLabel;
    QString updatedAt;
    NativeLinearState state;
    std::optional<Person> assignee{};
    std::optional<Project> project{};
    Team team;
    Labels labels;
    // A status change keeps the comments of the last read, whatever its own answer holds here.
    std::optional<Comments> comments{};

    QuibbHandoff handoff() const;
    // Identifier, title, assignee and project, case ignored; an empty query matches nothing.
    bool matches(QStringView query) const;

    static constexpr auto jsonFields()
    {
        using S = NativeLinearIssue;
        // Of the issue's own texts only priorityLabel uses the shared codec, as it has few
        // distinct values; ids and titles differ from issue to issue.
        return std::tuple{json::field("id", &S::id),
                          json::field("identifier", &S::identifier),
                          json::field("title", &S::title),
                          json::field("description", &S::description),
                          json::field("url", &S::url),
                          json::field("priority", &S::priority),
                          json::fieldWith<LinearNameCodec>("priorityLabel", &S::priorityLabel),
                          json::field("updatedAt", &S::updatedAt),
                          json::field("state", &S::state),
                          json::field("assignee", &S::assignee),
                          json::field("project", &S::project),
                          json::field("team", &S::team),
                          json::field("labels", &S::labels),
                          json::field("comments", &S::comments)};
    }
};

struct NativeLinearCollection {
    struct Page {
        bool hasNextPage = false;
        // Goes back to the provider as the start of the next page. Without it the issues store
        // stops paging, even if hasNextPage is true.
        std::optional<QString> endCursor{};
        TESSARY_JSON_FIELDS(Page, hasNextPage, endCursor)
    };
    using Issues = LinearPage<NativeLinearIssue, Page>;
    using Projects = LinearPage<NativeLinearProject, Page>;

    // Both lists arrive with each page, but NativeLinearStore treats them differently: further
    // issues are appended, while projects are replaced.
    Issues issues;
    Projects projects;

    TESSARY_JSON_FIELDS(NativeLinearCollection, issues, projects)
};

struct NativeLinearIssueResponse {
    // The same shape answers both a read of the issue and a change of its status.
    NativeLinearIssue issue;
    TESSARY_JSON_FIELDS(NativeLinearIssueResponse, issue)
};

} // namespace tessary
