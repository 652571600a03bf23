#include "Tessary/features/worktools/WorkToolScreen.h"

#include "Tessary/ui/miniapp/MiniAppPageStack.h"

namespace tessary {

WorkToolScreen::WorkToolScreen(WorkToolsSession& session) : session_(session) { }

void WorkToolScreen::push(MiniAppPage* page) const
{
    if (MiniAppPageStack* stack = MiniAppPageStack::of(page_))
        stack->push(page);
    else
        delete page;
}

void WorkToolScreen::runKeyed() const
{
    if (page_)
        page_->runKeyed();
}

void WorkToolEntryScreen::retry()
{
    ++revision_;
    runKeyed();
}

QString WorkToolEntryScreen::readKey() const
{
    return session().tokenText() + u':' + QString::number(revision_);
}

void WorkToolEntryScreen::read(bool again, CancellationToken cancel)
{
    if (again)
        retry();
    else if (const auto token = session().token())
        startLoad(*token, std::move(cancel));
}

} // namespace tessary
