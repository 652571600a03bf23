#pragma once

#include <QByteArray>
#include <QObject>

#include <memory>

namespace tessary {

class MediaPcmOutput;

// The short sound of a reply arriving in the visible chat, played on the default output.
// Without an output device it does nothing.
class ConversationReplySound : public QObject {
    Q_OBJECT
public:
    explicit ConversationReplySound(QObject* parent = nullptr);
    ~ConversationReplySound() override;

    void play();
    bool playing() const { return output_ != nullptr; }

    // The sound itself: a soft double tick, 16-bit mono PCM at 44.1 kHz, under a tenth of a second.
    static QByteArray samples();
    static constexpr int sampleRate = 44100;

private:
    std::unique_ptr<MediaPcmOutput> output_;
    QByteArray pcm_;
};

} // namespace tessary
