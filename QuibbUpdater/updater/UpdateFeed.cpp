/*
 * Turns the feed's JSON into checked items and picks the release to offer. parse() rejects the
 * whole feed for one bad address, negative length or malformed digest, while newest() merely
 * passes over items with an unusable version or no signature. The signature is not verified here:
 * statement() rebuilds the bytes it covers for the caller to check.
 */
#include "QuibbUpdater/updater/UpdateFeed.h"

#include "TessaryCore/json/Base64Codec.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QRegularExpression>

#include <algorithm>

namespace tessary {

namespace {

struct WireItem {
    QString version;
    QString url;
    qint64 length = 0;
    QString sha256;
    std::optional<QByteArray> ed_signature;
    std::optional<QString> notes;

    static constexpr auto jsonFields()
    {
        using S = WireItem;
        return std::tuple{json::field("version", &S::version),
                          json::field("url", &S::url),
                          json::field("length", &S::length),
                          json::field("sha256", &S::sha256),
                          json::fieldWith<json::Base64Codec>("ed_signature", &S::ed_signature),
                          json::field("notes", &S::notes)};
    }
};

struct WireFeed {
    std::vector<WireItem> items;
    TESSARY_JSON_FIELDS(WireFeed, items)
};

} // namespace

UpdateFeed UpdateFeed::parse(const QByteArray& bytes)
{
    const WireFeed wire = json::decode<WireFeed>(bytes);
    UpdateFeed feed;
    for (const WireItem& item : wire.items) {
        const QUrl url(item.url, QUrl::StrictMode);
        const QByteArray digest = QByteArray::fromHex(item.sha256.toLatin1());
        // A length of 0 passes here; the update check turns it away before downloading.
        if (!url.isValid() || url.isRelative() || item.length < 0) {
            json::Path path;
            json::fail(path, QStringLiteral("an item names no package"));
        }
        // fromHex() skips characters that are not hexadecimal, so the sizes alone are not enough:
        // 63 digits and one stray character still give 32 bytes. Turning the digest back into text
        // exposes that, and lowering the original lets capitals through.
        if (digest.size() != 32 || item.sha256.size() != 64 || digest.toHex() != item.sha256.toLatin1().toLower()) {
            json::Path path;
            json::fail(path, QStringLiteral("an item's sha256 is not 64 hexadecimal digits"));
        }
        feed.items.push_back(UpdateItem{item.version, url, item.length, digest,
                                        item.ed_signature.value_or(QByteArray()), item.notes.value_or(QString())});
    }
    return feed;
}

QByteArray UpdateItem::statement() const
{
    // The signer must build the same bytes: for version 0.2.0 and 1048576 bytes, "Tessary update",
    // "0.2.0", "1048576" and the lowercase digest, each ended by a line feed, then the notes.
    return "Tessary update\n" + version.toUtf8() + '\n' + QByteArray::number(length) + '\n' + sha256.toHex() + '\n'
           + notes.toUtf8();
}

bool UpdateFeed::isVersion(const QString& version)
{
    // Nine digits at most keep each part within toULongLong(), which answers 0 on overflow.
    static const QRegularExpression dotted(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9}){0,3}$"));
    return dotted.match(version).hasMatch();
}

int UpdateFeed::compareVersions(const QString& a, const QString& b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    // Parts compare as numbers: "0.10.0" is later than "0.9" because 10 > 9, and "1.2" equals
    // "1.2.0".
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const qulonglong l = i < left.size() ? left[i].toULongLong() : 0;
        const qulonglong r = i < right.size() ? right[i].toULongLong() : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

std::optional<UpdateItem> UpdateFeed::newest(const QString& current) const
{
    std::optional<UpdateItem> best;
    for (const UpdateItem& item : items) {
        if (item.signature.isEmpty() || !isVersion(item.version) || compareVersions(item.version, current) <= 0)
            continue;
        // Strictly later, so of two items with the same version the one listed first stays.
        if (!best || compareVersions(item.version, best->version) > 0)
            best = item;
    }
    return best;
}

} // namespace tessary
