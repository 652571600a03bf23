#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QByteArray>

namespace tessary::json {

// A byte buffer as standard Base64 text. Text that is not valid Base64 fails.
struct Base64Codec {
    static QByteArray decode(const QJsonValue& v, const Path& p);
    static QJsonValue encode(const QByteArray& v);
};

} // namespace tessary::json
