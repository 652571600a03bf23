#include "TessaryCore/base/StrictBase64.h"

namespace tessary {

std::optional<QByteArray> strictBase64(QStringView text)
{
    // Qt's decoder accepts a text whose padding is left out; one buffer has one text form here.
    if (text.size() % 4 != 0)
        return std::nullopt;
    for (const QChar c : text)
        if (c.unicode() > 0x7f)
            return std::nullopt;
    auto result = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return std::move(result.decoded);
}

} // namespace tessary
