#pragma once

#include "Tessary/features/worktools/WorkToolsSession.h"
#include "Tessary/ui/miniapp/MiniAppScreen.h"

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

// A work-tool page's screen, over the work tools' session.
using WorkToolScreen = MiniAppScreenOf<WorkToolsSession>;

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
