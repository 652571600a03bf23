#pragma once

#include <QtPlugin>

namespace tessary {

// The call interface of the updater plug-in; its root object implements it.
class QuibbUpdaterBridge {
public:
    virtual ~QuibbUpdaterBridge() = default;
    virtual bool canCheckForUpdates() const = 0;
    virtual void startUpdater() = 0;
    virtual void checkForUpdates() = 0;
};

} // namespace tessary

#define QuibbUpdaterBridge_iid "com.tessaryhq.QuibbUpdaterBridge/1.0"
Q_DECLARE_INTERFACE(tessary::QuibbUpdaterBridge, QuibbUpdaterBridge_iid)
