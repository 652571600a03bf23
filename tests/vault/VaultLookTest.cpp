// The vault's look: its palette in every appearance, its surface and its input row, drawn offscreen.
#include "Tessary/ui/miniapp/vault/NativeVaultInput.h"
#include "Tessary/ui/miniapp/vault/NativeVaultSurface.h"
#include "Tessary/ui/miniapp/vault/VaultPalette.h"
#include "Tessary/ui/style/Palette.h"

#include <QImage>
#include <QLineEdit>
#include <QPainter>

#include <gtest/gtest.h>

using namespace tessary;

namespace {

constexpr ThemeTraits kLight{};
constexpr ThemeTraits kDark{.dark = true};
constexpr ThemeTraits kLightHC{.highContrast = true};
constexpr ThemeTraits kDarkHC{.dark = true, .highContrast = true};

QString hex(const QColor& c)
{
    return c.name(QColor::HexArgb).toUpper();
}

// Sets the traits every colour resolves against for one test.
struct ScopedTraits {
    explicit ScopedTraits(ThemeTraits traits) { Theme::setTraits(traits); }
    ~ScopedTraits() { Theme::setTraits({}); }
};

QImage drawn(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

TEST(VaultPalette, TheVaultsOwnColoursHaveALightAndADarkValueThatContrastKeeps)
{
    struct Case {
        const char* name;
        const DynamicColour& colour;
        const char* light;
        const char* dark;
    };
    const Case cases[] = {
        {"accent", vaultAccentColor(), "#FF176443", "#FFAEF0C9"},
        {"border", vaultBorderColor(), "#FFDCE4DD", "#FF29302C"},
        {"accent wash", vaultAccentWashColor(), "#FFE1F0E5", "#FF294F3D"},
        {"login", vaultLoginColor(), "#FF235C85", "#FFB8D9FA"},
        {"login wash", vaultLoginWashColor(), "#FFE5EDF6", "#FF293B4F"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hex(c.colour.resolved(kLight)), c.light);
        EXPECT_EQ(hex(c.colour.resolved(kDark)), c.dark);
        EXPECT_EQ(hex(c.colour.resolved(kLightHC)), c.light);
        EXPECT_EQ(hex(c.colour.resolved(kDarkHC)), c.dark);
    }
    // The others are the theme's and the desktop's under the vault's names.
    EXPECT_EQ(vaultBackgroundColor(), Palette::background());
    EXPECT_EQ(vaultSurfaceColor(), Palette::surface());
    EXPECT_EQ(vaultPrimaryTextColor(), Palette::primaryText());
    EXPECT_EQ(vaultSecondaryTextColor(), Palette::secondaryText());
    // Made once: every use reads the same colour.
    EXPECT_EQ(&vaultAccentColor(), &vaultAccentColor());
}

TEST(VaultPalette, TheSurfaceDrawsItsCardAndItsBorderInsideEvenEmpty)
{
    const ScopedTraits dark(kDark);
    NativeVaultSurface surface;
    surface.resize(120, 80);
    const QImage image = drawn(surface);
    // The rounded corner leaves the very corner clear; the border's one point lies inside the edge.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(image.pixelColor(60, 40), Palette::surface().current());
    EXPECT_EQ(image.pixelColor(60, 0), vaultBorderColor().current());
    EXPECT_EQ(image.pixelColor(0, 40), vaultBorderColor().current());
    EXPECT_EQ(image.pixelColor(60, 1), Palette::surface().current());
    EXPECT_EQ(surface.sizeHint().isValid() ? surface.minimumSizeHint().width() : 0, 0) << "no padding of its own";
}

TEST(VaultPalette, TheInputRowKeepsItsHeightAndADividerAcrossTheRow)
{
    const ScopedTraits light(kLight);
    auto* edit = new QLineEdit;
    edit->setFixedHeight(20);
    NativeVaultInput row(QStringLiteral("Username"), edit);
    row.resize(400, row.sizeHint().height());
    row.show();
    EXPECT_GE(row.height(), NativeVaultInput::minimumRowHeight + 1);
    EXPECT_EQ(row.label(), u"Username");
    const QImage image = drawn(row);
    const QColor divider = Palette::separator().current();
    for (const int x : {0, 200, 399})
        EXPECT_EQ(image.pixelColor(x, image.height() - 1), divider) << x;
    // The row is the field's box: the line edit draws none of its own.
    EXPECT_FALSE(edit->hasFrame());
}
