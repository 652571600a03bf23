/*
 * Checks, formats and completes the payment card fields of a vault item. Fields are found in two
 * ways: problem(), missing() and prepared() compare labels, while cardValue() goes from a label to
 * its role key and matches that. canonicalized() brings the two together by giving fields with a
 * card role their canonical label, so it belongs before the label checks. digits() underlies the
 * number rules, and brand() decides both the grouping and the length of the security code.
 */
#include "TessaryCore/vault/NativeVaultCard.h"

#include "TessaryCore/base/DecimalText.h"
#include "TessaryCore/base/TextCount.h"
#include "TessaryCore/base/TextTrim.h"
#include "TessaryCore/base/UuidText.h"

#include <QStringList>
#include <QTimeZone>

#include <algorithm>

namespace tessary {

namespace {

// The leading `count` digits (fewer when shorter) as a number.
int leadingNumber(QStringView digits, qsizetype count)
{
    // The characters must be ASCII digits, as digits() returns them. Too short a text gives a
    // smaller number: "222" read for four digits is 222, which stays outside the 2221 to 2720
    // range in brand().
    int value = 0;
    for (const QChar c : digits.left(count))
        value = value * 10 + (c.unicode() - u'0');
    return value;
}

// The first field with exactly this label.
NativeVaultField* labelled(std::vector<NativeVaultField>& fields, QStringView label)
{
    // The pointer refers into the vector, so it must be used before a field is added.
    for (NativeVaultField& field : fields)
        if (field.label == label)
            return &field;
    return nullptr;
}

} // namespace

const std::vector<std::pair<QString, QString>>& NativeVaultCard::roles()
{
    static const std::vector<std::pair<QString, QString>> table{
        {number.toString(), QStringLiteral("card_number")},
        {code.toString(), QStringLiteral("card_cvv")},
        {expiry.toString(), QStringLiteral("card_expiry")},
        {name.toString(), QStringLiteral("card_name")},
        {lastFour.toString(), QStringLiteral("card_last_four")},
        {network.toString(), QStringLiteral("card_network")},
        {address.toString(), QStringLiteral("card_billing_address")},
    };
    return table;
}

std::optional<QString> NativeVaultCard::role(QStringView label)
{
    for (const auto& [canonical, key] : roles())
        if (canonical == label)
            return key;
    return std::nullopt;
}

std::vector<NativeVaultField> NativeVaultCard::fields()
{
    std::vector<NativeVaultField> out;
    // The role is stored along with the label because cardValue() finds a field by its role.
    for (const auto& [label, concealed] :
         {std::pair{number, true}, std::pair{expiry, false}, std::pair{code, true}, std::pair{name, false}})
        out.push_back(
            NativeVaultField::make(label.toString(), QStringLiteral("text"), concealed, QString(), role(label)));
    return out;
}

QString NativeVaultCard::digits(QStringView text)
{
    QString out;
    out.reserve(text.size());
    // Other Unicode digits must not get through, since leadingNumber() and validNumber() subtract
    // "0" from each character to get its value.
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            out += c;
    return out;
}

QString NativeVaultCard::brand(QStringView text)
{
    const QString d = digits(text);
    if (d.startsWith(u'4'))
        return QStringLiteral("Visa");
    if (d.startsWith(u"34") || d.startsWith(u"37"))
        return QStringLiteral("American Express");
    // The Mastercard ranges are compared as numbers, so "5399" matches through its first two
    // digits, 53, and "2221" through all four. A number still being typed may read "Card" until
    // enough digits are there.
    if (!d.isEmpty()) {
        const int two = leadingNumber(d, 2);
        const int four = leadingNumber(d, 4);
        if ((two >= 51 && two <= 55) || (four >= 2221 && four <= 2720))
            return QStringLiteral("Mastercard");
    }
    if (d.startsWith(u"6011") || d.startsWith(u"65"))
        return QStringLiteral("Discover");
    return QStringLiteral("Card");
}

QString NativeVaultCard::formattedNumber(QStringView text)
{
    const QString d = digits(text);
    static constexpr int amex[] = {4, 6, 5};
    static constexpr int other[] = {4, 4, 4, 4, 3};
    const bool isAmex = brand(d) == u"American Express";
    const int* groups = isAmex ? amex : other;
    const int count = isAmex ? 3 : 5;
    QStringList parts;
    qsizetype at = 0;
    // The loop also stops when the digits run out, so a partial number is grouped too: "412345"
    // becomes "4123 45". A 15-digit number starting with 34 fills 4, 6 and 5.
    for (int i = 0; i < count && at < d.size(); ++i) {
        parts.append(d.mid(at, groups[i]));
        at += groups[i];
    }
    return parts.join(u' ');
}

QString NativeVaultCard::shownNumber(const QString& value)
{
    if (digits(value) == value && value.size() >= 12 && value.size() <= 19)
        return formattedNumber(value);
    return value;
}

bool NativeVaultCard::validNumber(QStringView text)
{
    const QString d = digits(text);
    if (d.size() < 12 || d.size() > 19)
        return false;
    // A row of zeros has a checksum of 0 and would pass the test below, so numbers made of one
    // repeated digit are refused first.
    bool mixed = false;
    for (const QChar c : d)
        mixed = mixed || c != d.front();
    if (!mixed)
        return false;
    int sum = 0;
    // Counting from the right, every second digit is doubled, and 9 is taken off a result above 9,
    // which equals adding its two digits. For 4111 1111 1111 1111 the doubled places give 8 + 7 ×
    // 2 = 22 and the others 8, so the sum is 30 and the number passes.
    for (qsizetype i = 0; i < d.size(); ++i) {
        int digit = d[d.size() - 1 - i].unicode() - u'0';
        if (i % 2 == 1) {
            digit *= 2;
            if (digit > 9)
                digit -= 9;
        }
        sum += digit;
    }
    return sum % 10 == 0;
}

bool NativeVaultCard::validExpiry(QStringView text, const QDateTime& now)
{
    QList<QStringView> pieces;
    for (const QStringView piece : text.split(u'/'))
        if (!piece.isEmpty())
            pieces.append(piece);
    // Both pieces need two characters: "08/27" and "08//27" pass this step, "8/27" and "08/2027"
    // do not.
    if (pieces.size() != 2 || pieces[0].size() != 2 || pieces[1].size() != 2)
        return false;
    const auto month = parseDecimal(pieces[0]);
    const auto year = parseDecimal(pieces[1]);
    if (!month || *month < 1 || *month > 12 || !year)
        return false;
    const QDate today = now.toTimeZone(QTimeZone::systemTimeZone()).date();
    const qint64 cardYear = *year + 2000;
    // The month matters only in the current year. In March 2030, "02/30" has expired, "03/30" is
    // still good and "01/31" is good despite its lower month.
    if (cardYear != today.year())
        return cardYear > today.year();
    return *month >= today.month();
}

std::optional<QString> NativeVaultCard::problem(const NativeVaultItem& card, const NativeVaultField& field,
                                                const QDateTime& now)
{
    const QString value = field.value.value_or(QString());
    // Blank fields are left to missing(), so a form does not complain about a field before it is
    // filled in.
    if (trimmedWhitespaceAndNewlines(value).isEmpty())
        return std::nullopt;
    // With 12 digits or more the number is complete enough to be called wrong: it is too long,
    // repeats one digit or fails the checksum.
    if (field.label == number && !validNumber(value))
        return digits(value).size() < 12 ? QStringLiteral("Enter the whole card number.")
                                         : QStringLiteral("This card number isn’t valid. Check its digits.");
    if (field.label == expiry && !validExpiry(value, now))
        return QStringLiteral("Enter the expiration as MM/YY, this month or later.");
    if (field.label == code) {
        // The typed number decides the network. A stored card may carry no number value, and then
        // its saved network tells whether the code has 4 digits or 3.
        const QString cardNumber = card.cardValue(number);
        const QString network = cardNumber.isEmpty() ? card.cardValue(NativeVaultCard::network) : brand(cardNumber);
        const qsizetype length = network == u"American Express" ? 4 : 3;
        // Unlike the card number, the code may not contain spaces or other separators.
        if (digits(value) != value || value.size() != length)
            return QStringLiteral("Enter the %1-digit security code.").arg(length);
    }
    return std::nullopt;
}

std::optional<QString> NativeVaultCard::missing(const NativeVaultItem& card)
{
    QStringList names;
    for (const QStringView label : {number, code, expiry, name}) {
        // A stored card keeps its number and code when they are left unchanged.
        if (card.id && (label == number || label == code))
            continue;
        const auto found = std::find_if(card.fields.begin(), card.fields.end(),
                                        [&](const NativeVaultField& f) { return f.label == label; });
        if (found == card.fields.end() || trimmedWhitespaceAndNewlines(found->value.value_or(QString())).isEmpty())
            names << label.toString().toLower();
    }
    if (names.isEmpty())
        return std::nullopt;
    // The last name is taken off so that "and" can stand before it: three names read "card number,
    // security code and expiration", and a single one stands alone.
    const QString last = names.takeLast();
    const QString listed = names.isEmpty() ? last : names.join(QStringLiteral(", ")) + QStringLiteral(" and ") + last;
    return QStringLiteral("Enter the ") + listed + QStringLiteral(" to save.");
}

std::optional<QString> NativeVaultCard::networkAsset(QStringView brand)
{
    static const struct {
        QStringView brand;
        const char* suffix;
    } assets[] = {
        {u"Visa", "visa"}, {u"Mastercard", "mastercard"}, {u"American Express", "amex"}, {u"Discover", "discover"}};
    for (const auto& asset : assets)
        if (asset.brand == brand)
            return QStringLiteral("PaymentNetwork-") + QLatin1StringView(asset.suffix);
    return std::nullopt;
}

NativeVaultItem NativeVaultCard::canonicalized(NativeVaultItem item)
{
    for (NativeVaultField& field : item.fields) {
        // Fields without a role, or with one that is not in the table, keep their own label.
        if (!field.role)
            continue;
        for (const auto& [label, key] : roles())
            if (*field.role == key)
                field.label = label;
    }
    return item;
}

NativeVaultItem NativeVaultCard::prepared(NativeVaultItem item)
{
    // Taken before the loop changes the fields; an empty text means there is nothing to derive the
    // last four digits and network from, so the stored ones stay.
    const QString numberText = item.cardValue(number);
    for (NativeVaultField& field : item.fields) {
        if (field.label != number && field.label != code)
            continue;
        field.concealed = true;
        // A missing value stays missing and does not become an empty text, because validCard()
        // accepts a missing number or code on a stored card but refuses an empty one.
        if (field.value)
            field.value = digits(*field.value);
    }
    if (!numberText.isEmpty()) {
        const QString numberDigits = digits(numberText);
        const std::pair<QStringView, QString> derived[] = {{lastFour, numberDigits.right(4)},
                                                           {network, brand(numberText)}};
        // Existing fields are overwritten, so a changed number cannot leave old digits or an old
        // network behind. A number ending in 1234 gives "1234".
        for (const auto& [label, value] : derived) {
            if (NativeVaultField* field = labelled(item.fields, label))
                field->value = value;
            else
                item.fields.push_back(
                    NativeVaultField::make(label.toString(), QStringLiteral("text"), false, value, role(label)));
        }
    }
    // This comes after the derived fields are set, so that a blank title can become "Visa ••••
    // 1234". With one of the two values present, the title is that value alone.
    if (trimmedWhitespaceAndNewlines(item.title).isEmpty()) {
        QStringList parts;
        for (const QStringView label : {network, lastFour}) {
            const QString value = item.cardValue(label);
            if (!value.isEmpty())
                parts.append(value);
        }
        item.title = parts.join(QStringLiteral(" •••• "));
    }
    return item;
}

// ---- card members of an item ----

QString NativeVaultItem::cardValue(QStringView label) const
{
    // A label outside the table, a field that is not there and a field without a value all give an
    // empty text, so callers cannot tell them apart.
    const auto key = NativeVaultCard::role(label);
    if (!key)
        return QString();
    for (const NativeVaultField& field : fields)
        if (field.role == *key)
            return field.value.value_or(QString());
    return QString();
}

QString NativeVaultItem::cardSummary() const
{
    QStringList parts;
    const QString network = cardValue(NativeVaultCard::network);
    const QString last = cardValue(NativeVaultCard::lastFour);
    if (!network.isEmpty())
        parts.append(network);
    // The dots belong to the last four digits, so they show even when the network is unknown.
    if (!last.isEmpty())
        parts.append(QStringLiteral("•••• ") + last);
    return parts.join(u' ');
}

bool NativeVaultItem::validCard(const QDateTime& now) const
{
    const NativeVaultField* number = nullptr;
    const NativeVaultField* code = nullptr;
    for (const NativeVaultField& field : fields) {
        // The first field with each label counts; later duplicates are ignored.
        if (!number && field.label == NativeVaultCard::number)
            number = &field;
        if (!code && field.label == NativeVaultCard::code)
            code = &field;
    }
    if (!number || !code || !number->concealed || !code->concealed)
        return false;
    if (!NativeVaultCard::validExpiry(cardValue(NativeVaultCard::expiry), now))
        return false;
    if (trimmedWhitespaceAndNewlines(cardValue(NativeVaultCard::name)).isEmpty())
        return false;
    // Without a value the number passes only on an item that has an id; with one it must be valid,
    // so an empty text fails even on a stored card.
    if (!number->value ? !id.has_value() : !NativeVaultCard::validNumber(*number->value))
        return false;
    if (!code->value)
        return id.has_value();
    // The code's length follows the number when there is one, else the saved network.
    const QString brand = number->value ? NativeVaultCard::brand(*number->value) : cardValue(NativeVaultCard::network);
    const qsizetype length = brand == u"American Express" ? 4 : 3;
    return graphemeCount(*code->value) == length && NativeVaultCard::digits(*code->value) == *code->value;
}

} // namespace tessary
