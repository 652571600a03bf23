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
        static constexpr auto jsonFields()
        {
            return std::tuple{json::field("canDownload", &Capabilities::canDownload),
                              json::field("canEdit", &Capabilities::canEdit)};
        }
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

    static constexpr auto jsonFields()
    {
        using S = NativeGoogleFile;
        return std::tuple{json::field("id", &S::id),
                          json::field("name", &S::name),
                          json::field("mimeType", &S::mimeType),
                          json::field("modifiedTime", &S::modifiedTime),
                          json::field("size", &S::size),
                          json::field("webViewLink", &S::webViewLink),
                          json::field("capabilities", &S::capabilities)};
    }
};

struct NativeGoogleFilePage {
    std::optional<std::vector<NativeGoogleFile>> files{};
    std::optional<QString> nextPageToken{};
    std::optional<bool> incompleteSearch{};
    std::optional<bool> sample{};

    static constexpr auto jsonFields()
    {
        using S = NativeGoogleFilePage;
        return std::tuple{json::field("files", &S::files), json::field("nextPageToken", &S::nextPageToken),
                          json::field("incompleteSearch", &S::incompleteSearch), json::field("sample", &S::sample)};
    }
};

struct NativeDrivePreview {
    static constexpr qint64 maxAnswerBytes = 8 * 1024 * 1024;

    QString content;
    std::optional<QString> coverage{};
    qint64 bytes = 0;
    bool truncated = false;

    static constexpr auto jsonFields()
    {
        using S = NativeDrivePreview;
        return std::tuple{json::field("content", &S::content), json::field("coverage", &S::coverage),
                          json::field("bytes", &S::bytes), json::field("truncated", &S::truncated)};
    }
};

} // namespace tessary
