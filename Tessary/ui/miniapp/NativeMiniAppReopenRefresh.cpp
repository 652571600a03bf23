/*
 * Watches a content widget and the mini-app session around it, and starts the screen's refresh
 * once a later presentation is visible. Show and parent-change events and the session's changed
 * signal all lead to check(), which looks the session up again, follows it if it is a different
 * one, and compares its presentation number with the last one refreshed.
 */
#include "Tessary/ui/miniapp/NativeMiniAppReopenRefresh.h"

#include "Tessary/ui/miniapp/NativeMiniAppSession.h"

#include <QEvent>
#include <QWidget>

namespace tessary {

NativeMiniAppReopenRefresh* NativeMiniAppReopenRefresh::attach(QWidget* content, Action action)
{
    return new NativeMiniAppReopenRefresh(content, std::move(action));
}

NativeMiniAppReopenRefresh::NativeMiniAppReopenRefresh(QWidget* content, Action action)
    : QObject(content), content_(content), action_(std::move(action))
{
    content->installEventFilter(this);
    check();
}

NativeMiniAppReopenRefresh::~NativeMiniAppReopenRefresh()
{
    running_.cancel();
}

bool NativeMiniAppReopenRefresh::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == content_ && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange))
        check();
    return QObject::eventFilter(watched, event);
}

void NativeMiniAppReopenRefresh::check()
{
    NativeMiniAppSession* session = NativeMiniAppSession::of(content_);
    if (session != session_) {
        if (session_)
            disconnect(session_, nullptr, this, nullptr);
        session_ = session;
        if (session)
            connect(session, &NativeMiniAppSession::changed, this, &NativeMiniAppReopenRefresh::check);
    }
    if (!session || !content_->isVisible())
        return;
    const qint64 presentation = session->presentation();
    // Presentation 1 stops here. Presentation 2 runs once, so another show event during it stops
    // here too, and 3 runs again.
    if (presentation <= 1 || presentation == refreshed_)
        return;
    // Stored before the action runs, so a check() triggered from inside the action doesn't start
    // it twice.
    refreshed_ = presentation;
    running_.cancel();
    // The next run needs a token of its own, because the old one is now cancelled.
    running_ = CancellationToken();
    if (action_)
        action_(running_);
}

} // namespace tessary
