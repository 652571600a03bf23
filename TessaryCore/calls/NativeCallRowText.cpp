/*
 * Turns a call history row into the texts its list line shows. make() settles the title first,
 * through number() and displayTitle(), because the initials and usually the heading derive from
 * it, then joins the subtitle from direction, status and length.
 */
#include "TessaryCore/calls/NativeCallRowText.h"

#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/base/USPhoneFormat.h"
#include "TessaryCore/base/TextCount.h"
#include "TessaryCore/calls/PhoneCallStatus.h"

#include <algorithm>

namespace tessary {

// An inbound call without a caller number falls back to the number called, which may be missing
// too.
std::optional<QString> NativeCallRowText::number(const SavedPhoneCall& call)
{
    if (call.direction == u"inbound" && call.fromNumber)
        return call.fromNumber;
    return call.toNumber;
}

QString NativeCallRowText::displayTitle(const NativeCallRow& row, const std::optional<QString>& contactName)
{
    return contactName ? *contactName : formatUSPhone(row.title);
}

QString NativeCallRowText::initialsOf(const QString& title)
{
    // A title of one plain word such as Pharmacy gives no initials, while City Dental Office has
    // spaces and gives CD from its first two words.
    const bool lettersOnly = std::all_of(title.begin(), title.end(), [](QChar c) { return c.isLetter(); });
    if (title.isEmpty() || lettersOnly)
        return {};
    QString initials;
    int words = 0;
    for (const QString& word : title.split(u' ', Qt::SkipEmptyParts)) {
        initials += firstGrapheme(word);
        if (++words == 2)
            break;
    }
    return initials;
}

QString NativeCallRowText::time(const QDateTime& date, const QTimeZone& zone, const QLocale& locale)
{
    return formatDateTemplate(date, u"jm", zone, locale);
}

NativeCallRowText NativeCallRowText::make(const NativeCallRow& row, const SavedPhoneCall* call,
                                          const std::optional<QString>& contactName, const QString& assistant)
{
    NativeCallRowText text;
    text.voice = row.voiceID.has_value();
    // Only a loaded phone call's number can have a contact; a voice row's title is the assistant.
    const std::optional<QString> name = !text.voice && call && number(*call) ? contactName : std::nullopt;
    const QString title = displayTitle(row, name);
    text.heading = text.voice && row.summary && !row.summary->isEmpty() ? *row.summary : title;
    text.initials = text.voice ? QString() : initialsOf(title);
    // Relies on the exact word that NativeCallRow::result() gives an unanswered inbound call.
    text.missed = row.status == u"Missed";

    QStringList parts;
    if (text.voice)
        parts << QStringLiteral("Live with ") + assistant;
    else if (row.direction == u"inbound")
        parts << QStringLiteral("Incoming");
    else if (row.direction == u"outbound")
        parts << QStringLiteral("Outgoing");
    else
        parts << QStringLiteral("Call");
    // A length already tells that the call was completed, so that word appears only when no length
    // is known. Other results stay beside the length.
    if (!(row.status == u"Completed" && row.duration))
        parts << row.status;
    if (row.duration)
        parts << PhoneCallStatus::time(*row.duration);
    text.subtitle = parts.join(QStringLiteral(" \u00B7 "));
    return text;
}

} // namespace tessary
