#pragma once

#include <stdexcept>

namespace tessary {

// What an operation throws when it stops before doing anything, the way a cancelled task does:
// callers treat it as "nothing happened", never as a failure to show.
struct CancellationError : std::runtime_error {
    CancellationError() : std::runtime_error("cancelled") { }
};

} // namespace tessary
