#include "TessaryCore/connectors/NativeTodoistModels.h"

#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/base/TextCount.h"
#include "TessaryCore/base/TextTrim.h"

#include <QDate>
#include <QTimeZone>

namespace tessary {

// An explicit false is what counts as not repeating; a text, even an empty one, counts as
// repeating.
bool NativeTodoistRecurrence::isNonRecurring() const
{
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

// Each sign of open or unknown subtasks blocks completion: a counted child, more children to load,
// or a failed load of them. Absent optional flags count as false.
bool NativeTodoistDetail::canComplete() const
{
    return childCount == 0 && !hasMoreChildren.value_or(false) && !childrenError && object.recurring.isNonRecurring()
           && !object.checked && !object.isUncompletable.value_or(false);
}

bool NativeTodoistEdit::valid() const
{
    // Trimming serves the emptiness test alone; the limits count the UTF-16 units of the untrimmed
    // text.
    if (trimmedWhitespaceAndNewlines(content).isEmpty() || content.size() > 500 || description.size() > 16000)
        return false;
    return priority == u"p1" || priority == u"p2" || priority == u"p3" || priority == u"p4";
}

QString NativeTodoistDate::label(const std::optional<QString>& value)
{
    if (!value)
        return QStringLiteral("No date");
    // Ten characters mark a plain day, which is printed in UTC so that it stays the same day
    // everywhere; a date-time is shown in the system's zone.
    if (graphemeCount(*value) == 10) {
        const QDate day = QDate::fromString(*value, QStringLiteral("yyyy-MM-dd"));
        // Printing it back refuses every form but the exact one.
        if (!day.isValid() || day.toString(QStringLiteral("yyyy-MM-dd")) != *value)
            return *value;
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
    // A JSON boolean becomes the flag form; other values go to the string codec, which deals with
    // those that are no text.
    if (v.isBool())
        return NativeTodoistRecurrence::flag(v.toBool());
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
