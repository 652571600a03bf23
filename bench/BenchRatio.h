#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <utility>

namespace tessary::bench {

// A cost at a large size over the same cost at a small one: the figure a "stays flat" goal reads.
// `make(size)` builds what a step runs on; `step(built)` is timed, alternating between the sizes so
// that both see the same machine. Reports the ratio and each size's mean time per step.
// `undo(built)`, untimed, puts a subject back as it was before the step.
template <typename Make, typename Step, typename Undo>
void ratioOf(benchmark::State& state, int small, int large, Make make, Step step, Undo undo)
{
    auto smallSubject = make(small);
    auto largeSubject = make(large);
    using Clock = std::chrono::steady_clock;
    const auto timed = [&step](auto& subject) {
        const auto start = Clock::now();
        step(subject);
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    double smallSeconds = 0;
    double largeSeconds = 0;
    // The sizes take turns at going first: the first step after the undos meets what they left (memory
    // given back to the system, caches full of the other subject), and that must not fall on one size.
    bool smallFirst = true;
    for (auto _ : state) {
        if (smallFirst) {
            smallSeconds += timed(smallSubject);
            largeSeconds += timed(largeSubject);
        } else {
            largeSeconds += timed(largeSubject);
            smallSeconds += timed(smallSubject);
        }
        smallFirst = !smallFirst;
        state.PauseTiming();
        undo(smallSubject);
        undo(largeSubject);
        state.ResumeTiming();
    }
    const double steps = double(state.iterations());
    state.counters["ratio"] = smallSeconds > 0 ? largeSeconds / smallSeconds : 0;
    state.counters["small_us"] = smallSeconds / steps * 1e6;
    state.counters["large_us"] = largeSeconds / steps * 1e6;
}

template <typename Make, typename Step>
void ratioOf(benchmark::State& state, int small, int large, Make make, Step step)
{
    ratioOf(state, small, large, std::move(make), std::move(step), [](auto&) {});
}

} // namespace tessary::bench
