#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QUrl>

namespace tessary::json {

// A URL as its text. Text that does not parse strictly (empty text included) fails.
struct UrlCodec {
    static QUrl decode(const QJsonValue& v, const Path& p);
    static QJsonValue encode(const QUrl& v);
};

} // namespace tessary::json
