#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace tessary {

// The parts of the bank-data snapshot that the spending totals read.
struct NativeMoneyTransaction {
    std::optional<QString> category{}; // snake-case category key
    qint64 amount = 0;                 // minor units; negative for money going out
    QString date;                      // "yyyy-MM-dd"

    // Transfers between the user's own accounts and card repayments.
    bool isTransferOrRepayment() const;
};

struct NativeMoneySnapshot {
    struct Period {
        QString label;
        QString through; // "yyyy-MM-dd", the last day covered
        int days = 0;
        int elapsed = 0;
    };

    std::vector<NativeMoneyTransaction> transactions;
    Period period;

    // Money out this month, without and with transfers and repayments; none when the sum overflows.
    std::optional<qint64> nonTransferOutflows() const { return outflowTotal(false); }
    std::optional<qint64> transferOutflows() const { return outflowTotal(true); }
    // Running non-transfer spending, one entry per elapsed day (at most 31); empty on overflow.
    std::vector<qint64> nonTransferDaily() const;

private:
    std::optional<qint64> outflowTotal(bool transfers) const;
    bool counts(const NativeMoneyTransaction& transaction, bool transfers) const;
};

} // namespace tessary
