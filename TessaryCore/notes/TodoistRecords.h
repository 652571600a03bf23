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

    TESSARY_JSON_FIELDS(NativeTodoistTask, id, content, description, projectId, priority, checked, dueDate, recurring,
                        labels, parentId, sectionId, isUncompletable)
};

struct NativeTodoistCatalog {
    struct Project {
        QString id;
        QString name;
        bool isShared = false;
        bool inboxProject = false;
        TESSARY_JSON_FIELDS(Project, id, name, isShared, inboxProject)
    };
    struct Filter {
        QString id;
        QString name;
        QString query;
        TESSARY_JSON_FIELDS(Filter, id, name, query)
    };

    std::vector<Project> projects;
    std::vector<Filter> filters;

    TESSARY_JSON_FIELDS(NativeTodoistCatalog, projects, filters)
};

struct NativeTodoistPage {
    std::vector<NativeTodoistTask> tasks;
    std::optional<QString> nextCursor{};
    bool hasMore = false;

    TESSARY_JSON_FIELDS(NativeTodoistPage, tasks, nextCursor, hasMore)
};

struct NativeTodoistDetail {
    struct Child {
        QString id;
        QString content;
        bool checked = false;
        std::optional<QString> dueDate{};
        TESSARY_JSON_FIELDS(Child, id, content, checked, dueDate)
    };

    NativeTodoistTask object;
    std::optional<qint64> childCount{};
    std::optional<bool> hasMoreChildren{};
    std::optional<QString> childrenError{};
    std::optional<std::vector<Child>> children{};

    // Only a plain open task known to have no subtasks may be completed here.
    bool canComplete() const;

    TESSARY_JSON_FIELDS(NativeTodoistDetail, object, childCount, hasMoreChildren, childrenError, children)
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

    TESSARY_JSON_FIELDS(NativeTodoistEdit, content, description, priority)
};

// The display text of a due value.
struct NativeTodoistDate {
    // "No date" without one; a day in the locale's medium style, the same day everywhere; a
    // date-time in the user's zone; anything else as sent.
    static QString label(const std::optional<QString>& value);
};

} // namespace tessary
