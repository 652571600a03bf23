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

    std::optional<QString> id() const { return m_id; }
    QWidget* window() const { return m_window; }
    WebPage* page() const { return m_window ? m_page : nullptr; }
    bool showingError() const { return m_showingError; }
    // The page's last load succeeded.
    bool loaded() const { return m_loaded; }
    // The failure sheet (a navigation error or a crashed page).
    void showFailure();

    static LoadPage standardLoad();

private:
    void closing();

    LoadPage m_loadPage;
    QPointer<QWidget> m_window;
    WebPage* m_page = nullptr;
    std::optional<QString> m_id;
    std::function<void()> m_closed;
    std::optional<QString> m_host;
    bool m_showingError = false;
    bool m_loaded = false;
};

} // namespace tessary
