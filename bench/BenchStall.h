#pragma once

#include "bench/BenchApplication.h"
#include "tests/support/HostileMedia.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

namespace tessary::bench {

// The window thread's longest gap between two turns of its event loop while it runs.
class StallMeter {
public:
    StallMeter()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(1);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        longest_ = 0;
        clock_.start();
        last_ = 0;
        timer_.start();
    }
    double stop()
    {
        tick();
        timer_.stop();
        return double(longest_) / 1e6;
    }

private:
    void tick()
    {
        const qint64 now = clock_.nsecsElapsed();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 longest_ = 0;
};

struct Outcome {
    bool shown = false;
    qint64 rendererPeak = 0;
};

// Runs `begin` (which starts the work and sets `finished` when the result is on screen) with the
// window's event loop turning, and reports the time until then (decode_ms), the longest the
// window's thread went without running its event loop (stall_ms), the growth of this process's
// peak memory (peak_MB), a helper's largest memory seen (renderer_MB) and what was shown (shown
// = 1, refused or cut off = 0).
inline void measure(benchmark::State& state, const std::function<void(Outcome&, bool&)>& begin, int limitMs = 300000)
{
    application();
    using test::PeakMemory;
    Outcome outcome;
    double stall = 0;
    double elapsed = 0;
    qint64 peak = 0;
    for (auto _ : state) {
        bool finished = false;
        const qint64 before = PeakMemory::residentBytes().value_or(0);
        PeakMemory::reset();
        StallMeter meter;
        QElapsedTimer clock;
        clock.start();
        meter.start();
        begin(outcome, finished);
        QDeadlineTimer deadline(limitMs);
        // The loop sleeps until its next event, as a window's does: a loop that polls without
        // sleeping is a processor hog to the system, which then makes the window wait its turn
        // behind the helpers and pool threads it competes with.
        while (!finished && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        stall = meter.stop();
        elapsed = double(clock.nsecsElapsed()) / 1e6;
        peak = PeakMemory::peakBytes().value_or(0) - before;
        if (!finished)
            state.SkipWithError("no result within the time allowed");
    }
    state.counters["decode_ms"] = elapsed;
    state.counters["stall_ms"] = stall;
    state.counters["peak_MB"] = double(std::max<qint64>(peak, 0)) / 1e6;
    state.counters["renderer_MB"] = double(outcome.rendererPeak) / 1e6;
    state.counters["shown"] = outcome.shown ? 1 : 0;
}

} // namespace tessary::bench
