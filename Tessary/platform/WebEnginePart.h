#pragma once

#include <QNetworkCookie>
#include <QString>
#include <QUrl>
#include <QtPlugin>

#include <functional>

class QWidget;

namespace tessary {

// One page of the embedded browser engine, in an off-the-record profile that ends with it: cookies,
// caches and storage live in memory. A certificate the engine refuses for want of a known authority
// is accepted only when its chain verifies, name included, against the trusted roots of the default
// TLS settings (the system's and TESSARY_CA_CERTIFICATES'); nothing else is waved through.
// New windows are refused. Deleting widget() ends the page.
class WebPage {
public:
    struct Events {
        std::function<void()> started;
        std::function<void()> succeeded;
        // A failed load, or the page's process ended. A load stopped by another is neither.
        std::function<void()> failed;
    };
    struct Options {
        // Whether the main frame may go to an address; every address when empty. Frames go anywhere.
        std::function<bool(const QUrl&)> allowMainFrame;
    };

    virtual QWidget* widget() = 0;
    virtual void setEvents(Events events) = 0;
    // Set on the profile's own sequence, before any load asked for after it.
    virtual void setCookie(const QNetworkCookie& cookie, const QUrl& origin) = 0;
    virtual void load(const QUrl& url) = 0;
    // Stops loading and shows an empty page.
    virtual void blank() = 0;
    virtual QString title() const = 0;
    virtual bool offTheRecord() const = 0;

protected:
    virtual ~WebPage() = default;
};

// The browser engine (Qt WebEngine), a plug-in the first page loads.
class WebEnginePart {
public:
    virtual ~WebEnginePart() = default;
    // A page whose widget is a child of `parent`, or a window of its own without one.
    virtual WebPage* createPage(WebPage::Options options, QWidget* parent) = 0;

    // The part, loaded on first use; null when it cannot be loaded.
    static WebEnginePart* shared();
};

} // namespace tessary

#define TessaryWebEnginePart_iid "com.tessaryhq.Tessary.WebEnginePart/1"
Q_DECLARE_INTERFACE(tessary::WebEnginePart, TessaryWebEnginePart_iid)
