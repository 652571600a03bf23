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

    static constexpr auto jsonFields()
    {
        using S = NativeWalletConnection;
        return std::tuple{json::field("status", &S::status), json::field("payment_access", &S::payment_access),
                          json::field("generation", &S::generation)};
    }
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

        static constexpr auto jsonFields()
        {
            return std::tuple{json::field("name", &Line::name), json::field("description", &Line::description),
                              json::field("quantity", &Line::quantity), json::field("unit_amount", &Line::unit_amount),
                              json::field("image_url", &Line::image_url)};
        }
    };

    struct Total {
        QString type;
        QString display_text;
        qint64 amount = 0;

        bool operator==(const Total&) const = default;

        static constexpr auto jsonFields()
        {
            return std::tuple{json::field("type", &Total::type), json::field("display_text", &Total::display_text),
                              json::field("amount", &Total::amount)};
        }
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

    static constexpr auto jsonFields()
    {
        using S = NativeWalletPurchase;
        return std::tuple{json::field("id", &S::id),
                          json::field("merchant_name", &S::merchant_name),
                          json::field("merchant_url", &S::merchant_url),
                          json::field("amount", &S::amount),
                          json::field("currency", &S::currency),
                          json::field("status", &S::status),
                          json::field("context", &S::context),
                          json::field("created_at", &S::created_at),
                          json::field("approval_url", &S::approval_url),
                          json::field("activity_url", &S::activity_url),
                          json::field("card_brand", &S::card_brand),
                          json::field("card_last4", &S::card_last4),
                          json::field("line_items", &S::line_items),
                          json::field("totals", &S::totals)};
    }
};

struct NativeWalletPage {
    std::vector<NativeWalletPurchase> purchases;

    bool operator==(const NativeWalletPage&) const = default;

    static constexpr auto jsonFields() { return std::tuple{json::field("purchases", &NativeWalletPage::purchases)}; }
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

    static constexpr auto jsonFields()
    {
        using S = NativeWalletMethod;
        return std::tuple{json::field("id", &S::id),
                          json::field("type", &S::type),
                          json::field("display_name", &S::display_name),
                          json::field("name", &S::name),
                          json::field("nickname", &S::nickname),
                          json::field("network", &S::network),
                          json::field("last4", &S::last4),
                          json::field("bank_name", &S::bank_name),
                          json::field("is_default", &S::is_default),
                          json::field("exp_month", &S::exp_month),
                          json::field("exp_year", &S::exp_year)};
    }
};

struct NativeWalletMethodsPage {
    std::vector<NativeWalletMethod> payment_methods;

    bool operator==(const NativeWalletMethodsPage&) const = default;

    static constexpr auto jsonFields()
    {
        return std::tuple{json::field("payment_methods", &NativeWalletMethodsPage::payment_methods)};
    }
};

} // namespace tessary
