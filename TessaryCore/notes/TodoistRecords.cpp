#include "TessaryCore/notes/TodoistRecords.h"

#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/base/TextCount.h"
#include "TessaryCore/base/TextTrim.h"

#include <QDate>
#include <QLocale>
#include <QTimeZone>

namespace tessary {

bool NativeTodoistRecurrence::isNonRecurring() const
{
    // get_if gives null when the value holds text, so a text, even an empty one, counts as
    // repeating.
    const bool* repeats = std::get_if<bool>(&value);
    return repeats && !*repeats;
}

std::optional<QString> NativeTodoistRecurrence::label() const
{
    if (isNonRecurring())
        return std::nullopt;
    const QString* text = std::get_if<QString>(&value);
    if (!text || text->isEmpty())
        return QStringLiteral("Repeats");
    return QStringLiteral("Repeats \u00B7 ") + *text;
}

bool NativeTodoistDetail::canComplete() const
{
    // An absent childCount does not equal 0, so an unknown count refuses completion, whereas
    // absent hasMoreChildren and isUncompletable count as false.
    return childCount == 0 && !hasMoreChildren.value_or(false) && !childrenError && object.recurring.isNonRecurring()
           && !object.checked && !object.isUncompletable.value_or(false);
}

bool NativeTodoistEdit::valid() const
{
    if (contentProblem() || descriptionProblem())
        return false;
    // Priorities are matched exactly, so an edit carrying over some other received text is
    // refused.
    return priority == u"p1" || priority == u"p2" || priority == u"p3" || priority == u"p4";
}

std::optional<QString> NativeTodoistEdit::contentProblem() const
{
    // size() counts UTF-16 units, so many emoji take two or more. Length is tested first and
    // untrimmed: 501 spaces are reported as too long, not as a missing name.
    if (content.size() > maxContentUnits)
        return QStringLiteral("Task names can be up to %1 characters. This one has %2.")
            .arg(QLocale().toString(maxContentUnits), QLocale().toString(content.size()));
    if (trimmedWhitespaceAndNewlines(content).isEmpty())
        return QStringLiteral("Give the task a name to save it.");
    return std::nullopt;
}

std::optional<QString> NativeTodoistEdit::descriptionProblem() const
{
    if (description.size() > maxDescriptionUnits)
        return QStringLiteral("Descriptions can be up to %1 characters. This one has %2.")
            .arg(QLocale().toString(maxDescriptionUnits), QLocale().toString(description.size()));
    return std::nullopt;
}

QString NativeTodoistDate::label(const std::optional<QString>& value)
{
    if (!value)
        return QStringLiteral("No date");
    // Ten characters mean a plain day, such as "2025-01-05"; other lengths are tried as a
    // date-time.
    if (graphemeCount(*value) == 10) {
        const QDate day = QDate::fromString(*value, QStringLiteral("yyyy-MM-dd"));
        // Printing it back refuses every form but the exact one.
        if (!day.isValid() || day.toString(QStringLiteral("yyyy-MM-dd")) != *value)
            return *value;
        // Start of day and formatting both use UTC; formatting in a zone west of it would show the
        // day before.
        const QTimeZone utc = QTimeZone::utc();
        return formatMediumDate(day.startOfDay(utc), utc);
    }
    const auto instant = parseInternetDateTime(*value);
    if (!instant)
        return *value;
    return formatMediumDateTime(*instant, QTimeZone::systemTimeZone());
}

namespace json {

NativeTodoistRecurrence Codec<NativeTodoistRecurrence>::decode(const QJsonValue& v, const Path& p)
{
    if (v.isBool())
        return NativeTodoistRecurrence::flag(v.toBool());
    // Values other than booleans go to the string codec, which decides what fails and reports it
    // under the same path.
    return NativeTodoistRecurrence::description(Codec<QString>::decode(v, p));
}

QJsonValue Codec<NativeTodoistRecurrence>::encode(const NativeTodoistRecurrence& v)
{
    if (const bool* repeats = std::get_if<bool>(&v.value))
        return *repeats;
    return std::get<QString>(v.value);
}

} // namespace json

} // namespace tessary
