#pragma once

#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QString>

#include <optional>
#include <vector>

namespace tessary {

// One of the user's wallets at Natural. Decoded only; unknown keys are ignored.
struct NativeNaturalWallet {
    struct Balance {
        qint64 available = 0; // minor units of `currency`
        qint64 total = 0;
        QString currency;

        bool operator==(const Balance&) const = default;

        TESSARY_JSON_FIELDS(Balance, available, total, currency)
    };

    QString id;
    std::optional<QString> name{};
    QString status; // the screens act on "active"
    QString type; // the screens act on "vault"
    std::optional<Balance> balance{};

    bool operator==(const NativeNaturalWallet&) const = default;

    TESSARY_JSON_FIELDS(NativeNaturalWallet, id, name, status, type, balance)
};

// One entry of wallet activity. The keys are the provider's camel case.
struct NativeNaturalTransaction {
    QString transactionId;
    qint64 amount = 0; // minor units of `currency`, as received
    QString currency;
    QString status;
    QString createdAt; // the first ten characters are a yyyy-MM-dd date
    QString transactionType;
    QString direction; // "INBOUND" or another word
    std::optional<QString> description{};

    bool operator==(const NativeNaturalTransaction&) const = default;

    const QString& id() const { return transactionId; }
    // The description as given, else the type as a sentence (CARD_PAYMENT gives "Card payment").
    QString title() const;
    // Not settled yet: CREATED, PROCESSING, IN_REVIEW or PENDING_CLAIM.
    bool pending() const;
    // The question about this entry for the chat; none unless the id is "txn_" and 1 to 196 of
    // [A-Za-z0-9_-].
    std::optional<QuibbHandoff> handoff() const;

    TESSARY_JSON_FIELDS(NativeNaturalTransaction, transactionId, amount, currency, status, createdAt, transactionType,
                        direction, description)
};

struct NativeNaturalWalletPage {
    std::vector<NativeNaturalWallet> wallets;
    bool hasMore = false;
    std::optional<QString> nextCursor{};

    bool operator==(const NativeNaturalWalletPage&) const = default;

    TESSARY_JSON_FIELDS(NativeNaturalWalletPage, wallets, hasMore, nextCursor)
};

struct NativeNaturalTransactionPage {
    std::vector<NativeNaturalTransaction> transactions;
    bool hasMore = false;
    std::optional<QString> nextCursor{};

    bool operator==(const NativeNaturalTransactionPage&) const = default;

    TESSARY_JSON_FIELDS(NativeNaturalTransactionPage, transactions, hasMore, nextCursor)
};

} // namespace tessary
