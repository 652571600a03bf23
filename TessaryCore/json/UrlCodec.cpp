/*
 * Reads a URL from a JSON string, refusing other JSON types before any parsing, and writes one
 * back with its special characters percent-encoded.
 */
#include "TessaryCore/json/UrlCodec.h"

namespace tessary::json {

QUrl UrlCodec::decode(const QJsonValue& v, const Path& p)
{
    if (!v.isString())
        failType(p, "URL string", v);
    const QString text = v.toString();
    const QUrl url(text, QUrl::StrictMode);
    if (text.isEmpty() || !url.isValid())
        fail(p, QStringLiteral("not a valid URL"));
    return url;
}

QJsonValue UrlCodec::encode(const QUrl& v)
{
    return v.toString(QUrl::FullyEncoded);
}

} // namespace tessary::json
