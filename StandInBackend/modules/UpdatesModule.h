#pragma once

#include "StandInBackend/StandInServer.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace tessary::standin {

// An update feed and its packages, signed with a key pair made when the stand-in starts: nothing
// secret is kept anywhere else. The feed lists a signed release and a newer unsigned one; a signature
// covers the release's version, size, package digest and notes together.
class UpdatesModule : public StandInModule {
public:
    struct Release {
        QString version;
        QString name; // the package's file name under /updates/packages/
        QByteArray bytes;
        bool signedRelease = true;
        std::optional<QByteArray> signature; // replaces the real one (tests of a bad signature)
        std::optional<qint64> length; // replaces the real length
        std::optional<QString> url; // replaces the package's address
        QString notes;
        bool endless = false; // the package is sent without end (until `endlessBytes`), with no length
        std::optional<QByteArray> served; // sent in place of the signed bytes
    };
    // Where an endless package stops, so that a client that reads on for ever still ends.
    static constexpr qint64 endlessBytes = 32 * 1024 * 1024;

    UpdatesModule();
    void install(StandInServer& server) override;

    // The public half of the signing key, 32 bytes.
    const QByteArray& publicKey() const { return publicKey_; }
    QByteArray sign(const QByteArray& bytes) const;
    // The signature the feed lists for the release as it stands (its overrides left out).
    QByteArray signatureOf(const Release& release) const;

    // Bytes of endless packages sent so far.
    qint64 endlessSent = 0;

    // What the feed lists, newest last; tests change it.
    std::vector<Release> releases;

private:
    void sendEndlessly(std::shared_ptr<StreamWriter> writer);

    QByteArray publicKey_;
    QByteArray secretKey_;
    StandInServer* server_ = nullptr;
};

} // namespace tessary::standin
