#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace tessary {

// Whether and how a task repeats: the backend sends a boolean, or a text meant for the user.
struct NativeTodoistRecurrence {
    std::variant<bool, QString> value = false;

    static NativeTodoistRecurrence flag(bool repeats) { return {repeats}; }
    static NativeTodoistRecurrence description(QString text) { return {std::move(text)}; }

    bool operator==(const NativeTodoistRecurrence&) const = default;

    bool isNonRecurring() const;
    // "Repeats", or "Repeats · <description>"; none for a task that does not repeat.
    std::optional<QString> label() const;
};

namespace json {

// A boolean is a flag, a string a description; anything else fails.
template <>
struct Codec<NativeTodoistRecurrence> {
    static NativeTodoistRecurrence decode(const QJsonValue& v, const Path& p);
    static QJsonValue encode(const NativeTodoistRecurrence& v);
};

} // namespace json

// Todoist answers keep the provider's camel-case keys.
struct NativeTodoistTask {
    QString id;
    QString content;
    QString description;
    QString projectId;
    QString priority; // "p1" to "p4"; another text stays as received
    bool checked = false;
    std::optional<QString> dueDate{};
    NativeTodoistRecurrence recurring;
    std::optional<std::vector<QString>> labels{};
    std::optional<QString> parentId{};
    std::optional<QString> sectionId{};
    std::optional<bool> isUncompletable{};

    static constexpr auto jsonFields()
    {
        using S = NativeTodoistTask;
        return std::tuple{json::field("id", &S::id),
                          json::field("content", &S::content),
                          json::field("description", &S::description),
                          json::field("projectId", &S::projectId),
                          json::field("priority", &S::priority),
                          json::field("checked", &S::checked),
                          json::field("dueDate", &S::dueDate),
                          json::field("recurring", &S::recurring),
                          json::field("labels", &S::labels),
                          json::field("parentId", &S::parentId),
                          json::field("sectionId", &S::sectionId),
                          json::field("isUncompletable", &S::isUncompletable)};
    }
};

struct NativeTodoistCatalog {
    struct Project {
        QString id;
        QString name;
        bool isShared = false;
        bool inboxProject = false;
        static constexpr auto jsonFields()
        {
            return std::tuple{json::field("id", &Project::id), json::field("name", &Project::name),
                              json::field("isShared", &Project::isShared),
                              json::field("inboxProject", &Project::inboxProject)};
        }
    };
    struct Filter {
        QString id;
        QString name;
        QString query;
        static constexpr auto jsonFields()
        {
            return std::tuple{json::field("id", &Filter::id), json::field("name", &Filter::name),
                              json::field("query", &Filter::query)};
        }
    };

    std::vector<Project> projects;
    std::vector<Filter> filters;

    static constexpr auto jsonFields()
    {
        using S = NativeTodoistCatalog;
        return std::tuple{json::field("projects", &S::projects), json::field("filters", &S::filters)};
    }
};

struct NativeTodoistPage {
    std::vector<NativeTodoistTask> tasks;
    std::optional<QString> nextCursor{};
    bool hasMore = false;

    static constexpr auto jsonFields()
    {
        using S = NativeTodoistPage;
        return std::tuple{json::field("tasks", &S::tasks), json::field("nextCursor", &S::nextCursor),
                          json::field("hasMore", &S::hasMore)};
    }
};

struct NativeTodoistDetail {
    struct Child {
        QString id;
        QString content;
        bool checked = false;
        std::optional<QString> dueDate{};
        static constexpr auto jsonFields()
        {
            return std::tuple{json::field("id", &Child::id), json::field("content", &Child::content),
                              json::field("checked", &Child::checked), json::field("dueDate", &Child::dueDate)};
        }
    };

    NativeTodoistTask object;
    std::optional<qint64> childCount{};
    std::optional<bool> hasMoreChildren{};
    std::optional<QString> childrenError{};
    std::optional<std::vector<Child>> children{};

    // Only a plain open task known to have no subtasks may be completed here.
    bool canComplete() const;

    static constexpr auto jsonFields()
    {
        using S = NativeTodoistDetail;
        return std::tuple{json::field("object", &S::object), json::field("childCount", &S::childCount),
                          json::field("hasMoreChildren", &S::hasMoreChildren),
                          json::field("childrenError", &S::childrenError), json::field("children", &S::children)};
    }
};

// The editable fields of a task; sent, never received.
struct NativeTodoistEdit {
    QString content;
    QString description;
    QString priority;

    bool operator==(const NativeTodoistEdit&) const = default;

    // A title with text, within 500 UTF-16 units; notes within 16000; a priority "p1" to "p4".
    bool valid() const;
    // Why the title or the notes cannot be saved, in words to show beside the field; none when they can.
    std::optional<QString> contentProblem() const;
    std::optional<QString> descriptionProblem() const;

    static constexpr qsizetype maxContentUnits = 500;
    static constexpr qsizetype maxDescriptionUnits = 16000;

    static constexpr auto jsonFields()
    {
        using S = NativeTodoistEdit;
        return std::tuple{json::field("content", &S::content), json::field("description", &S::description),
                          json::field("priority", &S::priority)};
    }
};

// The display text of a due value.
struct NativeTodoistDate {
    // "No date" without one; a day in the locale's medium style, the same day everywhere; a
    // date-time in the user's zone; anything else as sent.
    static QString label(const std::optional<QString>& value);
};

} // namespace tessary
