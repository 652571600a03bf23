/*
 * Holds the shared rules that turn a call's status words, times and numbers into what is shown.
 * The functions keep no state. outcome picks the word that label then translates, and active
 * combines the status with the completion time.
 */
#include "TessaryCore/calls/PhoneCallStatus.h"

#include "TessaryCore/base/InternetDateTime.h"

#include <array>
#include <cmath>

namespace tessary::PhoneCallStatus {

namespace {

bool oneOf(QStringView text, std::initializer_list<const char*> words)
{
    for (const char* word : words) {
        if (text == QLatin1StringView(word))
            return true;
    }
    return false;
}

} // namespace

// These words also have rows in label; one added only here would read "Ended" while its call is
// active.
bool isActiveStatus(QStringView status)
{
    return oneOf(status, {"calling", "ringing", "queued", "initiated", "in_progress", "in-progress"});
}

bool active(QStringView status, const std::optional<QString>& completedAt)
{
    return !completedAt && isActiveStatus(status);
}

QString label(QStringView status)
{
    struct Row {
        std::initializer_list<const char*> words;
        const char* label;
    };
    static const std::array<Row, 8> rows{{
        {{"calling", "ringing", "queued", "initiated"}, "Calling"},
        {{"in_progress", "in-progress"}, "Live call"},
        {{"completed"}, "Completed"},
        {{"outcome_unknown"}, "Outcome unconfirmed"},
        {{"failed"}, "Failed"},
        {{"busy"}, "Busy"},
        {{"no_answer", "no-answer"}, "No answer"},
        {{"canceled", "cancelled"}, "Canceled"},
    }};
    for (const Row& row : rows) {
        if (oneOf(status, row.words))
            return QString::fromLatin1(row.label);
    }
    return QStringLiteral("Ended");
}

std::optional<QDateTime> date(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    return parseInternetDateTime(*text);
}

QString time(double seconds)
{
    double x = seconds;
    // Must come before the clamp, which lets NaN through to an undefined integer conversion.
    // Infinity becomes 0 as well, not the upper limit.
    if (!std::isfinite(x))
        x = 0;
    x = std::clamp(x, 0.0, 86400.0);
    // Fractions are cut, not rounded: 125.9 gives "2:05". Minutes never roll over into hours, so
    // 86400 gives "1440:00".
    const auto s = static_cast<qint64>(std::trunc(x));
    return QString::asprintf("%d:%02d", static_cast<int>(s / 60), static_cast<int>(s % 60));
}

QString outcome(const QString& status, const std::optional<QString>& disposition)
{
    if (!disposition)
        return status;
    // Renamed so that label finds "Outcome unconfirmed"; a plain "unknown" would read "Ended".
    return *disposition == u"unknown" ? QStringLiteral("outcome_unknown") : *disposition;
}

std::optional<QString> party(const std::optional<QString>& recipientLabel, const std::optional<QString>& direction,
                             const std::optional<QString>& fromNumber, const std::optional<QString>& toNumber)
{
    if (recipientLabel)
        return recipientLabel;
    // An absent direction compares unequal, and an inbound call without a caller number falls
    // through to the dialled one.
    if (direction == u"inbound" && fromNumber)
        return fromNumber;
    return toNumber;
}

} // namespace tessary::PhoneCallStatus
