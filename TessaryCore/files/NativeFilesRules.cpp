/*
 * Holds the file library's stateless rules: what a filter requests, how a file is described, how
 * pages are merged and which thumbnail addresses are accepted. The caller owns the list and the
 * set of ids that appendNew() updates together.
 */
#include "TessaryCore/files/NativeFilesRules.h"

#include "TessaryCore/net/APIOrigin.h"

namespace tessary {

const QStringList& NativeFilesRules::filters()
{
    static const QStringList labels{QStringLiteral("All"), QStringLiteral("Documents"), QStringLiteral("Images"),
                                    QStringLiteral("Other")};
    return labels;
}

// Labels are matched exactly, so renaming one in filters() alone would turn its request into an
// unfiltered one.
QString NativeFilesRules::selectedKind(const QString& filter)
{
    if (filter == u"Images")
        return QStringLiteral("image");
    if (filter == u"Documents")
        return QStringLiteral("documents");
    if (filter == u"Other")
        return QStringLiteral("file");
    return QString();
}

// With no token, revision 3, search "tax" and filter "Images" the key is ":3:tax:Images". A change
// to any part gives a new key, while a missing token and an empty one look the same.
QString NativeFilesRules::taskKey(const std::optional<QString>& token, qint64 revision, const QString& query,
                                  const QString& filter)
{
    return QStringList{token.value_or(QString()), QString::number(revision), query, filter}.join(u':');
}

QString NativeFilesRules::subtitle(const NativeRetainedFile& file, const QString& assistantName)
{
    switch (file.state()) {
    case NativeRetainedFile::State::saving: return QStringLiteral("Save incomplete");
    case NativeRetainedFile::State::deleting: return QStringLiteral("Deletion incomplete");
    // Only a ready file goes on to the extension and origin below.
    case NativeRetainedFile::State::ready: break;
    }
    const QString origin =
        file.source == u"generated" ? QStringLiteral("Created by ") + assistantName : QStringLiteral("Uploaded by you");
    // Without a slash the index is -1, so the whole name is kept. Folders go first so that a dot
    // in one isn't taken for the extension: "v1.2/readme" has none.
    const QString name = file.filename.mid(file.filename.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString extension = dot < 0 ? QString() : name.mid(dot + 1).toUpper();
    // "a/report.pdf" uploaded by the user gives "PDF · Uploaded by you"; a name ending in a dot
    // has an empty extension and shows the origin alone.
    return extension.isEmpty() ? origin : extension + QStringLiteral(" \u00B7 ") + origin;
}

QString NativeFilesRules::origin(const NativeRetainedFile& file, const QString& assistantName)
{
    if (file.source == u"generated")
        return QStringLiteral("Created by ") + assistantName;
    if (file.source == u"email")
        return QStringLiteral("Email attachment");
    if (file.source == u"sms")
        return QStringLiteral("Message attachment");
    return QStringLiteral("Uploaded by you");
}

// The set must already hold the ids of the listed files, or they would be added again. Ids are
// recorded during the loop, so a duplicate within the page is dropped too, and the first copy
// wins.
void NativeFilesRules::appendNew(std::vector<NativeRetainedFile>& files, QSet<QString>& ids,
                                 const std::vector<NativeRetainedFile>& page)
{
    for (const NativeRetainedFile& file : page) {
        if (ids.contains(file.id))
            continue;
        ids.insert(file.id);
        files.push_back(file);
    }
}

qint64 NativeFilesRules::thumbnailCapFor(const NativeRetainedFile& file)
{
    return file.isTextThumbnail() ? textThumbnailCap : thumbnailCap;
}

bool NativeFilesRules::isOnOrigin(const QUrl& url, const QUrl& baseURL)
{
    return APIOrigin::sameOrigin(url, baseURL);
}

bool NativeFilesRules::isTextThumbnailURL(const QUrl& url, const QUrl& baseURL)
{
    if (!isOnOrigin(url, baseURL))
        return false;
    // The path is compared in encoded form, so an escaped slash isn't read as a separator. A query
    // plays no part in the match.
    const QString path = url.path(QUrl::FullyEncoded);
    return path == u"/api/v1/conversations/files/thumbnail"
           || (path.startsWith(u"/api/v1/files/") && path.endsWith(u"/thumbnail"));
}

} // namespace tessary
