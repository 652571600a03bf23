#include "Tessary/features/chat/ConversationReplySound.h"

#include "Tessary/platform/MediaPart.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessary {

ConversationReplySound::ConversationReplySound(QObject* parent) : QObject(parent), pcm_(samples()) { }

ConversationReplySound::~ConversationReplySound() = default;

QByteArray ConversationReplySound::samples()
{
    // Two 25 ms ticks of a decaying 1.2 kHz tone, 20 ms apart.
    constexpr double tick = 0.025;
    constexpr double gap = 0.020;
    const int tickSamples = int(tick * sampleRate);
    const int gapSamples = int(gap * sampleRate);
    QByteArray pcm;
    pcm.reserve((2 * tickSamples + gapSamples) * 2);
    const auto put = [&pcm](double value) {
        const qint16 sample = qint16(std::lround(std::clamp(value, -1.0, 1.0) * 9000));
        char bytes[2];
        qToLittleEndian(sample, bytes);
        pcm.append(bytes, 2);
    };
    for (int burst = 0; burst < 2; ++burst) {
        for (int i = 0; i < tickSamples; ++i) {
            const double t = double(i) / sampleRate;
            put(std::sin(2 * std::numbers::pi * 1200 * t) * std::exp(-t * 120));
        }
        if (burst == 0) {
            for (int i = 0; i < gapSamples; ++i)
                put(0);
        }
    }
    return pcm;
}

void ConversationReplySound::play()
{
    if (output_)
        return; // one sound at a time
    // The first sound loads the media part.
    MediaPart* media = MediaPart::shared();
    if (!media)
        return;
    output_ = media->pcmOutput(QString(), sampleRate, 1, 1.0);
    if (!output_)
        return;
    const bool started = output_->start(pcm_, false, [this] {
        // Dropped on the next turn: the output is still reporting its end.
        QMetaObject::invokeMethod(
            this, [this] { output_.reset(); }, Qt::QueuedConnection);
    });
    if (!started)
        output_.reset();
}

} // namespace tessary
