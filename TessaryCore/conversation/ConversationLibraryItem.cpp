/*
 * Tells a conversation's files apart by their names, cuts a short preview from text bytes, and
 * gathers a page's files into one list without duplicates. The kind checks all rest on
 * extensionOf(), so a file's content plays no part in them. collect() uses id() as the key that
 * decides whether two files are the same entry.
 */
#include "TessaryCore/conversation/ConversationLibraryItem.h"

#include "TessaryCore/base/TextCount.h"

#include "TessaryCore/base/SafeLink.h"

#include <QSet>
#include <QStringDecoder>
#include <QUrl>

#include <algorithm>
#include <array>

namespace tessary {

namespace {

constexpr std::array<QStringView, 6> imageExtensions{u"avif", u"gif", u"jpg", u"jpeg", u"png", u"webp"};
constexpr std::array<QStringView, 43> textExtensions{
    u"txt", u"md",  u"markdown", u"csv", u"tsv",  u"json", u"jsonl", u"log", u"yaml", u"yml",   u"toml",
    u"ini", u"cfg", u"xml",      u"htm", u"html", u"css",  u"scss",  u"js",  u"jsx",  u"mjs",   u"cjs",
    u"ts",  u"tsx", u"py",       u"rb",  u"go",   u"rs",   u"swift", u"kt",  u"java", u"c",     u"h",
    u"cpp", u"hpp", u"cs",       u"sh",  u"bash", u"zsh",  u"sql",   u"r",   u"vue",  u"svelte"};

template <size_t N>
bool hasExtension(QStringView filename, const std::array<QStringView, N>& extensions)
{
    // A name without a dot and one ending in a dot both give an empty extension, which matches
    // nothing.
    const QString ext = ConversationLibraryItem::extensionOf(filename);
    return !ext.isEmpty() && std::find(extensions.begin(), extensions.end(), QStringView(ext)) != extensions.end();
}

} // namespace

QString ConversationLibraryItem::id() const
{
    // The prefix keeps the two origins apart: a file listed both as an upload and as a download
    // makes two entries.
    return (isUpload ? QStringLiteral("upload:") : QStringLiteral("generated:")) + file.id();
}

QString ConversationLibraryItem::typeLabel() const
{
    return kindLabel(isImage(), isPDF(), isText()).value_or(QStringLiteral("File"));
}

QString ConversationLibraryItem::extensionOf(QStringView filename)
{
    // Without a slash lastIndexOf() gives -1, so mid(0) keeps the whole name. "a.b/Notes.MD" gives
    // "md", while "a.b/notes" has no extension, because the folder and its dot are cut off first.
    const QStringView name = filename.mid(filename.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? QString() : name.mid(dot + 1).toString().toLower();
}

std::optional<QString> ConversationLibraryItem::kindLabel(bool image, bool pdf, bool text)
{
    if (image)
        return QStringLiteral("Image");
    if (pdf)
        return QStringLiteral("PDF");
    if (text)
        return QStringLiteral("Text");
    return std::nullopt;
}

bool ConversationLibraryItem::isImageFilename(QStringView filename)
{
    return hasExtension(filename, imageExtensions);
}

bool ConversationLibraryItem::isPDFFilename(QStringView filename)
{
    return extensionOf(filename) == u"pdf";
}

bool ConversationLibraryItem::isTextFilename(QStringView filename)
{
    return hasExtension(filename, textExtensions);
}

std::optional<QString> ConversationLibraryItem::textSnippet(QByteArrayView bytes)
{
    if (bytes.size() > snippetMaxBytes)
        return std::nullopt;
    // Stateless makes a sequence cut off at the end an error instead of one held back for more
    // bytes.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding runs on conversion to QString, so hasError() has to be asked after this line.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError() || text.contains(QChar(u'\0')))
        return std::nullopt;
    return boundedClusters(QStringView(text).first(graphemePrefix(text, snippetCharacters).units));
}

std::vector<ConversationLibraryItem> ConversationLibraryItem::collect(const ConversationPage& page)
{
    std::vector<ConversationLibraryItem> items;
    QSet<QString> seen;
    const auto consider = [&](const ConversationFile& file, bool isUpload) {
        // A refused file leaves before its key is noted, so a later file of the same identity can
        // still get in.
        if (!isSafeLink(QUrl(file.url, QUrl::StrictMode)))
            return;
        ConversationLibraryItem item{file, isUpload};
        const QString key = item.id();
        if (seen.contains(key))
            return;
        seen.insert(key);
        items.push_back(std::move(item));
    };
    for (const ConversationMessage& message : page.data)
        for (const ConversationFile& file : message.attachments)
            consider(file, false);
    for (const ConversationFile& file : page.earlierDownloads)
        consider(file, false);
    for (const ConversationFile& file : page.uploads)
        consider(file, true);
    return items;
}

} // namespace tessary
