/*
 * Derives display texts, links and access decisions from the raw wallet records. The purchase
 * links go through linkWebURL, which measures them against the origin that linkWebOrigin reads
 * from the environment on each call. Values that are absent or fail a check come back as an empty
 * optional or a fallback text.
 */
#include "TessaryCore/money/NativeWalletModels.h"

#include "TessaryCore/connectors/ConnectionsModels.h"
#include "TessaryCore/connectors/NativeFinanceFormat.h"
#include "TessaryCore/net/APIError.h"

namespace tessary {

QUrl linkWebOrigin()
{
    // Strict parsing makes a malformed value invalid instead of repairing it. An unset variable
    // gives an empty URL, which is invalid too, so both end at the built-in host.
    const QUrl configured(qEnvironmentVariable(linkWebOriginVariable), QUrl::StrictMode);
    if (configured.isValid() && configured.scheme() == u"https" && !configured.host().isEmpty()
        && configured.userInfo().isEmpty() && (configured.path().isEmpty() || configured.path() == u"/")
        && !configured.hasQuery() && !configured.hasFragment())
        return configured.adjusted(QUrl::RemovePath);
    return QUrl(QStringLiteral("https://") + QLatin1StringView(linkWebHost));
}

QUrl linkWebPage(const QString& path)
{
    QUrl page = linkWebOrigin();
    // The path needs its leading slash, since a URL with a host is invalid without one.
    page.setPath(path);
    return page;
}

std::optional<QUrl> linkWebURL(const std::optional<QString>& value)
{
    const QUrl origin = linkWebOrigin();
    auto url = NativeFinanceFormat::secureURL(value, origin.host().toLower());
    if (!url || url->port(443) != origin.port(443))
        return std::nullopt;
    return url;
}

bool NativeWalletConnection::connected() const
{
    // An empty optional compares unequal to false, which is how an unstated payment access counts
    // as granted.
    return isConnected(status) && payment_access != false;
}

bool NativeWalletConnection::accessLost(const std::exception& error)
{
    // An error of another type casts to null and so doesn't count as lost access.
    const auto* api = dynamic_cast<const APIError*>(&error);
    return api && api->unauthorizedOr({401, 409});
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
    // The builtin returns true when the product doesn't fit. 1250 × 3 gives 3750.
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
    // A link still held after the decision is not offered.
    if (status != u"pending_approval")
        return std::nullopt;
    return linkWebURL(approval_url);
}

std::optional<QUrl> NativeWalletPurchase::activityURL() const
{
    return linkWebURL(activity_url);
}

QString NativeWalletPurchase::statusLabel() const
{
    static const struct {
        QStringView word;
        const char* label;
    } labels[] = {{u"pending_approval", "Needs approval"},
                  {u"created", "Not yet requested"},
                  {u"approved", "Approved"},
                  {u"submitted", "Processing"},
                  {u"succeeded", "Paid"},
                  {u"failed", "Failed"},
                  {u"denied", "Declined"},
                  {u"expired", "Expired"},
                  {u"canceled", "Canceled"},
                  {u"requires_action", "Needs attention"},
                  {u"creating", "Checking request"},
                  {u"creation_unknown", "Checking request"},
                  {u"rejected", "Not created"}};
    // The match is exact. Labels are read as Latin-1, so a new one must stay within that set.
    for (const auto& entry : labels)
        if (status == entry.word)
            return QString::fromLatin1(entry.label);
    return QStringLiteral("Status unavailable");
}

std::optional<QString> NativeWalletMethod::subtitle() const
{
    // The network goes before the bank name, even when both are present.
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
    // Month 3 and year 2027 give "03/27", as 2027 % 100 is 27.
    return QString::asprintf("%02lld/%02lld", static_cast<long long>(*exp_month),
                             static_cast<long long>(*exp_year % 100));
}

} // namespace tessary
