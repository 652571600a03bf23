#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <array>

namespace tessary {

// The stages of one keyboard dictation, from the keyboard's request to its end.
enum class Phase {
    requested,
    activated,
    recording,
    finishRequested,
    processing,
    completed,
    failed,
    cancelled,
    inserted,
    retryRequested,
};

// Whether the dictation is still under way (every phase but the four ends).
constexpr bool isBusy(Phase phase)
{
    switch (phase) {
    case Phase::completed:
    case Phase::failed:
    case Phase::cancelled:
    case Phase::inserted: return false;
    default: return true;
    }
}

// Where a dictation was started.
enum class Source { app, keyboard };

namespace json {

template <>
struct EnumStrings<Phase> {
    static constexpr std::array values{
        std::pair{Phase::requested, "requested"},   std::pair{Phase::activated, "activated"},
        std::pair{Phase::recording, "recording"},   std::pair{Phase::finishRequested, "finishRequested"},
        std::pair{Phase::processing, "processing"}, std::pair{Phase::completed, "completed"},
        std::pair{Phase::failed, "failed"},         std::pair{Phase::cancelled, "cancelled"},
        std::pair{Phase::inserted, "inserted"},     std::pair{Phase::retryRequested, "retryRequested"}};
};

template <>
struct EnumStrings<Source> {
    static constexpr std::array values{std::pair{Source::app, "app"}, std::pair{Source::keyboard, "keyboard"}};
};

} // namespace json

} // namespace tessary
