#include "Tessary/features/money/NaturalScreen.h"

#include "Tessary/features/money/NaturalSession.h"
#include "Tessary/features/money/ui/NativeNaturalView.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"

namespace tessary {

NaturalScreen::NaturalScreen(NaturalSession& session, QObject* parent)
    : QObject(parent), session_(session), store_(*session.services().client)
{
}

NativeNaturalView* NaturalScreen::page(NaturalSession& session, QWidget* parent)
{
    auto* screen = new NaturalScreen(session);
    auto* view = new NativeNaturalView(*screen, parent);
    screen->setParent(view);
    return view;
}

MiniAppPageStack* NaturalScreen::app(NaturalSession& session, QWidget* parent)
{
    return new MiniAppPageStack(page(session), parent);
}

QString NaturalScreen::readKey() const
{
    return session_.tokenText();
}

bool NaturalScreen::hasRead(const QString& key) const
{
    // Without an account there is nothing to read.
    return !session_.token() || store_.loadedToken() == key;
}

void NaturalScreen::read(bool again, CancellationToken cancel)
{
    if (const auto token = session_.token())
        store_.load(*token, !again, std::move(cancel));
}

void NaturalScreen::more()
{
    if (const auto token = session_.token())
        store_.loadMore(*token);
}

} // namespace tessary
