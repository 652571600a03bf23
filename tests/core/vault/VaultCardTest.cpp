/*
 * Checks the rules for payment cards in the vault: cleaning and grouping digits, naming the brand,
 * judging number and expiry, filling in derived fields and deciding whether a card can be saved.
 * The builder makes a card whose default expiry and name pass, so a case changes only what it
 * tests. The current time is passed in as a fixed value, so results do not depend on the day of
 * the run.
 */
#include "TessaryCore/vault/NativeVaultCard.h"

#include "tests/support/ScopedLocale.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace tessary;

namespace {

// The role is looked up from the label, so a field built here is found by role just as the card
// rules look for it.
NativeVaultField cardField(QStringView label, std::optional<QString> value, bool concealed = false)
{
    return NativeVaultField::make(label.toString(), QStringLiteral("text"), concealed, std::move(value),
                                  NativeVaultCard::role(label));
}

// A stored or new card with the four fields of the editor.
NativeVaultItem card(std::optional<QString> number, std::optional<QString> code,
                     QString expiry = QStringLiteral("12/30"), QString name = QStringLiteral("Ana Diaz"))
{
    NativeVaultItem item;
    item.title = QStringLiteral("Card");
    item.kind = QStringLiteral("custom");
    item.template_ = QStringLiteral("card");
    // Tests index these fields directly: 0 is the number, 1 the expiry, 2 the code and 3 the name.
    // Number and code are concealed, which the save check requires of the code. No id is set, so
    // the card counts as new.
    item.fields = {cardField(NativeVaultCard::number, std::move(number), true),
                   cardField(NativeVaultCard::expiry, expiry), cardField(NativeVaultCard::code, std::move(code), true),
                   cardField(NativeVaultCard::name, name)};
    return item;
}

// Noon UTC in the middle of the month is March in every time zone, so tests that do not pin a zone
// get the same answer.
const QDateTime march2026(QDate(2026, 3, 15), QTime(12, 0), QTimeZone::utc());

} // namespace

TEST(VaultCardRules, DigitsBrandsAndGrouping)
{
    EXPECT_EQ(NativeVaultCard::digits(u"4242-4242 4242 4242"), QStringLiteral("4242424242424242"));
    EXPECT_EQ(NativeVaultCard::digits(u"４２٤٢42"), QStringLiteral("42"))
        << "full-width and Arabic-Indic digits are dropped";

    // The brand is read from the leading digits, and a prefix too short to decide gives "Card".
    // Mastercard's second range ends at 2720, so 2720… matches, 2721… does not, and "272" could
    // still be either. "5" is undecided in the same way, while "4" is enough for Visa.
    const struct {
        const char* number;
        const char* brand;
    } brands[] = {
        {"4", "Visa"},
        {"5105 1051 0510 5100", "Mastercard"},
        {"2221000000000009", "Mastercard"},
        {"2720990000000007", "Mastercard"},
        {"2721000000000000", "Card"},
        {"272", "Card"},
        {"5", "Card"},
        {"5612", "Card"},
        {"6511", "Discover"},
        {"6011", "Discover"},
        {"6012", "Card"},
        {"340000", "American Express"},
        {"37", "American Express"},
        {"", "Card"},
        {"abc", "Card"},
    };
    for (const auto& b : brands)
        EXPECT_EQ(NativeVaultCard::brand(QString::fromLatin1(b.number)), QString::fromLatin1(b.brand)) << b.number;

    // American Express numbers are grouped 4-6-5 and cut at 15 digits. Others go in fours and are
    // cut at 19, so the 20-digit input loses its last digit and ends in "123".
    EXPECT_EQ(NativeVaultCard::formattedNumber(u"378282246310005"), QStringLiteral("3782 822463 10005"));
    EXPECT_EQ(NativeVaultCard::formattedNumber(u"3782822463100059999"), QStringLiteral("3782 822463 10005"));
    EXPECT_EQ(NativeVaultCard::formattedNumber(u"42424242424242421234"), QStringLiteral("4242 4242 4242 4242 123"));
    EXPECT_EQ(NativeVaultCard::formattedNumber(u"4242 4242 42"), QStringLiteral("4242 4242 42"));
    EXPECT_EQ(NativeVaultCard::formattedNumber(u"-"), QString());

    // The lookup needs the exact brand name, so "visa" in lower case has no asset, and neither has
    // the general "Card".
    EXPECT_EQ(NativeVaultCard::networkAsset(u"Card"), std::nullopt);
    EXPECT_EQ(NativeVaultCard::networkAsset(u"Visa"), QStringLiteral("PaymentNetwork-visa"));
    EXPECT_EQ(NativeVaultCard::networkAsset(u"American Express"), QStringLiteral("PaymentNetwork-amex"));
    EXPECT_EQ(NativeVaultCard::networkAsset(u"visa"), std::nullopt);
}

TEST(VaultCardRules, LuhnNumbersAndExpiry)
{
    // Every second digit from the right is doubled. For 4242 4242 4242 4242 the eight 4s become
    // 8s, 64 + 16 = 80, which divides by ten; ending in 1 gives 79 and fails. Eleven and twenty
    // digits are refused for their length, and twelve zeros are refused although their sum is 0. A
    // non-ASCII digit is dropped before the count.
    for (const auto& [number, valid] :
         {std::pair{"4242 4242 4242 4242", true}, std::pair{"4242424242424241", false}, std::pair{"42424242424", false},
          std::pair{"42424242424242424242", false}, std::pair{"123456789007", true}, std::pair{"000000000000", false},
          std::pair{"4242424242424242١", true}, std::pair{"378282246310005", true}})
        EXPECT_EQ(NativeVaultCard::validNumber(QString::fromUtf8(number)), valid) << number;

    // The zone is pinned for the last check: 03:00 UTC on 1 March is 22:00 on 28 February in New
    // York, so a card expiring 02/26 is still good.
    const test::ScopedLocale pinned("en_US", "America/New_York");
    // A card is valid through its whole expiry month, so 03/26 passes in March 2026, and 01/27
    // passes because the year is compared before the month. Empty parts between slashes are
    // skipped, which lets "03//27" and "/03/27/" through. Each part needs two characters, so
    // "3/27" fails while "+3/27" passes as month 3.
    const struct {
        const char* text;
        bool valid;
    } expiries[] = {
        {"03/26", true},  {"02/26", false},    {"12/25", false}, {"01/27", true},  {"13/27", false},  {"00/27", false},
        {"3/27", false},  {"03/2027", false},  {"0327", false},  {"03//27", true}, {"/03/27/", true}, {"+3/27", true},
        {"-3/27", false}, {"03/27/01", false}, {"ab/27", false}, {"", false},      {"٠٣/٢٧", false},
    };
    for (const auto& e : expiries)
        EXPECT_EQ(NativeVaultCard::validExpiry(QString::fromUtf8(e.text), march2026), e.valid) << e.text;
    // The month is the device's: 1 March 03:00 UTC is still February in New York.
    EXPECT_TRUE(NativeVaultCard::validExpiry(u"02/26", QDateTime(QDate(2026, 3, 1), QTime(3, 0), QTimeZone::utc())));
}

TEST(VaultCardRules, PreparedCanonicalizedAndSummary)
{
    NativeVaultItem item = card(QStringLiteral("4242 4242 4242 4242"), QStringLiteral("123"));
    item.title = QStringLiteral("  ");
    // The number is reduced to its digits, the last four and the brand are appended as fields 4
    // and 5, and the blank title is filled from them.
    const NativeVaultItem ready = NativeVaultCard::prepared(item);
    EXPECT_EQ(ready.fields[0].value, QStringLiteral("4242424242424242"));
    ASSERT_EQ(ready.fields.size(), 6u);
    EXPECT_EQ(ready.fields[4].label, QStringLiteral("Last four digits"));
    EXPECT_EQ(ready.fields[4].value, QStringLiteral("4242"));
    EXPECT_EQ(ready.fields[4].role, QStringLiteral("card_last_four"));
    EXPECT_FALSE(ready.fields[4].concealed);
    EXPECT_EQ(ready.fields[5].value, QStringLiteral("Visa"));
    EXPECT_EQ(ready.fields[5].role, QStringLiteral("card_network"));
    EXPECT_EQ(ready.title, QStringLiteral("Visa •••• 4242"));
    EXPECT_EQ(ready.cardSummary(), QStringLiteral("Visa •••• 4242"));
    EXPECT_EQ(NativeVaultCard::prepared(ready).fields.size(), 6u) << "existing derived fields are replaced";

    // Without any digits there is nothing to derive: no fields are added, and the empty title
    // stays empty.
    NativeVaultItem empty = card(QString(), QString());
    empty.title.clear();
    const NativeVaultItem untouched = NativeVaultCard::prepared(empty);
    EXPECT_EQ(untouched.fields.size(), 4u);
    EXPECT_EQ(untouched.title, QString());

    // The number field has another label but keeps its role. canonicalized restores the label from
    // the role and leaves the concealed flag alone, and a field whose role is not a card's keeps
    // its own label.
    NativeVaultItem labelled = card(QStringLiteral("4242424242424242"), QStringLiteral("123"));
    labelled.fields[0].label = QStringLiteral("Number");
    labelled.fields[0].concealed = false;
    labelled.fields.push_back(NativeVaultField::make(QStringLiteral("Notes"), QStringLiteral("text"), false, QString(),
                                                     QStringLiteral("notes")));
    const NativeVaultItem canonical = NativeVaultCard::canonicalized(labelled);
    EXPECT_EQ(canonical.fields[0].label, QStringLiteral("Card number"));
    EXPECT_FALSE(canonical.fields[0].concealed);
    EXPECT_EQ(canonical.fields[4].label, QStringLiteral("Notes"));
    EXPECT_EQ(labelled.cardValue(NativeVaultCard::number), QStringLiteral("4242424242424242")) << "read by role";
    EXPECT_EQ(labelled.cardValue(u"Number"), QString());

    NativeVaultItem lastOnly;
    lastOnly.fields = {cardField(NativeVaultCard::lastFour, QStringLiteral("4242"))};
    EXPECT_EQ(lastOnly.cardSummary(), QStringLiteral("•••• 4242"));
    EXPECT_EQ(NativeVaultItem{}.cardSummary(), QString());
}

TEST(VaultCardRules, SaveCheck)
{
    EXPECT_TRUE(card(QStringLiteral("4242424242424242"), QStringLiteral("123")).validCard(march2026));
    // American Express needs a four-digit code and the other brand tested here three, so the same
    // number passes with "1234" two lines down.
    EXPECT_FALSE(card(QStringLiteral("378282246310005"), QStringLiteral("123")).validCard(march2026));
    EXPECT_TRUE(card(QStringLiteral("378282246310005"), QStringLiteral("1234")).validCard(march2026));
    EXPECT_FALSE(card(QStringLiteral("4242424242424242"), QStringLiteral("12a")).validCard(march2026));
    EXPECT_FALSE(card(QStringLiteral("4242424242424242"), QStringLiteral("١٢٣")).validCard(march2026));
    EXPECT_FALSE(card(QStringLiteral("4242424242424241"), QStringLiteral("123")).validCard(march2026));
    EXPECT_FALSE(
        card(QStringLiteral("4242424242424242"), QStringLiteral("123"), QStringLiteral("02/26")).validCard(march2026));
    EXPECT_FALSE(
        card(QStringLiteral("4242424242424242"), QStringLiteral("123"), QStringLiteral("12/30"), QStringLiteral(" \n"))
            .validCard(march2026));

    // Number and code without a value are accepted only once the card has an id.
    NativeVaultItem stored = card(std::nullopt, std::nullopt);
    EXPECT_FALSE(stored.validCard(march2026)) << "a new card needs its number and code";
    stored.id = QStringLiteral("item-1");
    EXPECT_TRUE(stored.validCard(march2026));
    // With no number to read the brand from, the stored network field is what allows four digits
    // here.
    stored.fields[2].value = QStringLiteral("1234");
    stored.fields.push_back(cardField(NativeVaultCard::network, QStringLiteral("American Express")));
    EXPECT_TRUE(stored.validCard(march2026)) << "the stored network decides the code's length";

    NativeVaultItem plain = card(QStringLiteral("4242424242424242"), QStringLiteral("123"));
    // Every value is valid, so the refusal comes only from the code not being concealed.
    plain.fields[2].concealed = false;
    EXPECT_FALSE(plain.validCard(march2026));
}
