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

        TESSARY_JSON_FIELDS(Thumbnail, type, url, kind)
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

    TESSARY_JSON_FIELDS(NativeRetainedFile, id, filename, url, source, session_id, thumbnail, status)
};

// One page of the account's file list.
struct AccountFilePage {
    std::vector<NativeRetainedFile> files;
    std::optional<QString> next_cursor{};

    TESSARY_JSON_FIELDS(AccountFilePage, files, next_cursor)
};

// The answer to a deletion or a retry; only its arrival matters.
struct FileMutationResult {
    QString status;

    TESSARY_JSON_FIELDS(FileMutationResult, status)
};

} // namespace tessary
