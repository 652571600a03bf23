#pragma once

namespace tessary {

// A visit of a mini app, timed until the screen reports its first load outcome.
struct MiniAppLoadVisit {
    enum class Outcome { ready, empty, partial, error, accessRequired, cancelled, local };
};

} // namespace tessary
