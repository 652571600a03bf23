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
    QByteArray sha256; // the package's SHA-256 digest, 32 bytes
    QByteArray signature; // Ed25519 over `statement()`; empty when the feed gives none
    QString notes;

    // What the signature covers, so that nothing the user is offered can be changed apart from it: the
    // version, the size, the digest of the bytes and the notes, one to a line, the notes last.
    QByteArray statement() const;
};

// The feed: {"items": [{"version", "url", "length", "sha256" (hex), "ed_signature" (base64, optional),
// "notes" (optional)}]}.
struct UpdateFeed {
    std::vector<UpdateItem> items;

    // Throws json::DecodeError for anything that is not such a feed.
    static UpdateFeed parse(const QByteArray& json);
    // The newest release later than `current` that carries a signature and a version of dotted numbers; a
    // release without a signature is never offered, so an older signed one may be.
    std::optional<UpdateItem> newest(const QString& current) const;
    // -1, 0 or 1; parts that are not numbers count as 0, missing parts as 0.
    static int compareVersions(const QString& a, const QString& b);
    // One to four parts of one to nine digits each, "0.2.0".
    static bool isVersion(const QString& version);
};

} // namespace tessary
