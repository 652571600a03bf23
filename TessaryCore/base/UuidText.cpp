/*
 * Writes UUIDs as text in either case and reads them back under a strict shape check.
 */
#include "TessaryCore/base/UuidText.h"

namespace tessary {

QString uuidUpper(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString uuidLower(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces);
}

std::optional<QUuid> parseUuid(QStringView text)
{
    // The shape is checked by hand because QUuid::fromString also takes the form in braces; past
    // this loop it sees the plain form alone.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < 36; ++i) {
        const char16_t c = text[i].unicode();
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != u'-')
                return std::nullopt;
        } else if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) {
            return std::nullopt;
        }
    }
    return QUuid::fromString(text);
}

} // namespace tessary
