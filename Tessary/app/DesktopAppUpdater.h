#pragma once

#include "QuibbUpdater/QuibbUpdaterBridge.h"

#include <QPluginLoader>

#include <memory>

namespace tessary {

// Loads the updater plug-in at launch and keeps it for the life of the process.
class DesktopAppUpdater {
public:
    DesktopAppUpdater() = default;
    DesktopAppUpdater(const DesktopAppUpdater&) = delete;
    DesktopAppUpdater& operator=(const DesktopAppUpdater&) = delete;
    static DesktopAppUpdater& shared();

    void start();
    QuibbUpdaterBridge* bridge() const { return bridge_; }

private:
    std::unique_ptr<QPluginLoader> loader_;
    QuibbUpdaterBridge* bridge_ = nullptr;
};

} // namespace tessary
