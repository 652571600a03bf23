/*
 * Builds the short display texts for senders, attachments and byte counts, where an attachment's
 * text takes its size from formatByteCount.
 */
#include "TessaryCore/google/GmailRecords.h"

#include <array>
#include <cmath>

namespace tessary {

QString NativeGmailMessage::Identity::display() const
{
    if (name.isEmpty())
        return email;
    return name + QStringLiteral(" <") + email + u'>';
}

QString NativeGmailMessage::Attachment::metadata() const
{
    static constexpr std::array<std::pair<const char*, const char*>, 4> labels{{
        {"application/pdf", "PDF"},
        {"text/plain", "Text"},
        {"image/jpeg", "JPEG"},
        {"image/png", "PNG"},
    }};
    QString text = type;
    for (const auto& [mime, label] : labels) {
        if (type == QLatin1StringView(mime)) {
            text = QString::fromLatin1(label);
            break;
        }
    }
    // A missing or negative size leaves the size part out, while a size of 0 is shown as "0
    // bytes".
    if (body && body->size && *body->size >= 0)
        text += QStringLiteral(" \u00B7 ") + formatByteCount(*body->size);
    return text + QStringLiteral(" \u00B7 Opens in Gmail");
}

QString formatByteCount(qint64 bytes)
{
    if (bytes == 1)
        return QStringLiteral("1 byte");
    if (bytes < 1000)
        return QStringLiteral("%1 bytes").arg(bytes);
    static constexpr std::array<const char*, 6> units{"KB", "MB", "GB", "TB", "PB", "EB"};
    double value = double(bytes) / 1000.0;
    std::size_t unit = 0;
    // The limit is 999.5 and not 1000 because the number is rounded later: 999,500 bytes would
    // print as "1000 KB", so it moves up a unit and ends as "1 MB".
    while (value >= 999.5 && unit + 1 < units.size()) {
        value /= 1000.0;
        ++unit;
    }
    // Whole kilobytes; one decimal for megabytes; two beyond, as file sizes are usually shown.
    const int decimals = unit == 0 ? 0 : unit == 1 ? 1 : 2;
    QString number = QString::number(value, 'f', decimals);
    // Zeros are cut only behind a decimal point, so 2,000,000 bytes goes from "2.0" to "2 MB"
    // while "100 KB" keeps its zeros.
    if (decimals > 0) {
        while (number.endsWith(u'0'))
            number.chop(1);
        if (number.endsWith(u'.'))
            number.chop(1);
    }
    return number + u' ' + QLatin1StringView(units[unit]);
}

} // namespace tessary
