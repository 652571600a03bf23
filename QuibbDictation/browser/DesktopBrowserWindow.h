#pragma once

#include "TessaryCore/dictation/DictationMessage.h"

#include <QPointer>
#include <QSslCertificate>
#include <QUrl>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWidget>

#include <functional>
#include <optional>

class QWebEngineProfile;
#include <QWebEngineView>

namespace tessary {

// Whether the page's main frame may go to `url`: https on exactly the page's host, with no port,
// user name or password. Nothing else is opened, here or elsewhere.
bool browserNavigationAllowed(const QUrl& url, const QString& host);

// Whether a certificate the browser refused for `host` may still be accepted: only when the one
// complaint is an unknown authority and the chain verifies, name included, against the trusted roots
// of the default TLS settings (the system's and those of TESSARY_CA_CERTIFICATES).
bool browserCertificateTrusted(QWebEngineCertificateError::Type type, const QList<QSslCertificate>& chain,
                               const QString& host);

// A page that keeps its main frame on one host and opens no new windows; a certificate is accepted
// only as above.
class BrowserPage : public QWebEnginePage {
    Q_OBJECT
public:
    BrowserPage(QString host, QWebEngineProfile* profile, QObject* parent = nullptr);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    QString m_host;
};

// The helper's browser window: one page of the web application, signed in through a session
// cookie held in an off-the-record profile that dies with the window. At most one window is open.
class DesktopBrowserWindow : public QObject {
    Q_OBJECT
public:
    using LoadPage = std::function<void(QWebEngineView*, const QUrl&)>;

    explicit DesktopBrowserWindow(LoadPage loadPage = standardLoad(), QObject* parent = nullptr);
    ~DesktopBrowserWindow() override;

    // `completion` runs once: no text when the page is loading, else the failure to report.
    // `closed` runs once when that window closes, however it closes.
    void open(const DesktopBrowserRequestWire& request, const QString& id, std::function<void()> closed,
              std::function<void(std::optional<QString>)> completion);
    void close();

    std::optional<QString> id() const { return m_id; }
    QWidget* window() const { return m_window; }
    QWebEngineView* webView() const { return m_view; }
    bool showingError() const { return m_showingError; }
    // The failure sheet (a navigation error or a crashed page).
    void showFailure();

    static LoadPage standardLoad();

private:
    void closing();

    LoadPage m_loadPage;
    QPointer<QWidget> m_window;
    QPointer<QWebEngineView> m_view;
    std::optional<QString> m_id;
    std::function<void()> m_closed;
    std::optional<QString> m_host;
    bool m_showingError = false;
};

} // namespace tessary
