#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

namespace tessary {

// One running instance per user. The first launch takes a lock and listens on a socket in the user's
// runtime folder; a later launch finds the lock taken and hands one line over the socket instead. Each end
// checks the other's user id (SO_PEERCRED): a peer of another user is dropped before anything is read.
class InstanceChannel : public QObject {
    Q_OBJECT
public:
    static constexpr qsizetype maxMessageBytes = 8 * 1024;

    enum class Claim {
        first, // the lock is ours: listen
        running, // another instance holds it: send
        unavailable, // no lock can be made here: run alone
    };

    // `folder` holds the lock and the socket, both named after `name`.
    InstanceChannel(QString folder, QString name, QObject* parent = nullptr);
    ~InstanceChannel() override;

    // The user's runtime folder.
    static QString runtimeFolder();

    // Takes the instance lock, held until this object goes. Needs no event loop.
    Claim claim();
    // Listens for later launches; needs the lock and an application object. On failure the lock is let go.
    bool listen();
    // Hands `message` (one line, without line breaks) to the running instance and waits for its receipt,
    // retrying while that instance is still starting. Needs no event loop.
    bool send(const QByteArray& message, int timeoutMs) const;

    QString socketPath() const;
    // How long a connected peer may take to deliver its line.
    void setPeerTimeout(int ms) { peerTimeoutMs_ = ms; }

signals:
    void received(const QByteArray& message);

private:
    void accept();
    void read(QLocalSocket* socket);

    QString folder_;
    QString name_;
    int lockFd_ = -1;
    int peerTimeoutMs_ = 2000;
    QLocalServer* server_ = nullptr;
};

} // namespace tessary
