#pragma once

#include <QObject>

class QSocketNotifier;

namespace tessary {

// Turns SIGTERM and SIGINT into a clean quit of the event loop (self-pipe read by a socket notifier).
class UnixSignalQuit : public QObject {
    Q_OBJECT
public:
    explicit UnixSignalQuit(QObject* parent = nullptr);
    ~UnixSignalQuit() override;

    bool installed() const { return notifier_ != nullptr; }

signals:
    void received(int signal);

private:
    void drain();
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace tessary
