/*
 * Carries byte buffers through JSON as Base64 strings: decoding reports a non-string or text that
 * strictBase64() refuses at its path, and encoding writes padded text.
 */
#include "TessaryCore/json/Base64Codec.h"

#include "TessaryCore/base/StrictBase64.h"

namespace tessary::json {

QByteArray Base64Codec::decode(const QJsonValue& v, const Path& p)
{
    if (!v.isString())
        failType(p, "Base64 string", v);
    auto result = strictBase64(v.toString());
    if (!result)
        fail(p, QStringLiteral("not Base64"));
    return std::move(*result);
}

QJsonValue Base64Codec::encode(const QByteArray& v)
{
    return QString::fromLatin1(v.toBase64());
}

} // namespace tessary::json
