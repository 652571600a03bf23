#pragma once

namespace tessary::EmbeddedWeb {

// What the embedded web view needs before the application object exists: contexts it can share
// with the window, and, for a process running as root (where Chromium refuses its sandbox), the
// sandbox turned off.
void prepareBeforeApplication();

} // namespace tessary::EmbeddedWeb
