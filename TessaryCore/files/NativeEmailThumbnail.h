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

    static constexpr auto jsonFields()
    {
        using S = NativeEmailThumbnail;
        return std::tuple{json::field("type", &S::type), json::field("url", &S::url), json::field("kind", &S::kind)};
    }
};

} // namespace tessary
