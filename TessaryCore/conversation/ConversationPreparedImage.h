#pragma once

#include "TessaryCore/json/Base64Codec.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

namespace tessary {

// One picture already scaled and compressed for upload with a chat turn.
// Its JSON keys are the camel-case field names.
struct ConversationPreparedImage {
    QUuid id;
    QByteArray data;
    QString mimeType;
    QString filename;
    qint64 pixelWidth = 0;
    qint64 pixelHeight = 0;

    bool operator==(const ConversationPreparedImage&) const = default;

    static constexpr auto jsonFields()
    {
        using S = ConversationPreparedImage;
        return std::tuple{json::field("id", &S::id),
                          json::fieldWith<json::Base64Codec>("data", &S::data),
                          json::field("mimeType", &S::mimeType),
                          json::field("filename", &S::filename),
                          json::field("pixelWidth", &S::pixelWidth),
                          json::field("pixelHeight", &S::pixelHeight)};
    }
};

} // namespace tessary
