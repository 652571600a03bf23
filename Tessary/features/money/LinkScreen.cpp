#include "Tessary/features/money/LinkScreen.h"

#include "Tessary/features/money/ui/NativeWalletView.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"

namespace tessary {

namespace {

// A purchase's page reads the purchase each time it shows: opened, and the mini app shown again.
class PurchaseRead : public MiniAppRead {
public:
    PurchaseRead(LinkScreen& screen, QString id) : screen_(screen), id_(std::move(id)) { }
    ~PurchaseRead() override { again_.cancel(); }

    QString readKey() const override { return screen_.token().value_or(QString()) + u':' + id_; }
    bool hasRead(const QString&) const override { return false; }
    void read(bool again, CancellationToken cancel) override
    {
        // "Try again" has no token of the page's: the read stops with the next one or the page.
        if (again) {
            again_.cancel();
            again_ = CancellationToken();
            cancel = again_;
        }
        screen_.readPurchase(id_, std::move(cancel));
    }

private:
    LinkScreen& screen_;
    QString id_;
    CancellationToken again_;
};

} // namespace

LinkScreen::LinkScreen(Services services)
    : services_(std::move(services)), money_(*services_.client, services_.timezone),
      balance_({services_.client, services_.clock, services_.open, services_.presented}, true)
{
    connect(&balance_, &LinkBalanceStore::readStateChanged, this, [this](NativeLinkReadState s) {
        balanceState_ = s;
        emit readStatesChanged();
    });
    connect(&money_, &LinkMoneyStore::readStateChanged, this, [this](NativeLinkReadState s) {
        moneyState_ = s;
        emit readStatesChanged();
    });
    LinkScreen::accountReset();
}

NativeWalletView* LinkScreen::page(Services services, QWidget* parent)
{
    return pageOf<NativeWalletView>(new LinkScreen(std::move(services)), parent);
}

MiniAppPageStack* LinkScreen::app(Services services, QWidget* parent)
{
    return new MiniAppPageStack(page(std::move(services)), parent);
}

NativeWalletShell LinkScreen::shell() const
{
    return NativeWalletShell::of(tab_, store_, balanceState_, moneyState_);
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
    if (again) {
        // A read still running answers it.
        if (shell().isUpdating())
            return;
        // Shown again, the balance card may watch for a change made in Link meanwhile.
        balance_.presentationChanged();
        // The accounts tab holds no store data: its money screen reads again on its own.
        if (tab_ == u"accounts") {
            money_.setRefresh(money_.refresh() + 1);
            return;
        }
        if (tab_ == u"wallet")
            balance_.setRevision(++revision_);
    }
    if (const auto now = token())
        store_.load(*now, *services_.client, tab_ == u"wallet", tab_ == u"purchases", !again, std::move(cancel));
}

void LinkScreen::readPurchase(const QString& id, CancellationToken cancel)
{
    if (const auto now = token())
        store_.loadPurchase(id, *now, *services_.client, std::move(cancel));
}

std::unique_ptr<MiniAppRead> LinkScreen::purchaseRead(const QString& id)
{
    return std::make_unique<PurchaseRead>(*this, id);
}

void LinkScreen::accountReset()
{
    const auto now = token();
    store_.reset();
    money_.setToken(now);
    balance_.setToken(now);
    balanceState_ = NativeLinkReadState::loading;
    moneyState_ = NativeLinkReadState::loading;
}

} // namespace tessary
