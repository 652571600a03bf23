/*
 * Serves a JSON feed of releases and the packages it points at, signed with an Ed25519 key pair
 * drawn in the constructor. Both routes read `releases` when a request comes in, so a changed
 * release shows in the next answer. Overrides on a release replace what is listed or sent, while
 * digest and signature are computed from its own `bytes`. An endless package leaves the normal
 * path and is fed by a timer.
 */
#include "StandInBackend/modules/UpdatesModule.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QTimer>

#include <sodium.h>

namespace tessary::standin {

namespace {

// Made up, but shaped like a package: a few KiB that differ between releases.
QByteArray packageBytes(const QString& version)
{
    QByteArray bytes = "Tessary " + version.toUtf8() + " package\n";
    // right(64) returns the whole array while it is shorter, so the 22-byte header of "0.2.0"
    // doubles to 44 and 88, then grows by 64 a turn to 4120 bytes.
    while (bytes.size() < 4096)
        bytes += bytes.right(64);
    return bytes;
}

} // namespace

UpdatesModule::UpdatesModule()
{
    // A repeated start returns 1, which is no failure; a negative result is.
    if (sodium_init() < 0)
        qFatal("libsodium could not start");
    // libsodium writes through raw pointers, so both arrays need their full size before the call.
    publicKey_.resize(crypto_sign_PUBLICKEYBYTES);
    secretKey_.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey_.data()),
                        reinterpret_cast<unsigned char*>(secretKey_.data()));
    releases = {
        Release{QStringLiteral("0.2.0"), QStringLiteral("tessary-0.2.0.tar.gz"), packageBytes(QStringLiteral("0.2.0")),
                true, std::nullopt, std::nullopt, std::nullopt,
                QStringLiteral("Sharing into Quibb and the desktop companion.")},
        Release{QStringLiteral("0.3.0"), QStringLiteral("tessary-0.3.0-unsigned.tar.gz"),
                packageBytes(QStringLiteral("0.3.0")), false, std::nullopt, std::nullopt, std::nullopt,
                QStringLiteral("Never signed: never offered.")},
    };
}

namespace {

QByteArray digestOf(const UpdatesModule::Release& release)
{
    return QCryptographicHash::hash(release.bytes, QCryptographicHash::Sha256);
}

} // namespace

QByteArray UpdatesModule::signatureOf(const Release& release) const
{
    // One field to a line, the notes last: "Tessary update", version, size, digest in hex, notes.
    return sign("Tessary update\n" + release.version.toUtf8() + '\n' + QByteArray::number(release.bytes.size()) + '\n'
                + digestOf(release).toHex() + '\n' + release.notes.toUtf8());
}

QByteArray UpdatesModule::sign(const QByteArray& bytes) const
{
    QByteArray signature(crypto_sign_BYTES, Qt::Uninitialized);
    // The length pointer may be null because a detached signature has the fixed size
    // crypto_sign_BYTES.
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(bytes.constData()),
                         static_cast<unsigned long long>(bytes.size()),
                         reinterpret_cast<const unsigned char*>(secretKey_.constData()));
    return signature;
}

void UpdatesModule::install(StandInServer& server)
{
    server_ = &server;
    server.route("GET", QStringLiteral("/updates/appcast.json"), [this](const Request&) {
        QJsonArray items;
        for (const Release& r : releases) {
            QJsonObject item{
                {"version", r.version},
                {"url", r.url.value_or(server_->baseUrl().toString() + QStringLiteral("/updates/packages/") + r.name)},
                {"length", r.length.value_or(r.bytes.size())},
                {"sha256", QString::fromLatin1(digestOf(r).toHex())},
                {"notes", r.notes}};
            // An unsigned release has no `ed_signature` key at all, rather than an empty one.
            if (r.signedRelease)
                item.insert("ed_signature", QString::fromLatin1(r.signature.value_or(signatureOf(r)).toBase64()));
            items.append(item);
        }
        return Response::json(QJsonObject{{"items", items}});
    });
    server.streamRoute("GET", QStringLiteral("/updates/packages/{name}"),
                       [this](const Request& request, std::shared_ptr<StreamWriter> writer) {
                           const HeaderList type{qMakePair(QByteArray("Content-Type"), QByteArray("application/gzip"))};
                           for (const Release& r : releases) {
                               if (r.name != request.params.value(QStringLiteral("name")))
                                   continue;
                               if (!r.endless) {
                                   // With `served` set, the body no longer matches the digest in
                                   // the feed, which is still taken from `bytes`.
                                   writer->respond(Response{200, type, r.served.value_or(r.bytes)});
                                   return;
                               }
                               writer->begin(200, type);
                               sendEndlessly(std::move(writer));
                               return;
                           }
                           writer->respond(Response::error(404, QStringLiteral("Not found")));
                       });
}

void UpdatesModule::sendEndlessly(std::shared_ptr<StreamWriter> writer)
{
    // Large pieces for as long as the client reads, up to the stand-in's own end.
    auto* timer = new QTimer(server_);
    // The timer belongs to the server and ends with it; the captured writer stays alive between
    // ticks. `endlessSent` runs on across downloads, so they share one budget of 32 MiB, or 512
    // pieces of 64 KiB.
    QObject::connect(timer, &QTimer::timeout, timer, [this, timer, writer] {
        if (!writer->isOpen() || endlessSent >= endlessBytes) {
            writer->finish();
            timer->deleteLater();
            return;
        }
        const QByteArray piece(64 * 1024, '\x1f');
        writer->write(piece);
        endlessSent += piece.size();
    });
    timer->start(1);
}

} // namespace tessary::standin
