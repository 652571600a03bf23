#include "Tessary/features/chat/ConversationReplySound.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tessary {

ConversationReplySound::ConversationReplySound(QObject* parent) : QObject(parent), pcm_(samples()) {}

ConversationReplySound::~ConversationReplySound()
{
    finish();
}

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
    if (sink_)
        return; // one sound at a time
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return;
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return;
    sink_ = new QAudioSink(device, format, this);
    buffer_ = new QBuffer(&pcm_, this);
    buffer_->open(QIODevice::ReadOnly);
    connect(sink_, &QAudioSink::stateChanged, this, [this](QAudio::State state) {
        if (state == QAudio::IdleState || state == QAudio::StoppedState)
            finish();
    });
    sink_->start(buffer_);
}

void ConversationReplySound::finish()
{
    if (!sink_)
        return;
    QAudioSink* sink = sink_;
    QBuffer* buffer = buffer_;
    sink_ = nullptr;
    buffer_ = nullptr;
    sink->disconnect(this);
    sink->stop();
    sink->deleteLater();
    buffer->deleteLater();
}

} // namespace tessary
