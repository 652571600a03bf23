#include "StandInBackend/modules/UpdatesModule.h"

#include <QJsonArray>

#include <sodium.h>

namespace tessary::standin {

namespace {

// Made up, but shaped like a package: a few KiB that differ between releases.
QByteArray packageBytes(const QString& version)
{
    QByteArray bytes = "Tessary " + version.toUtf8() + " package\n";
    while (bytes.size() < 4096)
        bytes += bytes.right(64);
    return bytes;
}

} // namespace

UpdatesModule::UpdatesModule()
{
    if (sodium_init() < 0)
        qFatal("libsodium could not start");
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

QByteArray UpdatesModule::sign(const QByteArray& bytes) const
{
    QByteArray signature(crypto_sign_BYTES, Qt::Uninitialized);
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
                {"notes", r.notes}};
            if (r.signedRelease)
                item.insert("ed_signature", QString::fromLatin1(r.signature.value_or(sign(r.bytes)).toBase64()));
            items.append(item);
        }
        return Response::json(QJsonObject{{"items", items}});
    });
    server.route("GET", QStringLiteral("/updates/packages/{name}"), [this](const Request& request) {
        for (const Release& r : releases) {
            if (r.name == request.params.value(QStringLiteral("name"))) {
                Response response;
                response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/gzip")));
                response.body = r.bytes;
                return response;
            }
        }
        return Response::error(404, QStringLiteral("Not found"));
    });
}

} // namespace tessary::standin
