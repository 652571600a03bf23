#pragma once

#include "Tessary/ui/miniapp/MiniAppScreen.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/money/LinkBalanceStore.h"
#include "TessaryCore/money/LinkMoneyStore.h"
#include "TessaryCore/money/NativeWalletShell.h"
#include "TessaryCore/money/NativeWalletStore.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace tessary {

class Clock;
class HapticFeedback;
class MiniAppPageStack;
class NativeWalletView;

// What the Link page reads and how: the wallet store, the money screen's store and the balance
// card's, read with the session's token; the tab shown decides which of the wallet store's lists
// are read, once per account and tab unless asked again. A read again ("Try again", "Refresh", the
// mini app shown again) reads what the visible tab shows: the accounts tab through its money
// screen alone, the balance card only on the wallet tab.
class LinkScreen : public MiniAppScreen {
    Q_OBJECT
public:
    struct Services {
        LinkClient* client = nullptr;
        Clock* clock = nullptr;
        HapticFeedback* haptics = nullptr;
        std::function<std::optional<QString>()> token;
        std::function<void(const QuibbHandoff&)> onAsk;
        // Opens an address outside the application (the Link web app, a merchant).
        std::function<void(const QUrl&)> open;
        // Shows Link's connection page over the screen.
        std::function<void(QWidget* over)> showConnection;
        std::function<bool()> presented;
        std::function<QString()> timezone;
        QString assistantName = QStringLiteral("Quibb");
    };

    explicit LinkScreen(Services services);

    // The Link page; the page owns its screen.
    static NativeWalletView* page(Services services, QWidget* parent = nullptr);
    // The Link mini app: its page first in the mini apps' page stack, where its items' pages go.
    static MiniAppPageStack* app(Services services, QWidget* parent = nullptr);

    const Services& services() const { return services_; }
    NativeWalletStore& store() { return store_; }
    LinkMoneyStore& money() { return money_; }
    LinkBalanceStore& balance() { return balance_; }
    std::optional<QString> token() const { return services_.token ? services_.token() : std::nullopt; }

    // The tab shown: "wallet", "purchases" or "accounts".
    const QString& tab() const { return tab_; }
    void setTab(const QString& tab) { tab_ = tab; }
    // The status line's and the load outcome's view of the tab, the stores and the reads.
    NativeWalletShell shell() const;

    // The connection and the lists the tab shows, for the account.
    QString readKey() const override;
    bool hasRead(const QString& key) const override;
    void read(bool again, CancellationToken cancel) override;
    // The purchase `id` read again for its page; `cancel` stops it.
    void readPurchase(const QString& id, CancellationToken cancel);
    // What the page of the purchase `id` reads: the purchase, each time the page shows; the read
    // goes with it.
    std::unique_ptr<MiniAppRead> purchaseRead(const QString& id);

signals:
    // The balance card's or the money screen's read state moved.
    void readStatesChanged();

protected:
    // Another account: everything of the last one forgotten, the stores on the new token.
    void accountReset() override;

private:
    Services services_;
    QString tab_ = QStringLiteral("wallet");
    NativeLinkReadState balanceState_ = NativeLinkReadState::loading;
    NativeLinkReadState moneyState_ = NativeLinkReadState::loading;
    qint64 revision_ = 0;
    NativeWalletStore store_;
    LinkMoneyStore money_;
    LinkBalanceStore balance_;
};

} // namespace tessary
