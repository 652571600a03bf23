#pragma once

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace tessary {

// One loaded call recording as the platform plays it. The call-recording player drives it;
// it reports its state through the signals below, on the main thread.
class CallRecordingMedia : public QObject {
    Q_OBJECT
public:
    enum class Status { unknown, ready, failed };

    using QObject::QObject;

    virtual Status status() const = 0;
    // Plays from the current position at `rate` (1 is normal speed).
    virtual void play(float rate) = 0;
    virtual void pause() = 0;
    virtual void setRate(float rate) = 0;
    // Moves exactly to `seconds`, playing on when playing.
    virtual void seek(double seconds) = 0;
    // The length, once known.
    virtual std::optional<double> duration() const = 0;

signals:
    void statusChanged();
    // The position in seconds, about every half second of playback and after each seek.
    void positionTick(double seconds);
    void ended();
    // The audio output it plays through went away.
    void outputLost();
};

// Loads the recording at an https address; no request carries credentials.
using CallRecordingMediaFactory = std::function<std::unique_ptr<CallRecordingMedia>(const QUrl&)>;

} // namespace tessary
