#pragma once

#include "TessaryCore/vault/VaultRecords.h"

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>
#include <utility>
#include <vector>

namespace tessary {

// The rules particular to items of the card template: canonical labels and their role keys,
// digits, brand, grouping, the Luhn check, expiry and the preparation before saving. Pure functions.
struct NativeVaultCard {
    static constexpr QStringView number = u"Card number";
    static constexpr QStringView code = u"Security code";
    static constexpr QStringView expiry = u"Expiration";
    static constexpr QStringView name = u"Name on card";
    static constexpr QStringView lastFour = u"Last four digits";
    static constexpr QStringView network = u"Card network";
    static constexpr QStringView address = u"Billing address";

    // Canonical label and role key, in the table's order.
    static const std::vector<std::pair<QString, QString>>& roles();
    // The role key of a canonical label; none for another text.
    static std::optional<QString> role(QStringView label);
    // The four empty fields of a new card: number, expiry, code, name.
    static std::vector<NativeVaultField> fields();

    // The ASCII digits of the text; other digits are dropped.
    static QString digits(QStringView text);
    // "Visa", "American Express", "Mastercard", "Discover" or "Card", by the number's prefix.
    static QString brand(QStringView text);
    // The digits in groups of 4, 6, 5 (American Express) or 4, 4, 4, 4, 3; digits past them dropped.
    static QString formattedNumber(QStringView text);
    // A stored number as it reads on the card: in its groups when it is the digits alone, 12 to 19
    // of them; anything else as stored.
    static QString shownNumber(const QString& value);
    // 12 to 19 digits, not all alike, passing the Luhn checksum.
    static bool validNumber(QStringView text);
    // "MM/YY" (empty pieces between slashes ignored) of this month of `now` or later, in the local zone.
    static bool validExpiry(QStringView text, const QDateTime& now);
    // "PaymentNetwork-visa" for "Visa"; none for a brand without artwork.
    static std::optional<QString> networkAsset(QStringView brand);

    // Why a card's field keeps it from being saved, said beside the field: a number, code or expiry
    // typed but not valid. Nothing for a field still empty or of another label.
    static std::optional<QString> problem(const NativeVaultItem& card, const NativeVaultField& field,
                                          const QDateTime& now);
    // The fields a new card still needs before it can be saved, in a sentence ("Enter the card
    // number and name on card to save."); nothing when none is missing.
    static std::optional<QString> missing(const NativeVaultItem& card);

    // Fields holding a card role take that role's canonical label.
    static NativeVaultItem canonicalized(NativeVaultItem item);
    // Ready to save: number and code concealed and reduced to digits, last four and network set,
    // a blank title named after them.
    static NativeVaultItem prepared(NativeVaultItem item);
};

} // namespace tessary
