/*
 * Declares the Natural page and the card it shows for one wallet. The page works on a screen, a
 * session, a store and a set of activity rows that it reaches by reference or pointer, and keeps
 * beside them its own search text, status filter and two sheet states. The setters and open calls
 * are the way in for input, and the private render functions bring the widgets in line with that
 * state. The accessors hand out the live widgets and state, not copies of them.
 */
#pragma once

#include "Tessary/features/money/NativeNaturalScreen.h"
#include "Tessary/ui/miniapp/MiniAppPage.h"
#include "Tessary/ui/miniapp/NativeMiniAppPresentation.h"
#include "TessaryCore/analytics/LoadOutcomeReport.h"
#include "TessaryCore/money/NativeNaturalStore.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace tessary {

class KitSegmentedControl;
class MiniDesignAction;
class MiniDesignEmpty;
class MiniDesignLoading;
class NativeFinanceError;
class NativeFinanceLoading;
class NativeNaturalMoneyView;
class NaturalScreen;
class NaturalSession;
class PaintedListView;
class ProgressSpinner;

// The balance card of one wallet. A negative available balance is no money to spend: the card shows
// none available and says by how much the wallet is overdrawn.
class NativeNaturalWalletRow : public QWidget {
    Q_OBJECT
public:
    explicit NativeNaturalWalletRow(const NativeNaturalWallet& wallet, QWidget* parent = nullptr);

    QLabel* nameLabel() const { return name_; }
    QLabel* amountLabel() const { return amount_; }
    QLabel* caption() const { return caption_; }
    QLabel* statusLabel() const { return status_; }
    QLabel* totalLabel() const { return total_; }
    QLabel* overdraftLabel() const { return overdraft_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitAmount();

    QLabel* name_;
    // This label, the total and the overdraft start out null, so their accessors return null for a
    // card that was built without them; test the pointer first. The name, amount and caption have
    // no initial value and must be set by the constructor.
    QLabel* status_ = nullptr;
    QLabel* amount_;
    QLabel* caption_;
    QLabel* total_ = nullptr;
    QLabel* overdraft_ = nullptr;
};

// The Natural mini app: the connection's state, the wallets' balances and the activity, narrowed
// by status and a search over what is loaded, with the connection sheet and the send-or-request
// sheet. Its screen reads its store; a change of session empties it and clears the search and filter.
class NativeNaturalView : public MiniAppPage {
    Q_OBJECT
public:
    NativeNaturalView(NaturalScreen& screen, QWidget* parent = nullptr);
    ~NativeNaturalView() override;

    QString title() const override;
    QWidget* barItem() override;

    // Dereferences the pointer unchecked, as activity() does, so both pointers must be set before
    // anyone calls these.
    NativeNaturalStore& store() const { return *store_; }
    NaturalActivityRows& activity() const { return *activity_; }
    NativeNaturalScreenPresentation presentation() const;
    // Hands out a reference to the member: a caller that keeps it sees the text change at the next
    // setQuery(), and must copy it to hold on to the old one. filter() and outcome() work the same
    // way.
    const QString& query() const { return query_; }
    const QString& filter() const { return filter_; }
    bool showsConnection() const { return showConnection_.value(); }
    bool showsMoney() const { return showMoney_.value(); }
    const std::optional<MiniAppLoadVisit::Outcome>& outcome() const { return outcomeSent_; }

    void setQuery(const QString& query);
    void setFilter(const QString& filter);
    void openConnection();
    void openMoney();
    void openTransaction(int row);
    // Goes back to the list from a page over it, if any.
    void back();

    QLineEdit* searchField() const { return search_; }
    KitSegmentedControl* statusPicker() const { return picker_; }
    QToolButton* connectionButton() const { return connection_; }
    MiniDesignAction* moveMoneyButton() const { return moveMoney_; }
    QWidget* notConnectedPanel() const { return panel_; }
    MiniDesignEmpty* panelEmpty() const { return panelEmpty_; }
    MiniDesignAction* panelAction() const { return panelAction_; }
    NativeFinanceError* connectionNotice() const { return connectionNotice_; }
    NativeFinanceError* walletNotice() const { return walletNotice_; }
    NativeFinanceError* activityNotice() const { return activityNotice_; }
    QWidget* walletCards() const { return walletCards_; }
    MiniDesignEmpty* activityEmpty() const { return activityEmpty_; }
    PaintedListView* activityList() const { return list_; }
    QWidget* pageRetry() const { return pageRetry_; }
    QPushButton* pageRetryButton() const { return pageRetryButton_; }
    QWidget* pageProgress() const { return pageProgress_; }
    QDialog* moneySheet() const { return moneySheet_; }
    QDialog* connectionSheet() const { return connectionSheet_; }
    QScrollArea* scrollArea() const { return scroll_; }

protected:
    // Qt calls this just for objects that had this view installed as their event filter. Returning
    // true keeps the event from the watched object.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void render();
    void renderWallets();
    void sessionChanged();
    void checkPaging();
    void fitList();

    // Held by reference, like the session below, so both must outlive the view and cannot be
    // swapped for others during its life.
    NaturalScreen& screen_;
    NaturalSession& session_;
    NativeNaturalStore* store_;
    NaturalActivityRows* activity_;
    QString query_;
    QString filter_ = QStringLiteral("all");
    NativeMiniAppPresentation<bool> showConnection_;
    NativeMiniAppPresentation<bool> showMoney_;
    LoadOutcomeReport report_;
    // Empty until an outcome has been stored, so callers of outcome() must check for a value
    // before reading it.
    std::optional<MiniAppLoadVisit::Outcome> outcomeSent_;
    std::optional<NativeNaturalWalletPage> shownWallets_;
    // Starts at -1, which no row count or index can equal, so a list with 0 rows still differs
    // from the starting state.
    qsizetype pagedAt_ = -1;

    // The plain widget pointers from here down have no initial value. The constructor must set
    // them before a render or an accessor reads them.
    QToolButton* connection_;
    QLineEdit* search_;
    QScrollArea* scroll_;
    QWidget* content_;
    NativeFinanceLoading* loading_;
    NativeFinanceError* connectionNotice_;
    QWidget* panel_;
    MiniDesignEmpty* panelEmpty_;
    MiniDesignAction* panelAction_;
    QWidget* connected_;
    MiniDesignAction* moveMoney_;
    NativeFinanceError* walletNotice_;
    QWidget* walletCards_;
    QVBoxLayout* walletColumn_;
    MiniDesignEmpty* walletsEmpty_;
    QLabel* moreWallets_;
    MiniDesignLoading* walletsLoading_;
    KitSegmentedControl* picker_;
    NativeFinanceError* activityNotice_;
    MiniDesignEmpty* activityEmpty_;
    PaintedListView* list_;
    QWidget* pageRetry_;
    QPushButton* pageRetryButton_;
    QWidget* pageProgress_;
    // The sheets can be destroyed while the view lives on. A QPointer turns null by itself when
    // that happens, so moneySheet() and connectionSheet() return null instead of a dangling
    // pointer.
    QPointer<QDialog> moneySheet_;
    QPointer<QDialog> connectionSheet_;
};

} // namespace tessary
