#pragma once

class QWidget;

namespace tessary {

// A small borderless window that floats above the others on every workspace, never takes the keyboard
// focus, stays out of the task bar and has a clear background where the desktop composites windows.
struct DesktopFloatingWindow {
    // Flags and attributes; call before the window is first shown.
    static void prepare(QWidget* window);
    // Whether the desktop composites windows, so that clear pixels show what lies behind.
    static bool translucent();
};

} // namespace tessary
