#pragma once

#include "Tessary/features/worktools/WorkToolsSession.h"
#include "Tessary/ui/miniapp/MiniAppPage.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace tessary {

// Tells the opener once each time a store's lost-access flag turns true.
class AccessLostEdge {
public:
    void update(bool revoked, const std::function<void()>& lost)
    {
        if (revoked && !was_ && lost)
            lost();
        was_ = revoked;
    }

private:
    bool was_ = false;
};

// What one work-tool page reads and does, outside its widgets: it makes the page's store, names
// the page's read key and runs the read, takes the page's input and opens the pages that go over
// it. The page owns its screen; the screen reaches the page it is the read of.
class WorkToolScreen : public QObject, public MiniAppRead {
    Q_OBJECT
public:
    explicit WorkToolScreen(WorkToolsSession& session);

    WorkToolsSession& session() const { return session_; }
    MiniAppPage* page() const { return page_; }

    // Builds the page `View` draws this screen with; the page takes the screen.
    template <typename View, typename Screen>
    static MiniAppPage* pageOf(Screen* screen)
    {
        auto* view = new View(*screen);
        screen->page_ = view;
        screen->setParent(view);
        return view;
    }

signals:
    // The screen's own state changed (a filter, the issues or projects shown): the page draws again.
    void changed();
    // Another account: the page starts over, its search emptied.
    void accountChanged();

protected:
    // Opens `page` over this screen's page.
    void push(MiniAppPage* page) const;
    // The key may have moved: the page reads it if it is on screen.
    void runKeyed() const;

private:
    WorkToolsSession& session_;
    QPointer<MiniAppPage> page_;
};

// A screen of one entry, read on every appearance of its page, again after "Try again" and after an
// account change: its key is the token and a revision that "Try again" raises.
class WorkToolEntryScreen : public WorkToolScreen {
    Q_OBJECT
public:
    using WorkToolScreen::WorkToolScreen;

    // Raises the revision: the read starts again.
    void retry();

    QString readKey() const override;
    bool hasRead(const QString&) const override { return false; }
    void read(bool again, CancellationToken cancel) override;

protected:
    // Starts the read for the session's token; `cancel` fires when the key changes or the page goes.
    virtual void startLoad(const QString& token, CancellationToken cancel) = 0;

private:
    int revision_ = 0;
};

} // namespace tessary
