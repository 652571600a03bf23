#pragma once

#include "TessaryCore/dictation/DictationMessage.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

namespace tessary {

class WebPage;

// Whether the page's main frame may go to `url`: https on exactly the page's host, with no port,
// user name or password. Nothing else is opened, here or elsewhere.
bool browserNavigationAllowed(const QUrl& url, const QString& host);

// The helper's browser window: one page of the web application, signed in through a session
// cookie held in an off-the-record profile that dies with the window. At most one window is open.
// The browser engine is loaded with the first window: the helper at rest holds none of it.
// A certificate is accepted only as WebPage says (an unknown authority that the trusted roots vouch for).
class DesktopBrowserWindow : public QObject {
    Q_OBJECT
public:
    using LoadPage = std::function<void(WebPage&, const QUrl&)>;

    explicit DesktopBrowserWindow(LoadPage loadPage = standardLoad(), QObject* parent = nullptr);
    ~DesktopBrowserWindow() override;

    // `completion` runs once: no text when the page is loading, else the failure to report.
    // `closed` runs once when that window closes, however it closes.
    void open(const DesktopBrowserRequestWire& request, const QString& id, std::function<void()> closed,
              std::function<void(std::optional<QString>)> completion);
    void close();

    std::optional<QString> id() const { return id_; }
    QWidget* window() const { return window_; }
    WebPage* page() const { return window_ ? page_ : nullptr; }
    bool showingError() const { return showingError_; }
    // The page's last load succeeded.
    bool loaded() const { return loaded_; }
    // The failure sheet (a navigation error or a crashed page).
    void showFailure();

    static LoadPage standardLoad();

private:
    void closing();

    LoadPage loadPage_;
    QPointer<QWidget> window_;
    WebPage* page_ = nullptr;
    std::optional<QString> id_;
    std::function<void()> closed_;
    std::optional<QString> host_;
    bool showingError_ = false;
    bool loaded_ = false;
};

} // namespace tessary
