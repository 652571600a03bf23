#pragma once

#include <QString>
#include <QStringView>
#include <QUrl>

#include <optional>

namespace tessary {

// Display texts and safe links of the money, wallet, payment and trip screens.
struct NativeFinanceFormat {
    // An amount in minor units (hundredths when `cents`), in the currency's local form; "Not returned" without one.
    static QString money(std::optional<qint64> amount, QStringView currency, bool cents);
    // A snake-case key as a sentence: PENDING_REVIEW becomes "Pending review".
    static QString label(QStringView key);
    // A spending category's label.
    static QString category(QStringView key);
    // A day (the first ten characters, "yyyy-MM-dd") in the fixed English medium style, in UTC.
    static QString date(const std::optional<QString>& value);
    // An internet date-time in the user's medium date and short time; else as date().
    static QString timestamp(const std::optional<QString>& value);
    // The link only when it is https with a host and no user info, and on `host` when one is given.
    static std::optional<QUrl> secureURL(const std::optional<QString>& value,
                                         const std::optional<QString>& host = std::nullopt);
};

} // namespace tessary
