/*
 * Connects the Natural page to its store. The page's reads go out under the session's current
 * token, which also serves as the key that tells whether the first page is already loaded.
 */
#include "Tessary/features/money/NaturalScreen.h"

#include "Tessary/features/money/ui/NativeNaturalView.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"

namespace tessary {

// The client is dereferenced here, so the session's services must hold one before a screen is
// made.
NaturalScreen::NaturalScreen(NaturalSession& session) : MiniAppScreenOf(session), store_(*session.services().client) { }

NativeNaturalView* NaturalScreen::page(NaturalSession& session, QWidget* parent)
{
    return pageOf<NativeNaturalView>(new NaturalScreen(session), parent);
}

MiniAppPageStack* NaturalScreen::app(NaturalSession& session, QWidget* parent)
{
    return new MiniAppPageStack(page(session), parent);
}

QString NaturalScreen::readKey() const
{
    return session().tokenText();
}

bool NaturalScreen::hasRead(const QString& key) const
{
    // Without an account there is nothing to read.
    return !session().token() || store_.loadedToken() == key;
}

void NaturalScreen::read(bool again, CancellationToken cancel)
{
    if (const auto token = session().token())
        store_.load(*token, !again, std::move(cancel));
}

void NaturalScreen::more()
{
    if (const auto token = session().token())
        store_.loadMore(*token);
}

} // namespace tessary
