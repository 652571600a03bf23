#pragma once

#include "Tessary/features/settings/ContactSupport.h"

#include <QPointer>
#include <QWidget>

class QPushButton;
class QStackedLayout;
class QWebEngineProfile;
class QWebEngineView;

namespace tessary {

class AppState;
class MiniDesignLabel;

// The FAQ inside the application: a web view with a fresh, non-persistent data store, the "Loading
// FAQ" indicator over it, and a failure view with "Try again" and "Open in browser".
class FAQPageView : public QWidget {
    Q_OBJECT
public:
    explicit FAQPageView(QUrl address, Clock& clock = Clock::system(), QWidget* parent = nullptr);
    ~FAQPageView() override;

    FAQPageModel* model() const { return model_; }
    QWebEngineView* webView() const { return web_; }
    QWebEngineProfile* profile() const { return profile_; }
    QWidget* loadingIndicator() const { return loading_; }
    QWidget* failureView() const { return failure_; }
    QPushButton* retryButton() const { return retry_; }
    QPushButton* failureOpenButton() const { return openFromFailure_; }
    const QUrl& address() const { return address_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildWebView();
    void dismantleWebView();
    void sync();
    void place();

    QUrl address_;
    FAQPageModel* model_ = nullptr;
    QWebEngineView* web_ = nullptr;
    QWebEngineProfile* profile_ = nullptr;
    QWidget* loading_ = nullptr;
    QWidget* failure_ = nullptr;
    QPushButton* retry_ = nullptr;
    QPushButton* openFromFailure_ = nullptr;
};

// "FAQ & Support": the FAQ page, "Email support" with this installation's diagnostics, and "Open in
// browser" for the FAQ's own address.
class ContactSupportView : public QWidget {
    Q_OBJECT
public:
    ContactSupportView(QPointer<AppState> appState, QString supportEmail, QUrl faqURL, Clock& clock = Clock::system(),
                       QWidget* parent = nullptr);

    FAQPageView* page() const { return page_; }
    QPushButton* emailButton() const { return email_; }
    QPushButton* openInBrowserButton() const { return open_; }
    void emailSupport();

private:
    QPointer<AppState> appState_;
    QString supportEmail_;
    FAQPageView* page_ = nullptr;
    QPushButton* email_ = nullptr;
    QPushButton* open_ = nullptr;
};

} // namespace tessary
