/*
 * Tests how text typed at sign-in is cleaned and judged. Phone numbers are brought to an
 * international form or refused, email addresses are recognized by a light test, and one-time
 * codes are reduced to ASCII digits. The display formatter for US numbers is checked next to them
 * because it reads the same international form that the phone rule produces.
 */
#include "TessaryCore/account/OneTimeCode.h"
#include "TessaryCore/account/SignInIdentifier.h"
#include "TessaryCore/base/USPhoneFormat.h"

#include <gtest/gtest.h>

using namespace tessary;

namespace {

TEST(PhoneNumberRule, TypedNumbersAndTheirInternationalForm)
{
    // Without a plus, ten digits get +1 in front and eleven digits starting with 1 get only the
    // plus; 25551234567 has eleven but starts with 2, so it is refused. With a plus, seven digits
    // pass while six or sixteen do not, and the first digit may not be 0. Outer white space is
    // trimmed, but a tab or no-break space between digits is refused, as are letters, a plus in
    // the middle and digits that are not ASCII.
    const struct {
        const char16_t* typed;
        std::optional<QString> expected;
    } cases[] = {
        {u"(555) 123-4567", QStringLiteral("+15551234567")},
        {u"555.123.4567", QStringLiteral("+15551234567")},
        {u"1 555 123 4567", QStringLiteral("+15551234567")},
        {u"+1 (555) 123-4567", QStringLiteral("+15551234567")},
        {u"555-123-4567\n", QStringLiteral("+15551234567")},
        {u"\t 555 123 4567 ", QStringLiteral("+15551234567")},
        {u"+44 20 7946 0958", QStringLiteral("+442079460958")},
        {u"0000000000", QStringLiteral("+10000000000")},
        {u"+1234567", QStringLiteral("+1234567")},
        {u"44 20 7946 0958", std::nullopt},
        {u"0044 20 7946 0958", std::nullopt},
        {u"555-1234", std::nullopt},
        {u"25551234567", std::nullopt},
        {u"+123456", std::nullopt},
        {u"+1234567890123456", std::nullopt},
        {u"+0123456789", std::nullopt},
        {u"555+1234567", std::nullopt},
        {u"+1 555 123 4567 ext 12", std::nullopt},
        {u"1-800-FLOWERS", std::nullopt},
        {u"555 123\t4567", std::nullopt},
        {u"555\u00a0123 4567", std::nullopt},
        {u"\uff15\uff15\uff15\uff11\uff12\uff13\uff14\uff15\uff16\uff17", std::nullopt}, // full-width digits
        {u"\u0665\u0665\u0665\u0661\u0662\u0663\u0664\u0665\u0666\u0667", std::nullopt}, // Arabic-Indic digits
        {u"\uff0b15551234567", std::nullopt}, // full-width plus
        {u"   ", std::nullopt},
        {u"", std::nullopt},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf16(c.typed);
        const auto result = normalizedPhoneNumber(typed);
        EXPECT_EQ(result, c.expected) << typed.toStdString();
        // The rule's own output is a fixed point.
        if (result) {
            // Normalizing twice must change nothing, so a stored number can be passed through the
            // rule again. 5551234567 becomes +15551234567, which then passes as a number that
            // already has its plus.
            EXPECT_EQ(normalizedPhoneNumber(*result), result);
        }
    }
}

TEST(SignInIdentifier, EmailTestAndDisplayForm)
{
    // The test asks only for an at sign and a full stop somewhere in the text; it does not prove
    // that the address is valid.
    EXPECT_TRUE(looksLikeEmailAddress(u"  Ada@Example.com "));
    EXPECT_TRUE(looksLikeEmailAddress(u"a.b@c")) << "the full stop may stand before the at sign";
    EXPECT_FALSE(looksLikeEmailAddress(u"ada@example"));
    EXPECT_FALSE(looksLikeEmailAddress(u"ada.example.com"));
    EXPECT_EQ(trimmedIdentifierText(u"\n Ada@Example.com\t"), QStringLiteral("Ada@Example.com"));

    // Only +1 followed by exactly ten ASCII digits is reformatted. Any other text comes back
    // unchanged, including a number without +1 and one whose last digit is Arabic-Indic.
    EXPECT_EQ(formatUSPhone(QStringLiteral("+15551234567")), QStringLiteral("(555) 123-4567"));
    EXPECT_EQ(formatUSPhone(QStringLiteral("+442079460958")), QStringLiteral("+442079460958"));
    EXPECT_EQ(formatUSPhone(QStringLiteral("5551234567")), QStringLiteral("5551234567"));
    EXPECT_EQ(formatUSPhone(QStringLiteral("+1555123456a")), QStringLiteral("+1555123456a"));
    EXPECT_EQ(formatUSPhone(QString::fromUtf16(u"+1555123456\u0667")), QString::fromUtf16(u"+1555123456\u0667"));
}

TEST(OneTimeCodeFilter, KeepsDecimalDigitsAsASCIIUpToTheLength)
{
    // The limit, six by default, counts the digits that are kept and not the characters read: "12
    // 34-56" has eight characters and still yields all six digits.
    const struct {
        const char16_t* input;
        const char* kept;
    } cases[] = {
        {u"123456", "123456"},
        {u"12 34-56", "123456"},
        {u"12345678", "123456"},
        {u"12a3", "123"},
        {u"abc", ""},
        // Decimal digits of other scripts become their ASCII twins.
        {u"\u0661\u0662\u0663\u0664\u0665\u0666", "123456"},
        {u"\uff11\uff12\uff13", "123"},
        {u"\u0967\u0968", "12"},
        // Numeric characters that are not decimal digits are dropped.
        {u"1\u00bd2\u00b23\u2163", "123"},
        {u"\U0001D7CF\U0001D7D0", "12"}, // mathematical bold digits, outside the basic plane
    };
    for (const auto& c : cases) {
        const QString input = QString::fromUtf16(c.input);
        EXPECT_EQ(filteredOneTimeCode(input), QString::fromLatin1(c.kept)) << input.toStdString();
    }
    EXPECT_EQ(filteredOneTimeCode(u"987654", 4), QStringLiteral("9876"));
    // A length of zero keeps nothing and is not taken to mean unlimited.
    EXPECT_EQ(filteredOneTimeCode(u"987654", 0), QString());
}

} // namespace
