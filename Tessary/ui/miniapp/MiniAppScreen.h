#pragma once

#include "Tessary/ui/miniapp/MiniAppPage.h"
#include "Tessary/ui/miniapp/MiniAppSession.h"

#include <QObject>
#include <QPointer>

#include <utility>

namespace tessary {

class MiniAppPageStack;

// What one mini-app page reads and does outside its widgets: it owns the page's store, names the
// page's read key and runs the read, takes the page's input and opens the pages that go over it.
// The page owns its screen. When the account changes the screen forgets what it read
// (`accountReset`), tells the page (`accountChanged`), and the page reads its key again.
class MiniAppScreen : public QObject, public MiniAppRead {
    Q_OBJECT
public:
    explicit MiniAppScreen(MiniAppSession& session);

    MiniAppPage* page() const { return page_; }

    // Builds the page `View` draws `screen` with (`View(*screen, args…)`); the page takes the screen.
    template <typename View, typename Screen, typename... Args>
    static View* pageOf(Screen* screen, Args&&... args)
    {
        auto* view = new View(*screen, std::forward<Args>(args)...);
        screen->attach(view);
        return view;
    }
    // The same page as the first page of a mini app's page stack, named `name` for assistive tools.
    template <typename View, typename Screen>
    static MiniAppPageStack* miniAppOf(Screen* screen, const QString& name, QWidget* parent)
    {
        return stackOf(pageOf<View>(screen), name, parent);
    }

signals:
    // The screen's own state changed (a filter, what is shown): the page draws again.
    void changed();
    // Another account: the page starts over (its search emptied, its sheet gone).
    void accountChanged();

protected:
    // Opens `page` over this screen's page (nothing happens to it while the page is on no stack: it
    // is dropped).
    void push(MiniAppPage* page) const;
    // The key may have moved: the page reads it if it is on screen.
    void runKeyed() const;
    bool pageShown() const;
    // Another account: what was read for the old one goes before the page is told.
    virtual void accountReset() { }

private:
    void attach(MiniAppPage* page);
    static MiniAppPageStack* stackOf(MiniAppPage* page, const QString& name, QWidget* parent);

    QPointer<MiniAppPage> page_;
};

// A screen of one feature's session: the session's own clients and platform pieces, by its type.
template <typename Session>
class MiniAppScreenOf : public MiniAppScreen {
public:
    explicit MiniAppScreenOf(Session& session) : MiniAppScreen(session), session_(session) { }

    Session& session() const { return session_; }

private:
    Session& session_;
};

} // namespace tessary
