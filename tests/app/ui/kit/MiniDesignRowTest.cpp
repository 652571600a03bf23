/*
 * Checks the choices made by the kit's rows, tiles, metric and financial row. Static functions
 * such as look(), of() and paymentNetworkAsset() are asked for plain values, and real widgets are
 * built to confirm that they follow the same choices. Colours are resolved against one
 * default-constructed theme. Rows whose child positions are compared are resized and shown first,
 * since those positions mean nothing before a layout pass.
 */
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/MiniDesignFinancialRow.h"
#include "Tessary/ui/kit/MiniDesignMetric.h"
#include "Tessary/ui/kit/MiniDesignPerson.h"
#include "Tessary/ui/kit/MiniDesignRow.h"

#include <gtest/gtest.h>

using namespace tessary;

namespace {
constexpr ThemeTraits kRowLight{};
}

TEST(MiniDesignRow, SubtitleDecidesAlignmentAndInitialsReplaceTheSymbol)
{
    // Spaces and a line break alone count as no subtitle, so the row centres its content instead
    // of aligning it to the top.
    const auto blank = MiniDesignRow::look(QStringLiteral("  \n "), std::nullopt, std::nullopt);
    EXPECT_FALSE(blank.showsSubtitle);
    EXPECT_EQ(blank.alignment, Qt::AlignVCenter);

    const auto full = MiniDesignRow::look(QStringLiteral("Tomorrow"), QStringLiteral("AL"), QStringLiteral("$4"));
    EXPECT_TRUE(full.showsSubtitle);
    EXPECT_EQ(full.alignment, Qt::AlignTop);
    EXPECT_TRUE(full.personTile);
    EXPECT_TRUE(full.showsTrailing);

    // Both a symbol and initials are passed. The cast gives null for another widget type, so a
    // non-null result proves that the initials won over "star".
    MiniDesignRow row(QStringLiteral("Ada"), QString(), QStringLiteral("star"), QStringLiteral("AL"), std::nullopt,
                      MiniDesignIconTone::ochre);
    EXPECT_NE(qobject_cast<MiniDesignPerson*>(row.tile()), nullptr);
    EXPECT_EQ(row.subtitleView(), nullptr);
}

TEST(MiniDesignRow, TonedAndNeutralTiles)
{
    const auto sage = MiniDesignTileLook::of(MiniDesignIconTone::sage);
    EXPECT_EQ(sage.fill.resolved(kRowLight), QColor("#477439"));
    EXPECT_DOUBLE_EQ(sage.fillOpacity, 0.12);
    EXPECT_TRUE(sage.washTinted);
    EXPECT_DOUBLE_EQ(sage.washOpacity, 0.14);
    EXPECT_EQ(sage.icon.resolved(kRowLight), QColor("#477439"));

    // No tone is a case of its own: the fill is opaque, and the wash is untinted and twice as
    // strong, 0.28 against 0.14.
    const auto neutral = MiniDesignTileLook::of(std::nullopt);
    EXPECT_EQ(neutral.fill.resolved(kRowLight), Palette::softFill().resolved(kRowLight));
    EXPECT_DOUBLE_EQ(neutral.fillOpacity, 1.0);
    EXPECT_FALSE(neutral.washTinted);
    EXPECT_DOUBLE_EQ(neutral.washOpacity, 0.28);
    EXPECT_EQ(neutral.icon.resolved(kRowLight), Palette::kitInk().resolved(kRowLight));
}

TEST(MiniDesignMetric, ContextLineOnlyWhenGivenAndDigitsKeepWidth)
{
    MiniDesignMetric two(QStringLiteral("Balance"), QStringLiteral("$1,234"), QString(), false);
    EXPECT_EQ(two.contextView(), nullptr);
    MiniDesignMetric three(QStringLiteral("Balance"), QStringLiteral("$1,234"), QStringLiteral("as of today"), true);
    EXPECT_NE(three.contextView(), nullptr);
    EXPECT_LT(MiniDesignMetric::valueFont(true).pixelSize(), MiniDesignMetric::valueFont(false).pixelSize());
    // In many fonts a 1 is narrower than an 8. Equal advances mean that an amount can change its
    // digits without shifting the text beside it.
    const QFontMetricsF fm(MiniDesignMetric::valueFont(false));
    EXPECT_DOUBLE_EQ(fm.horizontalAdvance(QStringLiteral("111")), fm.horizontalAdvance(QStringLiteral("888")));
}

TEST(MiniDesignFinancialRow, NetworkMarksMatchWholeTextInAnyCase)
{
    struct Case {
        std::optional<QString> mark;
        std::optional<QString> asset;
    };
    // Matching ignores case but does not trim: "MasterCard" finds its asset, " visa " with its
    // spaces finds none. An unknown or absent mark gives nullopt, not a default image.
    const Case cases[] = {
        {QStringLiteral("Visa"), QStringLiteral("PaymentNetwork-visa")},
        {QStringLiteral("AMERICAN EXPRESS"), QStringLiteral("PaymentNetwork-amex")},
        {QStringLiteral("amex"), QStringLiteral("PaymentNetwork-amex")},
        {QStringLiteral("MasterCard"), QStringLiteral("PaymentNetwork-mastercard")},
        {QStringLiteral("discover"), QStringLiteral("PaymentNetwork-discover")},
        {QStringLiteral(" visa "), std::nullopt},
        {QStringLiteral("unionpay"), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MiniDesignFinancialRow::paymentNetworkAsset(c.mark), c.asset)
            << c.mark.value_or("none").toStdString();
}

TEST(MiniDesignFinancialRow, LookAndAccessibilitySizes)
{
    const auto l = MiniDesignFinancialRow::look(QStringLiteral("   "), std::nullopt, std::nullopt,
                                                QStringLiteral("pending"), DynamicTypeSize::large);
    EXPECT_FALSE(l.showsSubtitle);
    EXPECT_FALSE(l.showsAmount);
    EXPECT_FALSE(l.showsValueLabel); // a label without a value is not shown
    EXPECT_TRUE(l.showsChevron);

    MiniDesignFinancialRow compact(QStringLiteral("Coffee"), std::nullopt, QStringLiteral("cup.and.saucer"),
                                   std::nullopt, QStringLiteral("$4.50"), QStringLiteral("Pending"));
    compact.resize(400, compact.sizeHint().height());
    compact.show();
    EXPECT_GE(compact.height(), 60);
    ASSERT_NE(compact.chevron(), nullptr);
    EXPECT_GT(compact.amountBlock()->x(), compact.tile()->x());

    // At this accessibility size the row stacks: the amount block goes below the tile and back to
    // the left edge, and chevron() is null.
    MiniDesignFinancialRow large(QStringLiteral("Coffee"), std::nullopt, QStringLiteral("cup.and.saucer"),
                                 QStringLiteral("visa"), QStringLiteral("$4.50"), std::nullopt,
                                 DynamicTypeSize::accessibility2);
    large.resize(400, large.sizeHint().height());
    large.show();
    EXPECT_EQ(large.chevron(), nullptr);
    EXPECT_GT(large.amountBlock()->y(), large.tile()->y());
    EXPECT_EQ(large.amountBlock()->x(), 0);
}
