#pragma once

#include "Tessary/ui/miniapp/MiniAppPage.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/money/LinkBalanceStore.h"
#include "TessaryCore/money/NativeMoneyStore.h"
#include "TessaryCore/money/NativeWalletStore.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

class QWidget;

namespace tessary {

class Clock;
class HapticFeedback;
class NativeWalletView;

// What the Link page reads and how: the wallet store, the money screen's store and the balance
// card's, read with the session's token; the tab shown decides which of the wallet store's lists
// are read, once per account and tab unless asked again.
class LinkScreen : public QObject, public MiniAppRead {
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

    explicit LinkScreen(Services services, QObject* parent = nullptr);

    // The Link page; the page owns its screen.
    static NativeWalletView* page(Services services, QWidget* parent = nullptr);

    const Services& services() const { return services_; }
    NativeWalletStore& store() { return store_; }
    NativeMoneyStore& money() { return money_; }
    LinkBalanceStore& balance() { return balance_; }
    std::optional<QString> token() const { return services_.token ? services_.token() : std::nullopt; }

    // The tab shown: "wallet", "purchases" or "accounts".
    const QString& tab() const { return tab_; }
    void setTab(const QString& tab) { tab_ = tab; }

    // The connection and the lists the tab shows, for the account.
    QString readKey() const override;
    bool hasRead(const QString& key) const override;
    void read(bool again, CancellationToken cancel) override;
    // The purchase `id` read again for its page; `cancel` stops it.
    void readPurchase(const QString& id, CancellationToken cancel);
    // Another account: everything of the last one forgotten, the stores on the new token.
    void tokenChanged();

private:
    Services services_;
    QString tab_ = QStringLiteral("wallet");
    NativeWalletStore store_;
    NativeMoneyStore money_;
    LinkBalanceStore balance_;
};

} // namespace tessary
