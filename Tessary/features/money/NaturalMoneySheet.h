#pragma once

#include "TessaryCore/money/NaturalRecords.h"
#include "TessaryCore/money/NaturalMoneyMovement.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace tessary {

class NaturalMoneyStore;

// The wallets a movement may use, in the screen's order: active, not a vault, and without a
// balance or with one in US dollars (letter case ignored).
std::vector<NativeNaturalWallet> naturalEligibleWallets(const std::vector<NativeNaturalWallet>& wallets);

// What the send-or-request sheet shows for its store: which page, and on the outcome page the
// actions its proposal's state allows. Read by tests without widgets.
struct NaturalMoneySheetPresentation {
    enum class Content { loading, details, outcome, keypad };
    enum class Action { confirm, editDetails, checkStatus, done, checkedInNatural };
    struct Button {
        Action action;
        QString title;
        bool primary = false;
        bool showsBusy = false;
        bool enabled = true;
        bool operator==(const Button&) const = default;
    };

    static Content content(bool initialized, const NaturalMoneyStore& store, bool details);
    // The outcome page's actions with a proposal; the gate without one has only the check, or, when
    // the saved references cannot be read, the user's word that the movement was checked in Natural.
    static std::vector<Button> actions(const NaturalMoneyStore& store);
    // Whether coming back to the foreground starts a status check.
    static bool checksOnReturn(const NaturalMoneyStore& store, bool hasToken);
    // The name of the eligible wallet the proposal names, when it has one.
    static std::optional<QString> walletName(const NaturalMoneyProposal& proposal,
                                             const std::vector<NativeNaturalWallet>& eligible);
};

// The review card's texts.
struct NaturalMoneyReviewText {
    QString headline;
    QString metricLabel; // "Send" or "Request"
    QString metricValue; // currency, a space, the amount as received
    QString partyLabel; // "To" or "From"
    QString party;
    QString walletLabel; // "Pay from" or "Receive into"
    QString wallet;
    QString status;
    std::optional<QString> message;
    QStringList note;
    std::optional<QString> reference;

    static NaturalMoneyReviewText of(const NaturalMoneyProposal& proposal, const std::optional<QString>& walletName,
                                     bool uncertain);
};

// The details form's wording and readiness.
struct NaturalMoneyDetailsRules {
    static bool sends(const NaturalMoneyDraft& draft) { return draft.kind == u"send"; }
    static QString recipientHeader(const NaturalMoneyDraft& draft);
    static QString walletLabel(const NaturalMoneyDraft& draft);
    // The amount in money text: the canonical amount or, without one, the amount as typed.
    static QString amountText(const NaturalMoneyDraft& draft);
    // "Send " or "Request ", then amountText: the heading's amount and the button's are the same.
    static QString submitTitle(const NaturalMoneyDraft& draft);
    // For a payment, the sentence that its amount is more than the chosen wallet has available; none
    // for a request, an amount that is not one, or a wallet not offered or without a balance.
    static std::optional<QString> balanceShortfall(const NaturalMoneyDraft& draft,
                                                   const std::vector<NativeNaturalWallet>& wallets);
    // A positive amount, a recipient that is not blank, an offered wallet chosen, nothing running, and
    // for a payment no more than that wallet has available when its balance is known.
    static bool canSubmit(const NaturalMoneyDraft& draft, const std::vector<NativeNaturalWallet>& wallets, bool busy);
};

// The keypad's keys and texts.
struct NativeMoneyKeypadRules {
    // Row by row in three columns; the tenth key is "." or, without decimals, the empty text.
    static std::array<QString, 12> keys(bool allowsDecimal);
    static QString accessibleLabel(const QString& key);
    // The amount in money text as typed, "$0" while it is empty.
    static QString amountText(const QString& amount);
    static QString amountAccessibleText(const QString& amount);
    // The amount has a canonical form.
    static bool valid(const QString& amount);
};

// The transaction page's texts.
struct NaturalTransactionDetailText {
    QString title;
    QString amount;
    QString direction; // "Incoming" or "Outgoing"
    QString status;
    std::optional<QString> pendingNote;
    std::optional<QString> returnedNote;
    QString created;
    QString currency;
    QString type;

    static NaturalTransactionDetailText of(const NativeNaturalTransaction& item);
};

} // namespace tessary
