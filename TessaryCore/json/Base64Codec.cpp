#include "TessaryCore/json/Base64Codec.h"

namespace tessary::json {

QByteArray Base64Codec::decode(const QJsonValue& v, const Path& p)
{
    if (!v.isString())
        failType(p, "Base64 string", v);
    const QByteArray text = v.toString().toLatin1();
    // Padding is required so that one buffer has one text form.
    if (text.size() % 4 != 0)
        fail(p, QStringLiteral("not Base64"));
    auto result =
        QByteArray::fromBase64Encoding(text, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        fail(p, QStringLiteral("not Base64"));
    return std::move(*result);
}

QJsonValue Base64Codec::encode(const QByteArray& v)
{
    return QString::fromLatin1(v.toBase64());
}

} // namespace tessary::json
