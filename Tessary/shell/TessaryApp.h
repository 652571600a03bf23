/*
 * Declares the root object that holds the settings, the window and the start-up services.
 * Constructing it does the wiring; show() then brings the window up.
 */
#pragma once

#include <QObject>
#include <QSettings>

#include <memory>

namespace tessary {

class AppDelegate;
class DesktopNotificationCenter;
class MacWindowHost;
class TessaryWindow;
class ThemeTraitsSource;
class UnixSignalQuit;

// The application: wires the process-wide services once at start-up and owns the one window.
class TessaryApp : public QObject {
    Q_OBJECT
public:
    explicit TessaryApp(QObject* parent = nullptr);
    ~TessaryApp() override;

    AppDelegate* delegate() const { return delegate_; }
    TessaryWindow* window() const { return window_.get(); }
    void show();

private:
    QSettings settings_;
    ThemeTraitsSource* traits_ = nullptr;
    UnixSignalQuit* signals_ = nullptr;
    DesktopNotificationCenter* notifications_ = nullptr;
    AppDelegate* delegate_ = nullptr;
    // Held by unique_ptr, not by a QObject parent, so it is destroyed with the members, before
    // this object's children.
    std::unique_ptr<TessaryWindow> window_;
    MacWindowHost* windowHost_ = nullptr;
};

} // namespace tessary
