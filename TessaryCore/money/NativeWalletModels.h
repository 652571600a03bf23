#pragma once

#include "TessaryCore/json/JsonCodec.h"

#include <QString>
#include <QUrl>

#include <exception>
#include <optional>
#include <vector>

namespace tessary {

// The Link web app: every Link link the records accept must be https on its host and port. A
// deployment (or the stand-in) names its own with TESSARY_LINK_WEB_ORIGIN, "https://host[:port]";
// anything else there (another scheme, user info, a path, a query) leaves the shipped host.
inline constexpr const char* linkWebHost = "app.link-wallet.example";
inline constexpr const char* linkWebOriginVariable = "TESSARY_LINK_WEB_ORIGIN";
// The Link web app's origin, read on every call: "https://app.link-wallet.example" unless set.
QUrl linkWebOrigin();
// The address of a page of the Link web app ("/wallet").
QUrl linkWebPage(const QString& path);
// The link when it is https on the Link web app's host and port with no user info.
std::optional<QUrl> linkWebURL(const std::optional<QString>& value);

// Whether the Link wallet connection grants payment access.
struct NativeWalletConnection {
    QString status;
    std::optional<bool> payment_access{}; // absent: not stated, counts as granted
    std::optional<QString> generation{};

    bool operator==(const NativeWalletConnection&) const = default;

    // "connected", and payment access not refused.
    bool connected() const;
    // A failed request that means access to Link was lost: unauthorized, or HTTP 401 or 409.
    static bool accessLost(const std::exception& error);
    static bool accessLost(const std::exception_ptr& error);

    TESSARY_JSON_FIELDS(NativeWalletConnection, status, payment_access, generation)
};

// A purchase the assistant asked to make with the Link wallet; amounts in minor units of `currency`.
struct NativeWalletPurchase {
    struct Line {
        QString name;
        std::optional<QString> description{};
        std::optional<qint64> quantity{};
        std::optional<qint64> unit_amount{};
        std::optional<QString> image_url{};

        bool operator==(const Line&) const = default;

        // unit_amount × quantity (the unit amount alone without a quantity); none without a unit
        // amount or when the product leaves the 64-bit range.
        std::optional<qint64> total() const;

        TESSARY_JSON_FIELDS(Line, name, description, quantity, unit_amount, image_url)
    };

    struct Total {
        QString type;
        QString display_text;
        qint64 amount = 0;

        bool operator==(const Total&) const = default;

        TESSARY_JSON_FIELDS(Total, type, display_text, amount)
    };

    QString id;
    QString merchant_name;
    QString merchant_url;
    qint64 amount = 0;
    QString currency;
    QString status;
    std::optional<QString> context{};
    std::optional<QString> created_at{};
    std::optional<QString> approval_url{};
    std::optional<QString> activity_url{};
    std::optional<QString> card_brand{};
    std::optional<QString> card_last4{};
    std::vector<Line> line_items;
    std::vector<Total> totals;

    bool operator==(const NativeWalletPurchase&) const = default;

    // The first line's name, else the merchant's.
    QString title() const;
    // "pending_approval" or "requires_action".
    bool needsAttention() const;
    // The approval link, only while pending approval and only as https on the Link web app's host.
    std::optional<QUrl> approvalURL() const;
    // The activity link under the same test, in any status.
    std::optional<QUrl> activityURL() const;
    // "Needs approval", "Paid", …; "Status unavailable" for a word outside the table.
    QString statusLabel() const;

    TESSARY_JSON_FIELDS(NativeWalletPurchase, id, merchant_name, merchant_url, amount, currency, status, context,
                        created_at, approval_url, activity_url, card_brand, card_last4, line_items, totals)
};

struct NativeWalletPage {
    std::vector<NativeWalletPurchase> purchases;

    bool operator==(const NativeWalletPage&) const = default;

    TESSARY_JSON_FIELDS(NativeWalletPage, purchases)
};

// A card or account held in the Link wallet.
struct NativeWalletMethod {
    QString id;
    QString type; // "card" or another word
    QString display_name;
    std::optional<QString> name{};
    std::optional<QString> nickname{};
    std::optional<QString> network{};
    std::optional<QString> last4{};
    std::optional<QString> bank_name{};
    std::optional<bool> is_default{};
    std::optional<qint64> exp_month{};
    std::optional<qint64> exp_year{};

    bool operator==(const NativeWalletMethod&) const = default;

    // "visa ···· 4242", "Card ···· 4242", the network or bank alone, or none.
    std::optional<QString> subtitle() const;
    // "03/27"; none without month or year.
    std::optional<QString> expiration() const;

    TESSARY_JSON_FIELDS(NativeWalletMethod, id, type, display_name, name, nickname, network, last4, bank_name,
                        is_default, exp_month, exp_year)
};

struct NativeWalletMethodsPage {
    std::vector<NativeWalletMethod> payment_methods;

    bool operator==(const NativeWalletMethodsPage&) const = default;

    TESSARY_JSON_FIELDS(NativeWalletMethodsPage, payment_methods)
};

} // namespace tessary
