/*
 * Turns a column value into its display text, and packs an item's name and ids into a handoff with
 * a fixed question.
 */
#include "TessaryCore/worktools/MondayRecords.h"

#include "TessaryCore/base/LocalizedDateFormat.h"

#include <QDate>
#include <QRegularExpression>
#include <QTimeZone>

namespace tessary {

QString NativeMondayItem::display(const Field& field)
{
    static const QRegularExpression day(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    // The pattern checks the shape only: "2024-02-30" passes it, gives an invalid QDate and so
    // comes back as sent.
    if (field.type != u"date" || !day.match(field.text).hasMatch())
        return field.text;
    const QDate date = QDate::fromString(field.text, QStringLiteral("yyyy-MM-dd"));
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDateTime start = date.isValid() ? date.startOfDay(zone) : QDateTime();
    if (!start.isValid())
        return field.text;
    // The start of day was built in this same zone, so formatting cannot move it to a neighbouring
    // day.
    return formatDateTemplate(start, u"yMMMd", zone);
}

QuibbHandoff NativeMondayItem::handoff(const QString& boardID) const
{
    return {.question = QStringLiteral("Help me with this Monday item."),
            .title = name,
            .source =
                QuibbSourceReference{.source = QuibbSourceReference::Source::monday, .id = id, .boardID = boardID}};
}

} // namespace tessary
