#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace tessary {

// A window of the dictation helper that shows the web application's live-browser page.
struct DesktopBrowserRequest {
    QUrl pageURL;
    QString apiHost;
    QString token;

    bool operator==(const DesktopBrowserRequest&) const = default;
};

// The browser windows of the dictation helper, as the system-wide dictation client offers them
// over its helper channel. At most one window is open; answers about a window that is no longer
// the open one are dropped. Main thread only; `changed` follows `connected` and `notice`.
class DesktopBrowserHelper : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The channel to the helper is up.
    virtual bool connected() const = 0;
    // What went wrong with the helper connection, for the user.
    virtual std::optional<QString> notice() const = 0;
    // Opens a window under `id`, closing any other first. `closed` runs once when the user closes
    // that window; `completion` runs once: with no message when the window opened, else with the
    // message to show.
    virtual void openBrowser(DesktopBrowserRequest request, QString id, std::function<void()> closed,
                             std::function<void(std::optional<QString>)> completion) = 0;
    // Closes the open window when `id` is absent or names it; forgets its callbacks without calling them.
    virtual void closeBrowser(std::optional<QString> id) = 0;

    // The process-wide helper client, once the application has one; screens that open live
    // browsers find it here.
    static DesktopBrowserHelper* shared() { return instance(); }
    static void setShared(DesktopBrowserHelper* helper) { instance() = helper; }

signals:
    void changed();

private:
    static QPointer<DesktopBrowserHelper>& instance()
    {
        static QPointer<DesktopBrowserHelper> helper;
        return helper;
    }
};

} // namespace tessary
