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
    TESSARY_ENUM_STRINGS(Phase, requested, activated, recording, finishRequested, processing, completed, failed,
                         cancelled, inserted, retryRequested)
};

template <>
struct EnumStrings<Source> {
    TESSARY_ENUM_STRINGS(Source, app, keyboard)
};

} // namespace json

} // namespace tessary
