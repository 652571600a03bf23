#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>

#include <optional>

namespace tessary {

// The preview of an attachment of the assistant's mailbox.
struct NativeEmailThumbnail {
    QString type; // "image", "text" or another word, carried unchanged
    QString url;
    std::optional<QString> kind{};

    bool operator==(const NativeEmailThumbnail&) const = default;

    TESSARY_JSON_FIELDS(NativeEmailThumbnail, type, url, kind)
};

} // namespace tessary
