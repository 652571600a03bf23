#pragma once

#include "StandInBackend/StandInServer.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace tessary::standin {

// An update feed and its packages, signed with a key pair made when the stand-in starts: nothing
// secret is kept anywhere else. The feed lists a signed release and a newer unsigned one.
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
    };

    UpdatesModule();
    void install(StandInServer& server) override;

    // The public half of the signing key, 32 bytes.
    const QByteArray& publicKey() const { return publicKey_; }
    QByteArray sign(const QByteArray& bytes) const;

    // What the feed lists, newest last; tests change it.
    std::vector<Release> releases;

private:
    QByteArray publicKey_;
    QByteArray secretKey_;
    StandInServer* server_ = nullptr;
};

} // namespace tessary::standin
