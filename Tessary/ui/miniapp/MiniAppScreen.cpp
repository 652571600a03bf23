/*
 * Links a screen to the session's account and to the page it serves. A token change reaches
 * accountMoved, which has the page read its key again once the old state is dropped. The page is
 * held weakly, so runKeyed and pageShown are harmless without one.
 */
#include "Tessary/ui/miniapp/MiniAppScreen.h"

#include "Tessary/ui/miniapp/MiniAppPageStack.h"

namespace tessary {

MiniAppScreen::MiniAppScreen(MiniAppSession& session)
{
    connect(&session, &MiniAppSession::tokenChanged, this, &MiniAppScreen::accountMoved);
}

void MiniAppScreen::accountMoved()
{
    accountReset();
    emit accountChanged();
    runKeyed();
}

void MiniAppScreen::attach(MiniAppPage* page)
{
    page_ = page;
    setParent(page);
}

MiniAppPageStack* MiniAppScreen::stackOf(MiniAppPage* page, const QString& name, QWidget* parent)
{
    auto* stack = new MiniAppPageStack(page, parent);
    stack->setAccessibleName(name);
    return stack;
}

// Takes ownership of the page either way, so a caller must not count on it still existing
// afterwards.
void MiniAppScreen::push(MiniAppPage* page) const
{
    if (MiniAppPageStack* stack = MiniAppPageStack::of(page_))
        stack->push(page);
    else
        delete page;
}

void MiniAppScreen::runKeyed() const
{
    if (page_)
        page_->runKeyed();
}

bool MiniAppScreen::pageShown() const
{
    return page_ && page_->isVisible();
}

} // namespace tessary
