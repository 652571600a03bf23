#pragma once

#include "QuibbUpdater/QuibbUpdaterBridge.h"

#include <QPluginLoader>

#include <memory>

namespace tessary {

// The updater plug-in, started at launch and loaded when it is first asked for (the Help menu, a
// check): until then its code and its network stack stay out of the process. Once loaded it is kept
// for the life of the process.
class DesktopAppUpdater {
public:
    DesktopAppUpdater() = default;
    DesktopAppUpdater(const DesktopAppUpdater&) = delete;
    DesktopAppUpdater& operator=(const DesktopAppUpdater&) = delete;
    static DesktopAppUpdater& shared();

    void start();
    // Loads and starts the plug-in on the first call after start(); none before start() or after a
    // failed load. Main thread only.
    QuibbUpdaterBridge* bridge();
    // The plug-in if it is loaded already, without loading it.
    QuibbUpdaterBridge* loadedBridge() const { return bridge_; }

private:
    void load();

    std::unique_ptr<QPluginLoader> loader_;
    QuibbUpdaterBridge* bridge_ = nullptr;
    bool started_ = false;
    bool tried_ = false;
};

} // namespace tessary
