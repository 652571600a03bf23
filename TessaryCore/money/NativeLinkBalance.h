#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace tessary {

// The Link wallet's balance and spending permission. Decoded only.
struct NativeLinkBalance {
    struct Money {
        qint64 amount = 0; // minor units of `currency`
        QString currency; // ISO 4217, any case

        bool operator==(const Money&) const = default;

        // The amount at the currency's own minor-unit digits, in the user's locale.
        QString formatted() const;

        TESSARY_JSON_FIELDS(Money, amount, currency)
    };

    struct Balance {
        QString id;
        std::optional<Money> available{};

        bool operator==(const Balance&) const = default;

        TESSARY_JSON_FIELDS(Balance, id, available)
    };

    struct Policy {
        QString status; // "active", "unknown" or another word
        std::optional<Money> per_purchase{};

        bool operator==(const Policy&) const = default;

        TESSARY_JSON_FIELDS(Policy, status, per_purchase)
    };

    QString generation;
    std::optional<Balance> balance{};
    Policy approval_policy;
    std::optional<bool> eligible{};
    std::optional<QString> verification_url{};
    bool setup_available = false;

    bool operator==(const NativeLinkBalance&) const = default;

    // One line on the spending permission.
    QString permissionText() const;

    TESSARY_JSON_FIELDS(NativeLinkBalance, generation, balance, approval_policy, eligible, verification_url,
                        setup_available)
};

// The body that asks for a set-up link; absent amounts are left out. Encoded only.
struct NativeLinkBalanceSetup {
    std::optional<qint64> desired_balance_amount{};
    std::optional<qint64> desired_transaction_limit{};

    bool operator==(const NativeLinkBalanceSetup&) const = default;

    // The balance to ask for when adding `adding` (whole dollars, at least one) to `to`, raised to a
    // whole dollar; none when the amounts don't allow one or it leaves the 64-bit range.
    static std::optional<qint64> targetBalance(qint64 adding, std::optional<qint64> to);

    TESSARY_JSON_FIELDS(NativeLinkBalanceSetup, desired_balance_amount, desired_transaction_limit)
};

struct NativeLinkBalanceSetupResult {
    QString setup_url;

    bool operator==(const NativeLinkBalanceSetupResult&) const = default;

    // The link only as https on the Link web app's host with the path "/balance/setup".
    std::optional<QUrl> url() const;

    TESSARY_JSON_FIELDS(NativeLinkBalanceSetupResult, setup_url)
};

} // namespace tessary
