#pragma once

#include "Tessary/features/money/LinkScreen.h"
#include "Tessary/ui/miniapp/MiniAppScrollPage.h"
#include "TessaryCore/analytics/LoadOutcomeReport.h"
#include "TessaryCore/base/ScenePhase.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/money/LinkBalanceStore.h"
#include "TessaryCore/money/LinkMoneyStore.h"
#include "TessaryCore/money/NativeWalletShell.h"
#include "TessaryCore/money/NativeWalletStore.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace tessary {

class Clock;
class HapticFeedback;
class KitSegmentedControl;
class NativeLinkBalanceView;
class NativeMoneyView;

// The Link screen: the Wallet tab (balance card and payment methods), the Purchases tab (what
// Quibb asked Link to buy, with those waiting for approval first) and the Accounts tab (the money
// screen). One wallet store serves every page; the balance card and the money screen load on their
// own and report their progress, which the status line merges with the store's. A purchase's or a
// method's page goes over the screen in the mini app's page stack.
class NativeWalletView : public MiniAppPage {
    Q_OBJECT
public:
    using Services = LinkScreen::Services;

    explicit NativeWalletView(LinkScreen& screen, QWidget* parent = nullptr);
    ~NativeWalletView() override;

    QString title() const override;
    QWidget* barItem() override;

    NativeWalletStore& store() const { return *store_; }
    LinkMoneyStore& money() const { return *money_; }
    LinkBalanceStore& balance() const { return *balance_; }
    NativeWalletShell shell() const;
    const QString& tab() const { return tab_; }
    QLabel* statusLabel() const { return status_; }
    QLineEdit* searchField() const { return search_; }
    QCheckBox* attentionToggle() const { return attentionToggle_; }
    QToolButton* optionsButton() const { return options_; }
    KitSegmentedControl* tabsControl() const { return tabs_; }

    void setTab(const QString& tab);
    // Another account: the screen forgets the last one and the page starts over.
    void tokenChanged();
    void setScenePhase(ScenePhase phase);
    // "Try again", "Refresh", pull-to-refresh and return to the app: the visible tab reads again (the
    // accounts tab through its money screen alone, the balance card only on the wallet tab).
    void retry();
    void openPurchase(const QString& id);
    void openMethod(const QString& id);
    // Back to the tab from an item's page over it, if any.
    void back();

private:
    void startOver();
    void render();
    void fillAccess(const std::optional<QString>& status);
    void fillWallet();
    void fillPurchases();
    // The purchases that pass the search text and the attention filter, in the store's order.
    std::vector<const NativeWalletPurchase*> visiblePurchases() const;
    void openConnectionSettings();
    void openPurchaseActivity(const NativeWalletPurchase& purchase);
    void pushItem(MiniAppPage* page);

    LinkScreen& screen_;
    const Services& services_;
    NativeWalletStore* store_;
    LinkMoneyStore* money_;
    LinkBalanceStore* balance_;
    QString tab_ = QStringLiteral("wallet");
    ScenePhase phase_ = ScenePhase::active;

    KitSegmentedControl* tabs_;
    QWidget* statusRow_;
    QLabel* status_;
    QPushButton* statusRetry_;
    QWidget* access_;
    QVBoxLayout* accessCard_;
    std::optional<QString> accessStatus_;
    QToolButton* options_;
    QStackedWidget* pages_;
    QWidget* walletPage_;
    NativeLinkBalanceView* balanceView_;
    QVBoxLayout* methods_;
    QWidget* methodsSection_;
    QWidget* purchasesPage_;
    QWidget* attentionSection_;
    QVBoxLayout* attention_;
    QWidget* purchasesSection_;
    QLineEdit* search_;
    QCheckBox* attentionToggle_;
    QString query_;
    bool attentionOnly_ = false;
    QVBoxLayout* purchases_;
    NativeMoneyView* moneyView_;
    QPointer<MiniAppPage> purchasePage_;
    LoadOutcomeReport report_;
};

// A purchase's page over the Link screen: what the wallet store holds of it, read again each time
// the page shows, and its ways to Link.
class LinkPurchasePage : public MiniAppScrollPage {
    Q_OBJECT
public:
    LinkPurchasePage(const NativeWalletStore& store, std::unique_ptr<MiniAppRead> read,
                     std::function<void(const QUrl&)> open, QWidget* parent = nullptr);
    ~LinkPurchasePage() override;

    QString title() const override;

private:
    void render();

    const NativeWalletStore& store_;
    std::unique_ptr<MiniAppRead> read_;
    std::function<void(const QUrl&)> open_;
    QVBoxLayout* body_;
};

// A payment method's page: the facts of the list's own record.
class LinkMethodPage : public MiniAppScrollPage {
    Q_OBJECT
public:
    explicit LinkMethodPage(const NativeWalletMethod& method, QWidget* parent = nullptr);

    QString title() const override;
};

} // namespace tessary
