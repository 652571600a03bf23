/*
 * Synthesizes the ringback WAV in memory: a 44-byte header, then 96000 little-endian samples of
 * two summed sines under a fade envelope. The first call builds the bytes into a function-local
 * static, and later calls return the same array.
 */
#include "TessaryCore/voice/VoiceRingback.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

namespace tessary {

namespace {

constexpr int sampleRate = 16000;
constexpr int sampleCount = 96000; // six seconds
constexpr quint32 dataBytes = sampleCount * 2;

void put32(QByteArray& out, quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.append(b, 4);
}

void put16(QByteArray& out, quint16 v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.append(b, 2);
}

QByteArray make()
{
    QByteArray out;
    out.reserve(44 + static_cast<int>(dataBytes));
    out.append("RIFF", 4);
    // The RIFF size leaves out its own tag and size field: 44 + 192000 - 8 = 192036.
    put32(out, 36 + dataBytes);
    out.append("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1); // PCM
    put16(out, 1); // mono
    put32(out, sampleRate);
    put32(out, sampleRate * 2);
    put16(out, 2);
    put16(out, 16);
    out.append("data", 4);
    put32(out, dataBytes);
    for (int i = 0; i < sampleCount; ++i) {
        const double t = static_cast<double>(i) / sampleRate;
        const double up = t / 0.01;
        const double down = (2.0 - t) / 0.01;
        double g = 1.0;
        // At t = 1.995 the gain is 0.5; past two seconds `down` is negative and the clamp gives
        // silence.
        if (up < 1)
            g = std::max(std::min(up, down), 0.0);
        else if (down < 1)
            g = std::max(down, 0.0);
        // The sum stays within ±12000, so it fits a qint16.
        const double s = (std::sin(t * 2764.601535159018) + std::sin(t * 3015.928947446201)) * g * 6000;
        put16(out, static_cast<quint16>(static_cast<qint16>(s))); // truncation toward zero
    }
    return out;
}

} // namespace

const QByteArray& voiceRingback()
{
    static const QByteArray bytes = make();
    return bytes;
}

} // namespace tessary
