#pragma once

#include "Tessary/features/money/LinkScreen.h"
#include "Tessary/ui/miniapp/MiniAppPage.h"
#include "TessaryCore/analytics/LoadOutcomeReport.h"
#include "TessaryCore/base/KeyedTask.h"
#include "TessaryCore/base/ScenePhase.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/money/LinkBalanceStore.h"
#include "TessaryCore/money/NativeMoneyStore.h"
#include "TessaryCore/money/NativeWalletShell.h"
#include "TessaryCore/money/NativeWalletStore.h"

#include <QWidget>

#include <functional>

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
// own and report their progress, which the status line merges with the store's.
class NativeWalletView : public MiniAppPage {
    Q_OBJECT
public:
    using Services = LinkScreen::Services;

    explicit NativeWalletView(LinkScreen& screen, QWidget* parent = nullptr);
    ~NativeWalletView() override;

    QString title() const override;

    NativeWalletStore& store() const { return *store_; }
    NativeMoneyStore& money() const { return *money_; }
    LinkBalanceStore& balance() const { return *balance_; }
    NativeWalletShell shell() const;
    const QString& tab() const { return tab_; }
    QLabel* statusLabel() const { return status_; }
    QLineEdit* searchField() const { return search_; }
    QCheckBox* attentionToggle() const { return attentionToggle_; }
    QToolButton* optionsButton() const { return options_; }

    void setTab(const QString& tab);
    void tokenChanged();
    void setScenePhase(ScenePhase phase);
    // "Try again", "Refresh", pull-to-refresh and return to the app: the visible tab reads again (the
    // accounts tab through its money screen alone, the balance card only on the wallet tab).
    void retry();
    void openPurchase(const QString& id);
    void openMethod(const QString& id);
    void back();

private:
    void render();
    void fillAccess(const std::optional<QString>& status);
    void fillWallet();
    void fillPurchases();
    // The purchases that pass the search text and the attention filter, in the store's order.
    std::vector<const NativeWalletPurchase*> visiblePurchases() const;
    void openConnectionSettings();
    void openPurchaseActivity(const NativeWalletPurchase& purchase);
    void showPurchase();
    void readPurchase(const QString& id);

    LinkScreen& screen_;
    const Services& services_;
    NativeWalletStore* store_;
    NativeMoneyStore* money_;
    LinkBalanceStore* balance_;
    QString tab_ = QStringLiteral("wallet");
    NativeLinkReadState balanceState_ = NativeLinkReadState::loading;
    NativeLinkReadState moneyState_ = NativeLinkReadState::loading;
    ScenePhase phase_ = ScenePhase::active;
    qint64 revision_ = 0;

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
    QWidget* detailPage_;
    QVBoxLayout* detail_;
    std::optional<QString> openPurchase_;
    KeyedTask purchaseTask_;
    LoadOutcomeReport report_;
};

} // namespace tessary
