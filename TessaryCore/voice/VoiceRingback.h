#pragma once

#include <QByteArray>

namespace tessary {

// The ringback heard while a call is set up: a WAV file (16 kHz, mono, 16-bit) of two seconds of
// 440 Hz plus 480 Hz with 10 ms fades, then four seconds of silence; looped it gives the
// telephone cadence. Made once per process.
const QByteArray& voiceRingback();

} // namespace tessary
