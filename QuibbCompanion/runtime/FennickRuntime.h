#pragma once

namespace tessary {

// The companion program: started by the application's bridge with its pipes as standard streams.
struct FennickRuntime {
    // Builds the companion on the running application and enters its event loop; returns its exit code.
    static int run();
};

} // namespace tessary
