/*
 * Checks colours, fonts and the person avatar against fixed values and contrast limits. Colours
 * are resolved with explicit traits, the four pairings of dark and high contrast, so these checks
 * do not depend on the theme the application is running with. Exact colours are compared as hex
 * text, while readability is computed from the resolved colours as a ratio. The avatar is checked
 * through its static helpers and by painting into an image.
 */
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/style/ThemeTraitsSource.h"
#include "Tessary/ui/kit/MiniDesignPerson.h"
#include "Tessary/ui/kit/MiniDesignText.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

using namespace tessary;

namespace {

// Fields left out of the braces keep their defaults, so kLight stands for the plain theme with no
// trait set.
constexpr ThemeTraits kLight{};
constexpr ThemeTraits kDark{.dark = true};
constexpr ThemeTraits kLightHC{.highContrast = true};
constexpr ThemeTraits kDarkHC{.dark = true, .highContrast = true};

QString hex(const QColor& c)
{
    // QColor::name writes lower case, while the tables use upper case. HexRgb leaves alpha out, so
    // these comparisons say nothing about opacity.
    return c.name(QColor::HexRgb).toUpper();
}

} // namespace

TEST(Palette, KitColoursResolveEachOfTheFourVariants)
{
    struct Case {
        const DynamicColour& colour;
        const char* light;
        const char* dark;
        const char* lightHC;
        const char* darkHC;
    };
    // The order is light, dark, light high contrast, dark high contrast. onAccent and personInk
    // repeat their normal pair for high contrast; the other rows have four separate values.
    const Case cases[] = {
        {Palette::kitInk(), "#182F3A", "#DDF4E5", "#10232C", "#F0FFF4"},
        {Palette::border(), "#D7D9CF", "#58666A", "#737D76", "#A1ADA5"},
        {Palette::placeholder(), "#EDEFEF", "#343B37", "#D5DBD7", "#606C64"},
        {Palette::placeholderSoft(), "#F5F6F5", "#272E29", "#E1E5E2", "#4A564E"},
        {Palette::onAccent(), "#FFFFFF", "#10251A", "#FFFFFF", "#10251A"},
        {Palette::personInk(), "#33574A", "#C2EDD3", "#33574A", "#C2EDD3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hex(c.colour.resolved(kLight)), c.light);
        EXPECT_EQ(hex(c.colour.resolved(kDark)), c.dark);
        EXPECT_EQ(hex(c.colour.resolved(kLightHC)), c.lightHC);
        EXPECT_EQ(hex(c.colour.resolved(kDarkHC)), c.darkHC);
    }
}

TEST(Palette, TextAndControlOutlinesStayReadableOnEveryPageFill)
{
    // WCAG 2 contrast: 4.5:1 for text, 3:1 for the outline of a control.
    const auto luminance = [](const QColor& c) {
        // Turns an sRGB channel in the range 0 to 1 into linear light; the weights below apply to
        // linear values only.
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        // The weights add up to 1, so white has luminance 1 and black 0.
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const auto contrast = [&](const QColor& a, const QColor& b) {
        const double la = luminance(a), lb = luminance(b);
        // The lighter colour goes on top, so the order of the arguments does not matter. The ratio
        // runs from 1 for equal colours to 1.05 / 0.05 = 21 for black on white.
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    const struct {
        const char* name;
        const DynamicColour& colour;
        double least;
    } inks[] = {
        {"primary text", Palette::primaryText(), 4.5},
        {"secondary text", Palette::secondaryText(), 4.5},
        {"tertiary text", Palette::tertiaryText(), 4.5},
        {"control outline", Palette::controlOutline(), 3.0},
    };
    const struct {
        const char* name;
        const DynamicColour& colour;
    } fills[] = {{"background", Palette::background()},
                 {"canvas", Palette::canvas()},
                 {"surface", Palette::surface()},
                 {"accent soft", Palette::accentSoft()}};
    // Four traits, four inks and four fills give 64 pairs. A new ink or fill is tested against the
    // whole other table, so it has to hold in each appearance.
    for (const ThemeTraits& traits : {kLight, kDark, kLightHC, kDarkHC})
        for (const auto& ink : inks)
            for (const auto& fill : fills)
                EXPECT_GE(contrast(ink.colour.resolved(traits), fill.colour.resolved(traits)), ink.least)
                    << ink.name << " on " << fill.name << (traits.dark ? " (dark)" : " (light)")
                    << (traits.highContrast ? " high contrast" : "");
}

// The palette made for a scheme the desktop asks for (its own palette being of the other one): a field's
// hint and its text read on the field, in either appearance.
TEST(Palette, APaletteMadeForASchemeKeepsFieldHintsReadable)
{
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const auto contrast = [&](const QColor& a, const QColor& b) {
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    for (const ThemeTraits& traits : {kLight, kDark, kLightHC, kDarkHC}) {
        // Adds the appearance to a failure message, as the checks below do not name it themselves.
        SCOPED_TRACE(std::string(traits.dark ? "dark" : "light") + (traits.highContrast ? " high contrast" : ""));
        const QPalette palette = ThemeTraitsSource::paletteFor(traits);
        const QColor base = palette.color(QPalette::Base);
        // The hint is held to the full 4.5 for text, not to the 3.0 used for outlines.
        EXPECT_GE(contrast(palette.color(QPalette::PlaceholderText), base), 4.5);
        EXPECT_GE(contrast(palette.color(QPalette::Text), base), 4.5);
    }
}

TEST(Palette, ToneColoursIgnoreContrastAndNoToneMeansKitInk)
{
    // Light and light high contrast must give the same value, unlike kitInk, which changes from
    // #182F3A to #10232C.
    const DynamicColour sage = Palette::tone(MiniDesignIconTone::sage);
    EXPECT_EQ(hex(sage.resolved(kLight)), "#477439");
    EXPECT_EQ(hex(sage.resolved(kLightHC)), "#477439");
    EXPECT_EQ(hex(sage.resolved(kDarkHC)), "#B8D6A3");
    EXPECT_EQ(hex(Palette::tone(MiniDesignIconTone::slate).resolved(kDark)), "#C1CDD3");

    // No tone gives #10232C, the light high contrast value of kitInk, so an icon without a tone
    // does follow contrast.
    EXPECT_EQ(hex(Palette::iconColour(std::nullopt).resolved(kLightHC)), "#10232C");
    EXPECT_EQ(hex(Palette::iconColour(MiniDesignIconTone::blue).resolved(kLightHC)), "#28648B");
}

TEST(Palette, TitleFontIsSerifAndDestructiveFollowsContrast)
{
    // The style hint is checked and not a family name, since the installed fonts differ between
    // machines. pixelSize would be -1 for a font sized in points.
    EXPECT_EQ(MiniDesignText::titleFont().styleHint(), QFont::Serif);
    EXPECT_EQ(MiniDesignText::titleFont().pixelSize(), 22);
    EXPECT_NE(Palette::systemRed().resolved(kLight), Palette::systemRed().resolved(kLightHC));
}

TEST(MiniDesignPerson, ContentPrefersPhotoThenInitialsThenGlyph)
{
    // The photo wins even when initials exist; the glyph is left for when there is neither.
    EXPECT_EQ(MiniDesignPerson::contentFor(QStringLiteral("AB"), true), MiniDesignPerson::Content::photo);
    EXPECT_EQ(MiniDesignPerson::contentFor(QStringLiteral("AB"), false), MiniDesignPerson::Content::initials);
    EXPECT_EQ(MiniDesignPerson::contentFor(QString(), false), MiniDesignPerson::Content::glyph);
    // Fonts are pixel-rounded; the exact sizes are 13.6 and 16.8 at 40 points.
    EXPECT_DOUBLE_EQ(MiniDesignPerson::glyphPoints(40), 16.8);
    // QFont takes whole pixels only, so 13.6 becomes 14, while glyphPoints keeps its fraction.
    EXPECT_EQ(MiniDesignPerson::initialsFont(40).pixelSize(), 14);
    EXPECT_EQ(MiniDesignPerson::initialsFont(40).weight(), QFont::DemiBold);

    MiniDesignPerson avatar(QStringLiteral("JD"), 40);
    EXPECT_EQ(avatar.size(), QSize(40, 40));
}

TEST(MiniDesignPerson, PhotoFillsTheCircleWithoutStretching)
{
    // A wide photo: left half red, right half blue; the circle shows the middle, cropped not squeezed.
    QImage photo(200, 100, QImage::Format_ARGB32);
    photo.fill(Qt::red);
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 200; ++x)
            photo.setPixelColor(x, y, Qt::blue);
    QImage out(40, 40, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so without this the alpha check of the corner would
    // mean nothing.
    out.fill(Qt::transparent);
    QPainter p(&out);
    // Filling 40 points from a height of 100 scales by 0.4, making the photo 80 wide, and the
    // middle 40 are kept. Output x 10 then shows source x 75, which is red, and x 30 shows 125,
    // which is blue.
    MiniDesignPerson::paint(p, QRectF(0, 0, 40, 40), QStringLiteral("ignored"), photo);
    p.end();
    EXPECT_EQ(out.pixelColor(10, 20), QColor(Qt::red));
    EXPECT_EQ(out.pixelColor(30, 20), QColor(Qt::blue));
    // The corner is about 28 points from the centre, beyond the radius of 20.
    EXPECT_EQ(out.pixelColor(0, 0).alpha(), 0); // outside the circle
}
