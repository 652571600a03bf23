/*
 * Checks how a typed phone number is brought to the form of a plus sign and digits, and how that
 * form is carried into a draft. `handoff` depends on the same rules as `normalized`: input that
 * has no canonical form yields no handoff.
 */
#include "TessaryCore/calls/NativePhoneRecipient.h"

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

TEST(NativePhoneRecipient, NormalizesTypedNumbersToTheCanonicalForm)
{
    // Spaces, brackets, dots and hyphens are dropped; other characters, tabs and slashes included,
    // refuse the whole input. Without a plus the number needs ten digits, or eleven starting with
    // 1, so "25550100123" fails. With a plus, 7 to 15 digits are accepted and the first may not be
    // 0.
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {"(555) 010-0123", "+15550100123"},
        {"555.010.0123", "+15550100123"},
        {" 555 0100123 ", "+15550100123"},
        {"1 (555) 010-0123", "+15550100123"},
        {"15550100123", "+15550100123"},
        {"+1 555 010 0123", "+15550100123"},
        {"+44 20 7946 0958", "+442079460958"},
        {"+49 (30) 123-456", "+4930123456"},
        {"+1234567", "+1234567"},
        {"+123456", std::nullopt},
        {"+1234567890123456", std::nullopt},
        {"+123456789012345", "+123456789012345"},
        {"5550123", std::nullopt},
        {"+0201234567", std::nullopt},
        {"555010012345", std::nullopt},
        {"25550100123", std::nullopt},
        {"555-010-0123 ext 2", std::nullopt},
        {"555\t010\t0123", std::nullopt},
        {"555/010/0123", std::nullopt},
        {QString::fromUtf8("\xef\xbc\x95") + "550100123", std::nullopt}, // a full-width digit
        {QStringLiteral("5550100123\u0301"), std::nullopt}, // a digit with an accent
        {"", std::nullopt},
        {"5+550100123", std::nullopt},
        {"++15550100123", std::nullopt},
    };
    for (const auto& [typed, canonical] : cases)
        EXPECT_EQ(NativePhoneRecipient::normalized(typed), canonical) << typed.toStdString();
}

TEST(NativePhoneRecipient, HandoffCarriesTheNumberIntoTheDraft)
{
    const auto handoff = NativePhoneRecipient::handoff(QStringLiteral("(555) 010-0123"));
    ASSERT_TRUE(handoff);
    EXPECT_FALSE(handoff->id.isNull());
    EXPECT_EQ(handoff->question, "");
    EXPECT_EQ(handoff->title, "+15550100123");
    EXPECT_EQ(handoff->behavior, QuibbHandoff::Behavior::attachToDraft);
    EXPECT_FALSE(handoff->file);
    EXPECT_FALSE(handoff->scopeDetail);
    // Fields not set here keep their defaults, so the comparison also catches a handoff that fills
    // in anything more.
    QuibbSourceReference expected;
    expected.source = QuibbSourceReference::Source::phoneRecipient;
    expected.number = QuibbSourceReference::Number::phone(QStringLiteral("+15550100123"));
    EXPECT_EQ(handoff->source, expected);

    // The same number typed twice gives two handoffs with different ids.
    EXPECT_NE(NativePhoneRecipient::handoff(QStringLiteral("5550100123"))->id, handoff->id);
    EXPECT_FALSE(NativePhoneRecipient::handoff(QStringLiteral("12")));
}

} // namespace
} // namespace tessary::test
