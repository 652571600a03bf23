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

        static constexpr auto jsonFields()
        {
            return std::tuple{json::field("amount", &Money::amount), json::field("currency", &Money::currency)};
        }
    };

    struct Balance {
        QString id;
        std::optional<Money> available{};

        bool operator==(const Balance&) const = default;

        static constexpr auto jsonFields()
        {
            return std::tuple{json::field("id", &Balance::id), json::field("available", &Balance::available)};
        }
    };

    struct Policy {
        QString status; // "active", "unknown" or another word
        std::optional<Money> per_purchase{};

        bool operator==(const Policy&) const = default;

        static constexpr auto jsonFields()
        {
            return std::tuple{json::field("status", &Policy::status),
                              json::field("per_purchase", &Policy::per_purchase)};
        }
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

    static constexpr auto jsonFields()
    {
        using S = NativeLinkBalance;
        return std::tuple{json::field("generation", &S::generation),
                          json::field("balance", &S::balance),
                          json::field("approval_policy", &S::approval_policy),
                          json::field("eligible", &S::eligible),
                          json::field("verification_url", &S::verification_url),
                          json::field("setup_available", &S::setup_available)};
    }
};

// The body that asks for a set-up link; absent amounts are left out. Encoded only.
struct NativeLinkBalanceSetup {
    std::optional<qint64> desired_balance_amount{};
    std::optional<qint64> desired_transaction_limit{};

    bool operator==(const NativeLinkBalanceSetup&) const = default;

    // The balance to ask for when adding `adding` (whole dollars, at least one) to `to`, raised to a
    // whole dollar; none when the amounts don't allow one or it leaves the 64-bit range.
    static std::optional<qint64> targetBalance(qint64 adding, std::optional<qint64> to);

    static constexpr auto jsonFields()
    {
        using S = NativeLinkBalanceSetup;
        return std::tuple{json::field("desired_balance_amount", &S::desired_balance_amount),
                          json::field("desired_transaction_limit", &S::desired_transaction_limit)};
    }
};

struct NativeLinkBalanceSetupResult {
    QString setup_url;

    bool operator==(const NativeLinkBalanceSetupResult&) const = default;

    // The link only as https on the Link web app's host with the path "/balance/setup".
    std::optional<QUrl> url() const;

    static constexpr auto jsonFields()
    {
        return std::tuple{json::field("setup_url", &NativeLinkBalanceSetupResult::setup_url)};
    }
};

} // namespace tessary
