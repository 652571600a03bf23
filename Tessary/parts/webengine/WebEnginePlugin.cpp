// The browser engine behind WebEnginePart: loaded the first time a page is asked for, so that
// Qt WebEngine, Qt Quick and an OpenGL context cost nothing until then.
#include "Tessary/platform/TrustedCertificates.h"
#include "Tessary/platform/WebEnginePart.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEngineCookieStore>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <unistd.h>

// Qt WebEngine's own start, which a program linking it runs before its application object exists:
// the OpenGL context its pages share with the window (made now, not at every start of the program).
namespace QtWebEngineCore {
void initialize();
}

namespace tessary {

namespace {

class RuledPage : public QWebEnginePage {
public:
    RuledPage(std::function<bool(const QUrl&)> allowMainFrame, QWebEngineProfile* profile, QObject* parent)
        : QWebEnginePage(profile, parent), allowMainFrame_(std::move(allowMainFrame))
    {
        connect(this, &QWebEnginePage::certificateError, this, [](QWebEngineCertificateError error) {
            if (error.type() == QWebEngineCertificateError::CertificateAuthorityInvalid
                && TrustedCertificates::vouchesFor(error.certificateChain(), error.url().host()))
                error.acceptCertificate();
            else
                error.rejectCertificate();
        });
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        return !isMainFrame || !allowMainFrame_ || allowMainFrame_(url);
    }
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    std::function<bool(const QUrl&)> allowMainFrame_;
};

// The page's widget: the view filling it, over a profile of its own. The page goes before its profile.
class EnginePage final : public QWidget, public WebPage {
public:
    EnginePage(Options options, QWidget* parent) : QWidget(parent)
    {
        profile_ = new QWebEngineProfile; // no storage name: off the record, nothing on disk
        profile_->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        view_ = new QWebEngineView(this);
        auto* page = new RuledPage(std::move(options.allowMainFrame), profile_, view_);
        view_->setPage(page);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view_);
        connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
            switch (info.status()) {
            case QWebEngineLoadingInfo::LoadStartedStatus: call(events_.started); break;
            case QWebEngineLoadingInfo::LoadSucceededStatus: call(events_.succeeded); break;
            case QWebEngineLoadingInfo::LoadFailedStatus: call(events_.failed); break;
            case QWebEngineLoadingInfo::LoadStoppedStatus: break; // replaced or refused
            }
        });
        connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] { call(events_.failed); });
    }

    ~EnginePage() override
    {
        events_ = {};
        delete view_; // and its page, its child
        delete profile_;
    }

    QWidget* widget() override { return this; }
    void setEvents(Events events) override { events_ = std::move(events); }
    void setCookie(const QNetworkCookie& cookie, const QUrl& origin) override
    {
        profile_->cookieStore()->setCookie(cookie, origin);
    }
    void load(const QUrl& url) override { view_->load(QWebEngineHttpRequest(url)); }
    void blank() override
    {
        view_->stop();
        view_->setHtml(QString());
    }
    QString title() const override { return view_->title(); }
    bool offTheRecord() const override { return profile_->isOffTheRecord(); }

private:
    static void call(const std::function<void()>& f)
    {
        if (f)
            f();
    }

    QWebEngineProfile* profile_ = nullptr;
    QWebEngineView* view_ = nullptr;
    Events events_;
};

} // namespace

class WebEnginePlugin : public QObject, public WebEnginePart {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TessaryWebEnginePart_iid)
    Q_INTERFACES(tessary::WebEnginePart)
public:
    WebEnginePlugin()
    {
        // Chromium refuses its sandbox to root; it reads this when the first profile starts it.
        if (geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        QtWebEngineCore::initialize();
    }

    WebPage* createPage(WebPage::Options options, QWidget* parent) override
    {
        return new EnginePage(std::move(options), parent);
    }
};

} // namespace tessary

#include "WebEnginePlugin.moc"
