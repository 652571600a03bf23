#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace tessary {

// One release the update feed lists.
struct UpdateItem {
    QString version; // dotted numbers, "0.2.0"
    QUrl url; // the package, https only
    qint64 length = 0; // the package's size in bytes
    QByteArray signature; // Ed25519 over the package's bytes; empty when the feed gives none
    QString notes;
};

// The feed: {"items": [{"version", "url", "length", "ed_signature" (base64, optional), "notes" (optional)}]}.
struct UpdateFeed {
    std::vector<UpdateItem> items;

    // Throws json::DecodeError for anything that is not such a feed.
    static UpdateFeed parse(const QByteArray& json);
    // The newest release later than `current` that carries a signature; a release without one is never
    // offered, so an older signed one may be.
    std::optional<UpdateItem> newest(const QString& current) const;
    // -1, 0 or 1; parts that are not numbers count as 0, missing parts as 0.
    static int compareVersions(const QString& a, const QString& b);
};

} // namespace tessary
