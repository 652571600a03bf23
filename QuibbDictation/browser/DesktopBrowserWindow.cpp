#include "QuibbDictation/browser/DesktopBrowserWindow.h"
#include "QuibbDictation/ui/WindowPlacement.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMessageBox>
#include <QNetworkRequest>
#include <QScreen>
#include <QSslCertificate>
#include <QSslError>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEngineCookieStore>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace tessary {

namespace {

const QString closedText = QStringLiteral("Browser was closed.");

// The window: the web view as its content, reporting its closing once. The page goes before
// its profile.
class BrowserWindowWidget : public QWidget {
public:
    std::function<void()> willClose;
    QWebEngineProfile* profile = nullptr;
    QWebEngineView* view = nullptr;

    ~BrowserWindowWidget() override
    {
        if (view) {
            delete view->page();
            delete view;
        }
        delete profile;
    }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (auto handler = std::exchange(willClose, {}))
            handler();
        QWidget::closeEvent(event);
    }
};

} // namespace

bool browserNavigationAllowed(const QUrl& url, const QString& host)
{
    return url.isValid() && url.scheme() == u"https" && url.host() == host && url.port() == -1
           && url.userName().isEmpty() && url.password().isEmpty();
}

BrowserPage::BrowserPage(QString host, QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent), m_host(std::move(host))
{
    connect(this, &QWebEnginePage::certificateError, this, [](QWebEngineCertificateError error) {
        if (browserCertificateTrusted(error.type(), error.certificateChain(), error.url().host()))
            error.acceptCertificate();
        else
            error.rejectCertificate();
    });
}

bool browserCertificateTrusted(QWebEngineCertificateError::Type type, const QList<QSslCertificate>& chain,
                               const QString& host)
{
    // Only an authority the browser doesn't know may be vouched for, and only by the trusted
    // roots of the default TLS settings, with the name checked again: nothing else is waved through.
    if (type != QWebEngineCertificateError::CertificateAuthorityInvalid || chain.isEmpty() || host.isEmpty())
        return false;
    return QSslCertificate::verify(chain, host).isEmpty();
}

bool BrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame)
{
    return !isMainFrame || browserNavigationAllowed(url, m_host);
}

QWebEnginePage* BrowserPage::createWindow(WebWindowType)
{
    return nullptr; // new windows are refused
}

DesktopBrowserWindow::DesktopBrowserWindow(LoadPage loadPage, QObject* parent)
    : QObject(parent), m_loadPage(std::move(loadPage))
{
}

DesktopBrowserWindow::~DesktopBrowserWindow()
{
    if (m_window) {
        static_cast<BrowserWindowWidget*>(m_window.data())->willClose = {};
        delete m_window.data();
    }
}

DesktopBrowserWindow::LoadPage DesktopBrowserWindow::standardLoad()
{
    return [](QWebEngineView* view, const QUrl& url) {
        // The profile's own cache rules; the view gives up on its own after Chromium's timeouts.
        view->load(QWebEngineHttpRequest(url));
    };
}

void DesktopBrowserWindow::open(const DesktopBrowserRequestWire& request, const QString& id,
                                std::function<void()> closed, std::function<void(std::optional<QString>)> completion)
{
    const auto cookie = request.sessionCookie();
    if (!cookie) {
        completion(QStringLiteral("Browser address is invalid."));
        return;
    }
    close();

    auto* window = new BrowserWindowWidget;
    window->setWindowTitle(QStringLiteral("Quibb Browser"));
    window->setMinimumSize(640, 480);
    window->resize(1100, 760);
    window->profile = new QWebEngineProfile; // no storage name: off the record, nothing on disk
    window->profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    window->profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    window->view = new QWebEngineView(window);
    const QString host = request.pageURL.host();
    auto* page = new BrowserPage(host, window->profile);
    window->view->setPage(page);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(window->view);
    window->willClose = [this] { closing(); };

    QPointer<DesktopBrowserWindow> self(this);
    connect(page, &QWebEnginePage::loadingChanged, this, [self, window](const QWebEngineLoadingInfo& info) {
        // A stopped load (a refused or replaced navigation) is no failure.
        if (self && self->m_window == window && info.status() == QWebEngineLoadingInfo::LoadFailedStatus)
            self->showFailure();
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [self, window] {
        if (self && self->m_window == window)
            self->showFailure();
    });

    m_window = window;
    m_view = window->view;
    m_id = id;
    m_closed = std::move(closed);
    m_host = host;
    m_showingError = false;

    centreOnScreen(window);
    window->show();
    window->raise();
    window->activateWindow();

    window->profile->cookieStore()->setCookie(*cookie, QUrl(QStringLiteral("https://") + request.apiHost));
    // The cookie is set on the profile's own sequence; the page is asked for after it.
    const QPointer<QWidget> guard(window);
    const QPointer<QWebEngineView> view(window->view);
    const QUrl pageURL = request.pageURL;
    QTimer::singleShot(0, this, [self, guard, view, pageURL, completion = std::move(completion)] {
        if (!self || !guard || !view || self->m_window != guard || !guard->isVisible()) {
            completion(closedText);
            return;
        }
        self->m_loadPage(view, pageURL);
        completion(std::nullopt);
    });
}

void DesktopBrowserWindow::showFailure()
{
    if (!m_window || m_showingError)
        return;
    m_showingError = true;
    auto* box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Browser unavailable"),
                                QStringLiteral("Browser unavailable"), QMessageBox::NoButton, m_window);
    box->setInformativeText(QStringLiteral("Close this window and open the browser again from Quibb."));
    box->addButton(QStringLiteral("Close"), QMessageBox::AcceptRole);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<QWidget> window(m_window);
    QPointer<DesktopBrowserWindow> self(this);
    connect(box, &QMessageBox::finished, this, [self, window] {
        if (self && window && self->m_window == window)
            self->close();
    });
    box->open();
}

void DesktopBrowserWindow::close()
{
    if (m_window)
        m_window->close();
}

void DesktopBrowserWindow::closing()
{
    QWidget* window = m_window;
    if (m_view) {
        m_view->page()->disconnect(this);
        m_view->stop();
        m_view->setHtml(QString());
    }
    m_view = nullptr;
    m_window = nullptr;
    m_id.reset();
    m_host.reset();
    if (window)
        window->deleteLater();
    if (auto closed = std::exchange(m_closed, {}))
        closed();
}

} // namespace tessary
