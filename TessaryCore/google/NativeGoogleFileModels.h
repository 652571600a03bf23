#pragma once

#include "TessaryCore/conversation/QuibbSourceReference.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QString>
#include <QStringView>
#include <QUrl>

#include <array>
#include <optional>
#include <vector>

namespace tessary {

// The four Google file libraries.
enum class NativeGoogleFileKind { drive, docs, sheets, slides };

struct NativeGoogleFileKinds {
    static constexpr std::array<NativeGoogleFileKind, 4> allCases{
        NativeGoogleFileKind::drive, NativeGoogleFileKind::docs, NativeGoogleFileKind::sheets,
        NativeGoogleFileKind::slides};

    // Exactly one of the four raw values; case matters.
    static std::optional<NativeGoogleFileKind> fromRawValue(QStringView raw);
    static QString rawValue(NativeGoogleFileKind kind);
    static QString title(NativeGoogleFileKind kind);
    // Appended to the backend's Google connection path to list the library.
    static QString path(NativeGoogleFileKind kind);
    static QuibbSourceReference::Source source(NativeGoogleFileKind kind);
    static QString symbol(NativeGoogleFileKind kind);
    // The file in the provider's web application; a Slides page as its fragment. None when
    // the id or page id is not one the provider issues.
    static std::optional<QUrl> providerURL(NativeGoogleFileKind kind, QStringView fileID,
                                           const std::optional<QString>& pageID = std::nullopt);

    static constexpr const char* driveHost = "drive.google.com";
    static constexpr const char* docsHost = "docs.google.com";
};

struct NativeGoogleFile {
    struct Capabilities {
        std::optional<bool> canDownload{};
        std::optional<bool> canEdit{};
        TESSARY_JSON_FIELDS(Capabilities, canDownload, canEdit)
    };

    QString id;
    QString name;
    std::optional<QString> mimeType{};
    std::optional<QString> modifiedTime{};
    // Decimal text.
    std::optional<QString> size{};
    // Opened only through NativeGoogleFilesInput::secureURL.
    std::optional<QString> webViewLink{};
    std::optional<Capabilities> capabilities{};

    bool isFolder() const;
    // Text and Google's own documents, unless the owner forbids download.
    bool canPreview() const;
    QString typeLabel() const;

    TESSARY_JSON_FIELDS(NativeGoogleFile, id, name, mimeType, modifiedTime, size, webViewLink, capabilities)
};

struct NativeGoogleFilePage {
    std::optional<std::vector<NativeGoogleFile>> files{};
    std::optional<QString> nextPageToken{};
    std::optional<bool> incompleteSearch{};
    std::optional<bool> sample{};

    TESSARY_JSON_FIELDS(NativeGoogleFilePage, files, nextPageToken, incompleteSearch, sample)
};

struct NativeDrivePreview {
    static constexpr qint64 maxAnswerBytes = 8 * 1024 * 1024;

    QString content;
    std::optional<QString> coverage{};
    qint64 bytes = 0;
    bool truncated = false;

    TESSARY_JSON_FIELDS(NativeDrivePreview, content, coverage, bytes, truncated)
};

} // namespace tessary
