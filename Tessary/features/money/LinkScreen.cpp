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

void LinkScreen::read(const QString& tab, bool onlyIfNeeded)
{
    if (const auto now = token())
        store_.load(*now, *services_.client, tab == u"wallet", tab == u"purchases", onlyIfNeeded);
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
