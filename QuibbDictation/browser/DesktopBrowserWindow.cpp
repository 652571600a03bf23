#include "QuibbDictation/browser/DesktopBrowserWindow.h"
#include "QuibbDictation/ui/WindowPlacement.h"

#include "Tessary/platform/WebEnginePart.h"
#include "Tessary/ui/kit/KitAlert.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace tessary {

namespace {

const QString closedText = QStringLiteral("Browser was closed.");

// The window: the page as its content, reporting its closing once.
class BrowserWindowWidget : public QWidget {
public:
    std::function<void()> willClose;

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

DesktopBrowserWindow::DesktopBrowserWindow(LoadPage loadPage, QObject* parent)
    : QObject(parent), loadPage_(std::move(loadPage))
{
}

DesktopBrowserWindow::~DesktopBrowserWindow()
{
    if (window_) {
        static_cast<BrowserWindowWidget*>(window_.data())->willClose = {};
        if (page_)
            page_->setEvents({});
        delete window_.data();
    }
}

DesktopBrowserWindow::LoadPage DesktopBrowserWindow::standardLoad()
{
    // The profile's own cache rules; the page gives up on its own after Chromium's timeouts.
    return [](WebPage& page, const QUrl& url) { page.load(url); };
}

void DesktopBrowserWindow::open(const DesktopBrowserRequestWire& request, const QString& id,
                                std::function<void()> closed, std::function<void(std::optional<QString>)> completion)
{
    const auto cookie = request.sessionCookie();
    if (!cookie) {
        completion(QStringLiteral("Browser address is invalid."));
        return;
    }
    // The engine is loaded with the first window asked for.
    WebEnginePart* engine = WebEnginePart::shared();
    if (!engine) {
        completion(QStringLiteral("Browser unavailable"));
        return;
    }
    close();

    auto* window = new BrowserWindowWidget;
    window->setWindowTitle(QStringLiteral("Quibb Browser"));
    window->setMinimumSize(640, 480);
    window->resize(1100, 760);
    const QString host = request.pageURL.host();
    WebPage* page = engine->createPage(
        {.allowMainFrame = [host](const QUrl& url) { return browserNavigationAllowed(url, host); }}, window);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page->widget());
    window->willClose = [this] { closing(); };

    QPointer<DesktopBrowserWindow> self(this);
    const QPointer<QWidget> guard(window);
    page->setEvents({
        .started =
            [self, guard] {
                if (self && self->window_ == guard)
                    self->loaded_ = false;
            },
        .succeeded =
            [self, guard] {
                if (self && self->window_ == guard)
                    self->loaded_ = true;
            },
        // A stopped load (a refused or replaced navigation) is no failure.
        .failed =
            [self, guard] {
                if (self && self->window_ == guard)
                    self->showFailure();
            },
    });

    window_ = window;
    page_ = page;
    id_ = id;
    closed_ = std::move(closed);
    host_ = host;
    showingError_ = false;
    loaded_ = false;

    centreOnScreen(window);
    window->show();
    window->raise();
    window->activateWindow();

    page->setCookie(*cookie, QUrl(QStringLiteral("https://") + request.apiHost));
    // The cookie is set on the profile's own sequence; the page is asked for after it.
    const QUrl pageURL = request.pageURL;
    QTimer::singleShot(0, this, [self, guard, pageURL, completion = std::move(completion)] {
        if (!self || !guard || self->window_ != guard || !guard->isVisible()) {
            completion(closedText);
            return;
        }
        self->loadPage_(*self->page_, pageURL);
        completion(std::nullopt);
    });
}

void DesktopBrowserWindow::showFailure()
{
    if (!window_ || showingError_)
        return;
    showingError_ = true;
    auto* box = new KitAlert(QStringLiteral("Browser unavailable"),
                             QStringLiteral("Close this window and open the browser again from Quibb."), window_);
    box->addButton(QStringLiteral("Close"), KitAlert::Role::cancel);
    box->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<QWidget> window(window_);
    QPointer<DesktopBrowserWindow> self(this);
    connect(box, &QDialog::finished, this, [self, window] {
        if (self && window && self->window_ == window)
            self->close();
    });
    box->open();
}

void DesktopBrowserWindow::close()
{
    if (window_)
        window_->close();
}

void DesktopBrowserWindow::closing()
{
    QWidget* window = window_;
    if (page_ && window) {
        page_->setEvents({});
        page_->blank();
    }
    page_ = nullptr;
    window_ = nullptr;
    id_.reset();
    host_.reset();
    loaded_ = false;
    if (window)
        window->deleteLater();
    if (auto closed = std::exchange(closed_, {}))
        closed();
}

} // namespace tessary
