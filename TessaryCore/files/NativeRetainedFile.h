#pragma once

#include "TessaryCore/conversation/QuibbFileReference.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QString>

#include <optional>
#include <vector>

namespace tessary {

// One file kept for the account: shared in a chat or made by the assistant.
struct NativeRetainedFile {
    struct Thumbnail {
        QString type; // "text" and "image" are the values told apart
        QString url;
        std::optional<QString> kind{};

        bool operator==(const Thumbnail&) const = default;

        static constexpr auto jsonFields()
        {
            using S = Thumbnail;
            return std::tuple{json::field("type", &S::type), json::field("url", &S::url),
                              json::field("kind", &S::kind)};
        }
    };

    // What the file's status allows.
    enum class State { ready, saving, deleting };

    QString id;
    QString filename;
    QString url; // the content's address: a path on the API or an absolute URL
    QString source; // "generated", "email", "sms" or another origin
    std::optional<QString> session_id{};
    std::optional<Thumbnail> thumbnail{};
    std::optional<QString> status{};

    bool operator==(const NativeRetainedFile&) const = default;

    // Its identity in lists: "<session id>:<id>".
    QString key() const;
    // "image", "text", "pdf", "file" or a kind the backend names.
    QString kind() const;
    // The picture the thumbnail shows: the thumbnail's own type first.
    QString thumbnailKind() const;
    QuibbFileReference reference() const;
    State state() const;
    // No status, or exactly "ready".
    bool isReady() const { return !status || *status == u"ready"; }
    // The name of a local copy: the last path component, "download" when that names no file.
    static QString safeFilename(QStringView name);
    bool isTextThumbnail() const { return thumbnail && thumbnail->type == u"text"; }

    static constexpr auto jsonFields()
    {
        using S = NativeRetainedFile;
        return std::tuple{json::field("id", &S::id),
                          json::field("filename", &S::filename),
                          json::field("url", &S::url),
                          json::field("source", &S::source),
                          json::field("session_id", &S::session_id),
                          json::field("thumbnail", &S::thumbnail),
                          json::field("status", &S::status)};
    }
};

// One page of the account's file list.
struct AccountFilePage {
    std::vector<NativeRetainedFile> files;
    std::optional<QString> next_cursor{};

    static constexpr auto jsonFields()
    {
        using S = AccountFilePage;
        return std::tuple{json::field("files", &S::files), json::field("next_cursor", &S::next_cursor)};
    }
};

// The answer to a deletion or a retry; only its arrival matters.
struct FileMutationResult {
    QString status;

    static constexpr auto jsonFields() { return std::tuple{json::field("status", &FileMutationResult::status)}; }
};

} // namespace tessary
