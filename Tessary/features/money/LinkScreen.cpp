#include "Tessary/features/money/LinkScreen.h"

#include "Tessary/features/money/ui/NativeWalletView.h"

namespace tessary {

LinkScreen::LinkScreen(Services services, QObject* parent)
    : QObject(parent), services_(std::move(services)), money_(*services_.client, services_.timezone),
      balance_({services_.client, services_.clock, services_.open, services_.presented}, true)
{
}

NativeWalletView* LinkScreen::page(Services services, QWidget* parent)
{
    auto* screen = new LinkScreen(std::move(services));
    auto* view = new NativeWalletView(*screen, parent);
    screen->setParent(view);
    return view;
}

QString LinkScreen::readKey() const
{
    return token().value_or(QString()) + u':' + tab_;
}

bool LinkScreen::hasRead(const QString&) const
{
    // What a read of this tab would fetch is all there for this account already.
    const auto now = token();
    if (!now)
        return true;
    const bool methods = tab_ == u"wallet";
    const bool purchases = tab_ == u"purchases";
    return store_.owner() == now && store_.connection() && (!purchases || store_.purchasesLoaded())
           && (!methods || store_.methodsLoaded());
}

void LinkScreen::read(bool again, CancellationToken cancel)
{
    if (const auto now = token())
        store_.load(*now, *services_.client, tab_ == u"wallet", tab_ == u"purchases", !again, std::move(cancel));
}

void LinkScreen::readPurchase(const QString& id, CancellationToken cancel)
{
    if (const auto now = token())
        store_.loadPurchase(id, *now, *services_.client, std::move(cancel));
}

void LinkScreen::tokenChanged()
{
    const auto now = token();
    store_.reset();
    money_.setToken(now);
    balance_.setToken(now);
}

} // namespace tessary
