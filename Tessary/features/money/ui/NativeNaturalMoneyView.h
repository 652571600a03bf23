#pragma once

#include "Tessary/features/money/ui/MoneySheet.h"
#include "TessaryCore/money/NaturalRecords.h"
#include "TessaryCore/money/NaturalMoneyMovement.h"

#include <QDialog>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace tessary {

class MiniDesignAction;
class NaturalMoneyKeypad;
class NaturalMoneyStore;
class NaturalSession;

// The movement's details: the amount again with a way back to the keypad, the counterparty, the
// wallet and the button that authorises exactly this movement. Every input is the store's draft.
class NaturalMoneyDetails : public QWidget {
    Q_OBJECT
public:
    NaturalMoneyDetails(std::shared_ptr<NaturalMoneyStore> store, std::vector<NativeNaturalWallet> wallets,
                        std::function<std::optional<QString>()> token, std::function<void()> onEditAmount,
                        QWidget* parent = nullptr);

    QLabel* amountLabel() const { return amount_; }
    QPushButton* editAmountButton() const { return editAmount_; }
    QLabel* recipientHeader() const { return recipientHeader_; }
    QLineEdit* recipientField() const { return recipient_; }
    QLabel* walletLabel() const { return walletLabel_; }
    QComboBox* walletPicker() const { return picker_; }
    QLabel* noWallet() const { return noWallet_; }
    // That a payment's amount is more than the chosen wallet has available.
    QLabel* shortfallLabel() const { return shortfall_; }
    QLabel* errorLabel() const { return error_; }
    MiniDesignAction* submitButton() const { return submit_; }
    void refresh();

private:
    std::shared_ptr<NaturalMoneyStore> store_;
    std::vector<NativeNaturalWallet> wallets_;
    std::function<std::optional<QString>()> token_;
    QWidget* form_;
    QLabel* amount_;
    QPushButton* editAmount_;
    QLabel* recipientHeader_;
    QLineEdit* recipient_;
    QLabel* walletLabel_;
    QComboBox* picker_;
    QLabel* noWallet_;
    QLabel* shortfall_;
    QLabel* error_;
    MiniDesignAction* submit_;
};

// The proposal's review card: headline, the amount, the counterparty, the wallet, the status and
// the note its state calls for.
class NaturalMoneyReview : public QWidget {
    Q_OBJECT
public:
    NaturalMoneyReview(const NaturalMoneyProposal& proposal, const std::optional<QString>& walletName, bool uncertain,
                       QWidget* parent = nullptr);
};

// The send-or-request sheet. While a reference is saved no new movement starts: it shows the
// outcome page of the saved movement, or a gate that asks for a status check, until "Done" or
// "Edit details" clears it (or, when the saved references cannot be read, the user's word that the
// movement was checked in Natural). It cannot be closed while a request is in flight, except by a change
// of session, and keeps the movement store of its presentation.
class NativeNaturalMoneyView : public MoneySheet {
    Q_OBJECT
public:
    NativeNaturalMoneyView(std::vector<NativeNaturalWallet> wallets, std::shared_ptr<NaturalMoneyStore> store,
                           NaturalSession& session, QWidget* parent = nullptr);
    ~NativeNaturalMoneyView() override;

    NaturalMoneyStore& store() const { return *store_; }
    bool initialized() const { return initialized_; }
    bool detailsShown() const { return details_; }
    const std::vector<NativeNaturalWallet>& eligibleWallets() const { return eligible_; }
    QStackedWidget* pages() const { return pages_; }
    NaturalMoneyKeypad* keypad() const { return keypad_; }
    NaturalMoneyDetails* detailsForm() const { return form_; }
    QWidget* outcomePage() const { return outcome_; }
    QAbstractButton* closeButton() const { return close_; }
    // The actions on the outcome page, in order.
    std::vector<MiniDesignAction*> outcomeActions() const;

    // The binding of the account and the first status check; run once when the sheet first shows.
    void start();

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void finishStart();
    void render();
    void renderOutcome();
    void choose(const QString& kind);
    void confirm();
    void check();
    void sessionChanged();
    void returned();

    NaturalSession& session_;
    std::vector<NativeNaturalWallet> eligible_;
    std::shared_ptr<NaturalMoneyStore> store_;
    bool details_ = false;
    bool initialized_ = false;
    bool started_ = false;
    bool forced_ = false;
    QAbstractButton* close_;
    QStackedWidget* pages_;
    QWidget* loading_;
    NaturalMoneyKeypad* keypad_;
    NaturalMoneyDetails* form_;
    QWidget* outcome_;
    QVBoxLayout* outcomeColumn_;
    // What the outcome page was last built from, so a redraw happens only when it changes.
    QString outcomeKey_;
};

} // namespace tessary
