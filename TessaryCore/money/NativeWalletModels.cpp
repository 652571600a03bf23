#include "TessaryCore/money/NativeWalletModels.h"

#include "TessaryCore/connectors/NativeFinanceFormat.h"
#include "TessaryCore/net/APIError.h"

namespace tessary {

bool NativeWalletConnection::connected() const
{
    return status == u"connected" && payment_access != false;
}

bool NativeWalletConnection::accessLost(const std::exception& error)
{
    const auto* api = dynamic_cast<const APIError*>(&error);
    if (!api)
        return false;
    if (api->kind() == APIError::Kind::unauthorized)
        return true;
    return api->kind() == APIError::Kind::httpError && (api->statusCode() == 401 || api->statusCode() == 409);
}

bool NativeWalletConnection::accessLost(const std::exception_ptr& error)
{
    const auto api = caughtAPIError(error);
    return api && accessLost(*api);
}

std::optional<qint64> NativeWalletPurchase::Line::total() const
{
    if (!unit_amount)
        return std::nullopt;
    if (!quantity)
        return unit_amount;
    qint64 product = 0;
    if (__builtin_mul_overflow(*unit_amount, *quantity, &product))
        return std::nullopt;
    return product;
}

QString NativeWalletPurchase::title() const
{
    return line_items.empty() ? merchant_name : line_items.front().name;
}

bool NativeWalletPurchase::needsAttention() const
{
    return status == u"pending_approval" || status == u"requires_action";
}

std::optional<QUrl> NativeWalletPurchase::approvalURL() const
{
    if (status != u"pending_approval")
        return std::nullopt;
    return NativeFinanceFormat::secureURL(approval_url, QString::fromLatin1(linkWebHost));
}

std::optional<QUrl> NativeWalletPurchase::activityURL() const
{
    return NativeFinanceFormat::secureURL(activity_url, QString::fromLatin1(linkWebHost));
}

QString NativeWalletPurchase::statusLabel() const
{
    static const struct {
        QStringView word;
        const char* label;
    } labels[] = {{u"pending_approval", "Needs approval"}, {u"created", "Not yet requested"},
                  {u"approved", "Approved"},               {u"submitted", "Processing"},
                  {u"succeeded", "Paid"},                  {u"failed", "Failed"},
                  {u"denied", "Declined"},                 {u"expired", "Expired"},
                  {u"canceled", "Canceled"},               {u"requires_action", "Needs attention"},
                  {u"creating", "Checking request"},       {u"creation_unknown", "Checking request"},
                  {u"rejected", "Not created"}};
    for (const auto& entry : labels)
        if (status == entry.word)
            return QString::fromLatin1(entry.label);
    return QStringLiteral("Status unavailable");
}

std::optional<QString> NativeWalletMethod::subtitle() const
{
    std::optional<QString> label = network ? network : bank_name;
    if (!last4)
        return label;
    if (!label)
        label = type == u"card" ? QStringLiteral("Card") : QStringLiteral("Account");
    return *label + QStringLiteral(" ···· ") + *last4;
}

std::optional<QString> NativeWalletMethod::expiration() const
{
    if (!exp_month || !exp_year)
        return std::nullopt;
    return QString::asprintf("%02lld/%02lld", static_cast<long long>(*exp_month), static_cast<long long>(*exp_year % 100));
}

} // namespace tessary
