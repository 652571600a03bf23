#pragma once

#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/json/JsonCodec.h"

#include <QHashFunctions>
#include <QString>

#include <optional>
#include <vector>

namespace tessary {

// One account shared through the Link financial connection. Amounts are minor units of the
// snapshot's currency.
struct NativeMoneyAccount {
    struct BalanceRow {
        QString label;
        qint64 amount = 0;
        bool operator==(const BalanceRow&) const = default;
    };

    QString id;
    QString name;
    std::optional<QString> last4{};
    std::optional<QString> domain{};
    QString kind; // "cash", "credit" or another word
    std::optional<qint64> amount{}; // available cash, or credit used
    std::optional<qint64> current_amount{}; // the posted balance
    std::optional<QString> as_of{};

    bool operator==(const NativeMoneyAccount&) const = default;

    // At most two rows, the posted balance first, labelled by kind.
    std::vector<BalanceRow> balances() const;

    TESSARY_JSON_FIELDS(NativeMoneyAccount, id, name, last4, domain, kind, amount, current_amount, as_of)
};

struct NativeMoneyTransaction {
    QString id;
    QString name;
    std::optional<QString> domain{};
    std::optional<QString> category{}; // snake-case category key
    qint64 amount = 0; // minor units; negative for money going out
    QString date; // "yyyy-MM-dd"
    QString account_id;
    std::optional<QString> status{};
    std::optional<bool> pending{};

    bool operator==(const NativeMoneyTransaction&) const = default;

    // Transfers between the user's own accounts and card repayments.
    bool isTransferOrRepayment() const;

    TESSARY_JSON_FIELDS(NativeMoneyTransaction, id, name, domain, category, amount, date, account_id, status, pending)
};

size_t qHash(const NativeMoneyTransaction& transaction, size_t seed = 0);

// One calendar month of the user's Link accounts, their transactions and the month's spending,
// every amount in minor units of `currency`. Decoded only.
struct NativeMoneySnapshot {
    struct Period {
        QString label;
        QString through; // "yyyy-MM-dd", the last day covered
        int days = 0;
        int elapsed = 0;

        bool operator==(const Period&) const = default;

        TESSARY_JSON_FIELDS(Period, label, through, days, elapsed)
    };

    struct Spending {
        struct Category {
            QString name;
            qint64 amount = 0;
            bool operator==(const Category&) const = default;
            TESSARY_JSON_FIELDS(Category, name, amount)
        };

        qint64 current = 0;
        std::optional<qint64> previous{};
        std::vector<qint64> daily;
        std::vector<qint64> previous_daily;
        std::vector<Category> categories;

        bool operator==(const Spending&) const = default;

        TESSARY_JSON_FIELDS(Spending, current, previous, daily, previous_daily, categories)
    };

    struct SummaryRow {
        QString label;
        qint64 amount = 0;
        bool credit = false;
        bool operator==(const SummaryRow&) const = default;
    };

    bool connected = false;
    QString currency;
    std::optional<QString> as_of{};
    std::optional<QString> origin{}; // "link" or "external_connection" allow a hand-off
    std::optional<QString> status{};
    std::optional<QString> current_month{};
    std::optional<std::vector<QString>> currencies{};
    Period period;
    std::vector<NativeMoneyAccount> accounts;
    std::vector<NativeMoneyTransaction> transactions;
    Spending spending;

    bool operator==(const NativeMoneySnapshot&) const = default;

    // The first seven characters of the period's last day: "2025-03".
    QString month() const;
    // The month key `by` months from `month` ("yyyy-MM", UTC); none when `month` is no such key or
    // the result lies after `latest`. There is no lower bound.
    static std::optional<QString> shiftedMonth(QStringView month, qint64 by, QStringView latest);
    // "Available cash" (cash amounts), "Posted card balance" and "Credit used" (credit accounts), in
    // that order; a row is left out when no account has its kind, one lacks the field, or the sum
    // leaves the 64-bit range.
    std::vector<SummaryRow> balanceSummary() const;
    // The question about one transaction for the chat; none unless the origin is Link's and the
    // month and period are well formed.
    std::optional<QuibbHandoff> handoff(const NativeMoneyTransaction& transaction) const;

    // Money out this month, without and with transfers and repayments; none when the sum overflows.
    std::optional<qint64> nonTransferOutflows() const { return outflowTotal(false); }
    std::optional<qint64> transferOutflows() const { return outflowTotal(true); }
    // Running non-transfer spending, one entry per elapsed day (at most 31); empty on overflow.
    std::vector<qint64> nonTransferDaily() const;

    TESSARY_JSON_FIELDS(NativeMoneySnapshot, connected, currency, as_of, origin, status, current_month, currencies,
                        period, accounts, transactions, spending)

private:
    std::optional<qint64> outflowTotal(bool transfers) const;
    bool counts(const NativeMoneyTransaction& transaction, bool transfers) const;
};

} // namespace tessary
