/*
 * Maps the four Google libraries to their raw names, titles, backend paths and symbols, and
 * classifies a single file by its MIME type. The kind lookups keep no state and switch over the
 * same enum, so a new kind needs an entry in each of them as well as in allCases. providerURL also
 * takes ids, which it passes through NativeGoogleFilesInput before building a link. The file
 * methods read only mimeType and capabilities, both of which may be absent.
 */
#include "TessaryCore/google/NativeGoogleFileModels.h"

#include "TessaryCore/google/NativeGoogleFilesInput.h"

namespace tessary {

namespace {

// NativeGoogleFileRowPresentation::mark compares against the same four types written out as its
// own literals, so a change here has to be made there too, or a row's icon and its label disagree.
constexpr auto folderType = "application/vnd.google-apps.folder";
constexpr auto documentType = "application/vnd.google-apps.document";
constexpr auto spreadsheetType = "application/vnd.google-apps.spreadsheet";
constexpr auto presentationType = "application/vnd.google-apps.presentation";

} // namespace

std::optional<NativeGoogleFileKind> NativeGoogleFileKinds::fromRawValue(QStringView raw)
{
    // Searching through rawValue keeps reading and writing in step: "sheets" is compared with
    // "drive", then "docs", and matches on the third try. A kind left out of allCases could still
    // be written but not read back.
    for (const NativeGoogleFileKind kind : allCases)
        if (raw == rawValue(kind))
            return kind;
    return std::nullopt;
}

QString NativeGoogleFileKinds::rawValue(NativeGoogleFileKind kind)
{
    // There is no default branch, which lets a compiler's switch warning point out a kind added to
    // the enum but not handled here. The return after the switch covers a value cast from outside
    // the enumerators.
    switch (kind) {
    case NativeGoogleFileKind::drive: return QStringLiteral("drive");
    case NativeGoogleFileKind::docs: return QStringLiteral("docs");
    case NativeGoogleFileKind::sheets: return QStringLiteral("sheets");
    case NativeGoogleFileKind::slides: return QStringLiteral("slides");
    }
    return QString();
}

QString NativeGoogleFileKinds::title(NativeGoogleFileKind kind)
{
    switch (kind) {
    case NativeGoogleFileKind::drive: return QStringLiteral("Google Drive");
    case NativeGoogleFileKind::docs: return QStringLiteral("Google Docs");
    case NativeGoogleFileKind::sheets: return QStringLiteral("Google Sheets");
    case NativeGoogleFileKind::slides: return QStringLiteral("Google Slides");
    }
    return QString();
}

QString NativeGoogleFileKinds::path(NativeGoogleFileKind kind)
{
    switch (kind) {
    case NativeGoogleFileKind::drive: return QStringLiteral("drive/files");
    case NativeGoogleFileKind::docs: return QStringLiteral("documents");
    case NativeGoogleFileKind::sheets: return QStringLiteral("sheets");
    case NativeGoogleFileKind::slides: return QStringLiteral("slides/presentations");
    }
    return QString();
}

QuibbSourceReference::Source NativeGoogleFileKinds::source(NativeGoogleFileKind kind)
{
    switch (kind) {
    case NativeGoogleFileKind::drive: return QuibbSourceReference::Source::drive;
    case NativeGoogleFileKind::docs: return QuibbSourceReference::Source::docs;
    case NativeGoogleFileKind::sheets: return QuibbSourceReference::Source::sheets;
    case NativeGoogleFileKind::slides: return QuibbSourceReference::Source::slides;
    }
    return QuibbSourceReference::Source::drive;
}

QString NativeGoogleFileKinds::symbol(NativeGoogleFileKind kind)
{
    switch (kind) {
    case NativeGoogleFileKind::drive: return QStringLiteral("folder");
    case NativeGoogleFileKind::docs: return QStringLiteral("doc.text");
    case NativeGoogleFileKind::sheets: return QStringLiteral("tablecells");
    case NativeGoogleFileKind::slides: return QStringLiteral("rectangle.on.rectangle");
    }
    return QString();
}

std::optional<QUrl> NativeGoogleFileKinds::providerURL(NativeGoogleFileKind kind, QStringView fileID,
                                                       const std::optional<QString>& pageID)
{
    // The ids go into the link unescaped, so only the forms the provider issues may: a "/",
    // "..", "?" or "#" would point the link somewhere else on the provider's site.
    if (!NativeGoogleFilesInput::validID(fileID) || (pageID && !NativeGoogleFilesInput::validPageID(*pageID)))
        return std::nullopt;
    // These defaults suit Docs, Sheets and Slides, whose cases change only the prefix; Drive
    // replaces host, prefix and suffix. Slides with file id "abc" and page "p1" ends in
    // "/presentation/d/abc/edit#slide=id.p1".
    const char* host = docsHost;
    const char* prefix = "";
    const char* suffix = "/edit";
    switch (kind) {
    case NativeGoogleFileKind::drive:
        host = driveHost;
        prefix = "/file/d/";
        suffix = "/view";
        break;
    case NativeGoogleFileKind::docs: prefix = "/document/d/"; break;
    case NativeGoogleFileKind::sheets: prefix = "/spreadsheets/d/"; break;
    case NativeGoogleFileKind::slides: prefix = "/presentation/d/"; break;
    }
    QString text = QStringLiteral("https://") + QLatin1StringView(host) + QLatin1StringView(prefix);
    text += fileID;
    text += QLatin1StringView(suffix);
    if (pageID)
        text += QStringLiteral("#slide=id.") + *pageID;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

bool NativeGoogleFile::isFolder() const
{
    // An absent mimeType compares unequal to the text, so a file of unknown type is not a folder.
    return mimeType == QLatin1StringView(folderType);
}

bool NativeGoogleFile::canPreview() const
{
    // canDownload has three states and only an explicit false blocks the preview. When it or the
    // whole capabilities object is absent, the type decides; testing !canDownload would instead
    // ask whether the field is present.
    if (capabilities && capabilities->canDownload == false)
        return false;
    if (!mimeType)
        return false;
    // "text/csv" passes by prefix, while the three Google types must match exactly, so folders,
    // PDFs and images give false.
    return mimeType->startsWith(QLatin1StringView("text/")) || *mimeType == QLatin1StringView(documentType)
           || *mimeType == QLatin1StringView(spreadsheetType) || *mimeType == QLatin1StringView(presentationType);
}

QString NativeGoogleFile::typeLabel() const
{
    if (!mimeType)
        return QStringLiteral("File");
    const QString& type = *mimeType;
    if (type == QLatin1StringView(folderType))
        return QStringLiteral("Folder");
    if (type == QLatin1StringView(documentType))
        return QStringLiteral("Google Docs");
    if (type == QLatin1StringView(spreadsheetType))
        return QStringLiteral("Google Sheets");
    if (type == QLatin1StringView(presentationType))
        return QStringLiteral("Google Slides");
    // Text types have no label of their own: "text/plain" falls through to "File" even though
    // canPreview accepts it.
    if (type == QLatin1StringView("application/pdf"))
        return QStringLiteral("PDF");
    if (type.startsWith(QLatin1StringView("image/")))
        return QStringLiteral("Image");
    return QStringLiteral("File");
}

} // namespace tessary
