#pragma once

#include "TessaryCore/calls/CallRecordingMedia.h"

#include <QPointer>
#include <QSslConfiguration>

#include <chrono>
#include <optional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace tessary {

class MediaPlayback;

// Where a recording may come from and how much of it may be read.
struct QtCallRecordingMediaOptions {
    // Whom the recording's server must prove to be; the system's trust when unset. Read at the first
    // fetch, not when the player is made at start, so that TLS is loaded only for a recording.
    std::optional<QSslConfiguration> tls;
    qint64 maxBytes = 128 * 1024 * 1024;
    std::chrono::milliseconds deadline{300000};
};

// A call recording played by the media part (Qt Multimedia). The recording is first fetched whole over https,
// within a size and time limit and with nothing of the user's session on the request, then
// played from memory.
class QtCallRecordingMedia : public CallRecordingMedia {
    Q_OBJECT
public:
    using Options = QtCallRecordingMediaOptions;

    // How often the position is reported while playing.
    static constexpr double tickSeconds = 0.5;

    QtCallRecordingMedia(const QUrl& url, std::shared_ptr<QNetworkAccessManager> network, Options options);
    ~QtCallRecordingMedia() override;

    // Makes players that share one network session without cookies.
    static CallRecordingMediaFactory factory(Options options = {});

    Status status() const override { return status_; }
    void play(float rate) override;
    void pause() override;
    void setRate(float rate) override;
    void seek(double seconds) override;
    std::optional<double> duration() const override;

private:
    void fetch(const QUrl& url, const Options& options);
    void setStatus(Status status);
    void reportPosition(qint64 milliseconds, bool always);

    std::shared_ptr<QNetworkAccessManager> network_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    QPointer<QNetworkReply> reply_;
    std::unique_ptr<MediaPlayback> player_;
    Status status_ = Status::unknown;
    double lastTick_ = -1;
};

} // namespace tessary
