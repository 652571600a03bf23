#pragma once

#include "Tessary/features/settings/ContactSupport.h"

#include <QWidget>

class QPushButton;

namespace tessary {

class MiniDesignLabel;
class WebPage;

// The FAQ inside the application: a page of the browser engine (loaded with the first FAQ shown)
// with a fresh, non-persistent data store, the "Loading FAQ" indicator over it, and an opaque failure
// view with "Try again" and "Open in browser".
class FAQPageView : public QWidget {
    Q_OBJECT
public:
    // The view keeps `store` (it becomes the store's parent); `address` is what the failure view opens.
    FAQPageView(FAQPageStore* store, QUrl address, QWidget* parent = nullptr);
    ~FAQPageView() override;

    // Makes the first page of the engine; its screen hears of each page made through pageMade.
    void open();

    FAQPageStore* model() const { return model_; }
    // The page; null while none could be made (the engine is missing).
    WebPage* webPage() const { return web_; }
    QWidget* loadingIndicator() const { return loading_; }
    QWidget* failureView() const { return failure_; }
    QPushButton* retryButton() const { return retry_; }
    QPushButton* failureOpenButton() const { return openFromFailure_; }
    const QUrl& address() const { return address_; }

signals:
    // A new page of the engine, first or after "Try again": its screen loads the FAQ into it.
    void pageMade(WebPage* page);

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
    // The view keeps `page`.
    ContactSupportView(FAQPageView* page, QUrl faqURL, QWidget* parent = nullptr);

    FAQPageView* page() const { return page_; }
    QPushButton* emailButton() const { return email_; }
    QPushButton* openInBrowserButton() const { return open_; }

signals:
    // "Email support": its screen writes the mail with this installation's diagnostics.
    void emailRequested();

private:
    FAQPageView* page_ = nullptr;
    QPushButton* email_ = nullptr;
    QPushButton* open_ = nullptr;
};

} // namespace tessary
