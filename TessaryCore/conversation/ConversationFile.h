#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>

#include <optional>

namespace tessary {

// A file of a conversation: an upload of the user or an artifact of the assistant.
struct ConversationFile {
    std::optional<QString> artifactID{};
    QString filename;
    QString url;
    std::optional<QString> path{};
    std::optional<QString> turnID{};
    std::optional<QString> contentType{};

    bool operator==(const ConversationFile&) const = default;

    // Which entries count as the same file: the artifact id, else the URL.
    QString id() const { return artifactID.value_or(url); }

    // By content type ("image/" prefix), else by the file name's extension.
    bool isImage() const;

    static constexpr auto jsonFields()
    {
        using S = ConversationFile;
        return std::tuple{json::field("id", &S::artifactID),  json::field("filename", &S::filename),
                          json::field("url", &S::url),        json::field("path", &S::path),
                          json::field("turn_id", &S::turnID), json::field("content_type", &S::contentType)};
    }
};

} // namespace tessary
