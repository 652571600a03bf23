#pragma once

#include "Tessary/ui/miniapp/MiniAppPage.h"
#include "Tessary/ui/miniapp/MiniAppSession.h"
#include "TessaryCore/base/ChangeNotifier.h"

#include <QObject>
#include <QPointer>

#include <utility>

namespace tessary {

class MiniAppPageStack;

// What one mini-app page reads and does outside its widgets: it owns the page's store, names the
// page's read key and runs the read, takes the page's input and opens the pages that go over it.
// The page owns its screen. When the account changes the screen forgets what it read
// (`accountReset`), tells the page (`accountChanged`), and the page reads its key again. Its own
// state changing (a filter, what is shown), it announces `changed` and the page draws again; a read
// of its own is a StoreRead it holds.
class MiniAppScreen : public ChangeNotifier, public MiniAppRead {
    Q_OBJECT
public:
    // The screen follows the session's account.
    explicit MiniAppScreen(MiniAppSession& session);

    MiniAppPage* page() const { return page_; }
    // Another account, told by whoever holds it when the screen has no session to follow.
    void accountMoved();
    // `page` takes the screen: its reads and the pages it opens follow that page. A page that is
    // handed its screen calls it as it is built.
    void attach(MiniAppPage* page);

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
    // Another account: the page starts over (its search emptied, its sheet gone).
    void accountChanged();

protected:
    // A screen without a session: its account is its page's for life, or told through accountMoved().
    explicit MiniAppScreen(QObject* parent = nullptr) : ChangeNotifier(parent) { }
    // Opens `page` over this screen's page (nothing happens to it while the page is on no stack: it
    // is dropped).
    void push(MiniAppPage* page) const;
    // The key may have moved: the page reads it if it is on screen.
    void runKeyed() const;
    bool pageShown() const;
    // Another account: what was read for the old one goes before the page is told.
    virtual void accountReset() { }

private:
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
