#pragma once

#include "Tessary/features/settings/ContactSupport.h"

#include <QPointer>
#include <QWidget>

class QPushButton;

namespace tessary {

class AppState;
class MiniDesignLabel;
class WebPage;

// The FAQ inside the application: a page of the browser engine (loaded with the first FAQ shown)
// with a fresh, non-persistent data store, the "Loading FAQ" indicator over it, and an opaque failure
// view with "Try again" and "Open in browser".
class FAQPageView : public QWidget {
    Q_OBJECT
public:
    explicit FAQPageView(QUrl address, Clock& clock = Clock::system(), QWidget* parent = nullptr);
    ~FAQPageView() override;

    FAQPageStore* model() const { return model_; }
    // The page; null while none could be made (the engine is missing).
    WebPage* webPage() const { return web_; }
    QWidget* loadingIndicator() const { return loading_; }
    QWidget* failureView() const { return failure_; }
    QPushButton* retryButton() const { return retry_; }
    QPushButton* failureOpenButton() const { return openFromFailure_; }
    const QUrl& address() const { return address_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchKeys(QWidget* focused);
    void buildWebView();
    void dismantleWebView();
    void sync();
    void place();

    QUrl address_;
    FAQPageStore* model_ = nullptr;
    WebPage* web_ = nullptr;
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
