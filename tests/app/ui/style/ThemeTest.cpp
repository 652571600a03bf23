/*
 * Checks how theme values are derived: hex text into colours, portal answers and a palette into
 * traits, and traits into variants, cursor blinking, washes and button looks. Most checks call
 * static functions with explicit inputs, so they need no portal and leave the global theme alone.
 * The source without a bus and the sheet test do use the application's current traits. Drawing is
 * checked by rendering into images and reading pixels, once the painter is done.
 */
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/style/Theme.h"
#include "Tessary/ui/style/ThemeTraitsSource.h"
#include "Tessary/ui/kit/WatercolorCanvas.h"

#include <QApplication>
#include <QDialog>

#include <algorithm>
#include <QDBusConnection>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace tessary;

TEST(ThemeHex, ParsesTheThreeFormsAndFallsBackToBlack)
{
    struct Case {
        const char* text;
        QColor expected;
    };
    // A short form doubles its digits, so 0F8 is 00, FF, 88, or 0, 255, 136. Eight digits put
    // alpha first: 80 is 128. Reading stops at the first bad digit and keeps what came before as
    // one number, so 12G456 gives 0x12 = 18, which lands in blue. Lengths other than 3, 6 and 8
    // shown here give black.
    const Case cases[] = {
        {"#FFF", QColor(255, 255, 255)},
        {"#0F8", QColor(0, 255, 136)},
        {"182F3A", QColor(0x18, 0x2F, 0x3A)},
        {"  #182F3A \n", QColor(0x18, 0x2F, 0x3A)},
        {"#80FF0000", QColor(255, 0, 0, 128)},
        {"12G456", QColor(0, 0, 18)},
        {"", QColor(0, 0, 0)},
        {"#", QColor(0, 0, 0)},
        {"12345", QColor(0, 0, 0)},
        {"1234567", QColor(0, 0, 0)},
        {"G23456", QColor(0, 0, 0)},
    };
    for (const auto& c : cases) {
        const QColor got = colorFromHex(QString::fromUtf8(c.text));
        // rgba includes alpha, which the eight-digit row needs.
        EXPECT_EQ(got.rgba(), c.expected.rgba()) << c.text;
    }
}

TEST(ThemeResolve, PicksTheVariantForContrastAndStyle)
{
    // The arguments are light, dark, light high contrast, dark high contrast; four different
    // values show up any swap.
    const DynamicColour c = Theme::dynamicColour("#111111", "#222222", "#333333", "#444444");
    EXPECT_EQ(c.resolved({.dark = false}), colorFromHex("#111111"));
    EXPECT_EQ(c.resolved({.dark = true}), colorFromHex("#222222"));
    EXPECT_EQ(c.resolved({.dark = false, .highContrast = true}), colorFromHex("#333333"));
    EXPECT_EQ(c.resolved({.dark = true, .highContrast = true}), colorFromHex("#444444"));
    // Theme colours repeat the normal pair for high contrast.
    EXPECT_EQ(Palette::background().resolved({.dark = true, .highContrast = true}), colorFromHex("#101B20"));
    EXPECT_EQ(Palette::accent().resolved({}), colorFromHex("#182F3A"));
    EXPECT_EQ(Palette::sage(), colorFromHex("#B8D6A3"));
}

TEST(ThemeTraitsSource, PortalAnswersWinOverThePalette)
{
    QPalette darkPalette;
    darkPalette.setColor(QPalette::Window, QColor(30, 30, 30));
    QPalette lightPalette;
    lightPalette.setColor(QPalette::Window, QColor(240, 240, 240));

    // With no portal answer the lightness of the palette's Window colour decides. Below, 1 forces
    // dark and 2 forces light against the palette.
    EXPECT_TRUE(ThemeTraitsSource::traitsFrom({}, darkPalette).dark);
    EXPECT_FALSE(ThemeTraitsSource::traitsFrom({}, lightPalette).dark);
    EXPECT_FALSE(ThemeTraitsSource::traitsFrom({.colorScheme = 2}, darkPalette).dark);
    EXPECT_TRUE(ThemeTraitsSource::traitsFrom({.colorScheme = 1}, lightPalette).dark);
    // "No preference" leaves it to the palette.
    EXPECT_TRUE(ThemeTraitsSource::traitsFrom({.colorScheme = 0}, darkPalette).dark);

    // enableAnimations is turned round: false means reduced motion. A missing answer leaves motion
    // on, as the last check shows.
    const ThemeTraits t = ThemeTraitsSource::traitsFrom({.contrast = 1, .enableAnimations = false}, lightPalette);
    EXPECT_TRUE(t.highContrast);
    EXPECT_TRUE(t.reduceMotion);
    EXPECT_FALSE(ThemeTraitsSource::traitsFrom({}, lightPalette).reduceMotion);
}

TEST(ThemeTraitsSource, WithoutABusTheTraitsComeFromThePalette)
{
    // No connection was opened under this name, so Qt gives a disconnected one and the portal
    // cannot answer.
    ThemeTraitsSource source(QDBusConnection(QStringLiteral("tessary-no-bus")));
    source.start();
    EXPECT_FALSE(source.portal().colorScheme.has_value());
    // Read straight after start with no event loop run, so the palette's traits have to be in
    // place by the time start returns.
    EXPECT_EQ(Theme::traits(), ThemeTraitsSource::traitsFrom({}, QApplication::palette()));
}

TEST(ThemeTraitsSource, TheCursorBlinksAsTheDesktopSays)
{
    struct Case {
        const char* what;
        PortalAppearance portal;
        CursorBlink expected;
    };
    // In the result a missing period means the platform's own and 0 means no blinking. Switching
    // blinking off wins over a given period, so 1200 becomes 0. A period of 20 or a timeout of 0
    // is ignored as if not given, the latter leaving the default of 10.
    const Case cases[] = {
        {"no portal: the platform's period, GNOME's 10 s", {}, {.periodMs = std::nullopt, .timeoutSeconds = 10}},
        {"the desktop's period and timeout", {.cursorBlinkTime = 1200, .cursorBlinkTimeout = 25}, {1200, 25}},
        {"blinking off", {.cursorBlink = false, .cursorBlinkTime = 1200}, {0, 10}},
        {"blinking on", {.cursorBlink = true}, {std::nullopt, 10}},
        {"a period too short to be one", {.cursorBlinkTime = 20}, {std::nullopt, 10}},
        {"a timeout of none", {.cursorBlinkTimeout = 0}, {std::nullopt, 10}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CursorBlink::from(c.portal), c.expected) << c.what;
}

TEST(WatercolorCanvas, WashOpacityAndBox)
{
    // High contrast comes first: it gives 0 whatever the other inputs are. Otherwise a prominent
    // wash is half as strong again as a plain one, 0.3 to 0.2 in light and 0.09 to 0.06 in dark.
    EXPECT_EQ(WatercolorCanvas::washOpacity(false, {.highContrast = true}), 0);
    EXPECT_EQ(WatercolorCanvas::washOpacity(true, {.dark = true, .highContrast = true}), 0);
    EXPECT_DOUBLE_EQ(WatercolorCanvas::washOpacity(true, {.dark = true}), 0.09);
    EXPECT_DOUBLE_EQ(WatercolorCanvas::washOpacity(false, {.dark = true}), 0.06);
    EXPECT_DOUBLE_EQ(WatercolorCanvas::washOpacity(true, {}), 0.3);
    EXPECT_DOUBLE_EQ(WatercolorCanvas::washOpacity(false, {}), 0.2);
    // The box is three quarters of the page width, up to 300: a page of 300 gives 225, 400 just
    // reaches the limit and 1200 stays there. The height is 100 throughout.
    EXPECT_EQ(WatercolorCanvas::washBox(300), QSizeF(225, 100));
    EXPECT_EQ(WatercolorCanvas::washBox(400), QSizeF(300, 100));
    EXPECT_EQ(WatercolorCanvas::washBox(1200), QSizeF(300, 100));
}

// The wash fades out inside its own bounds (no box edge shows wherever it lands), turned upside down
// it is the same artwork mirrored both ways, and a wash drawn at a fractional place lands whole.
TEST(WatercolorCanvas, WashFadesOutInsideItsBoundsAndTurnsAsAMirror)
{
    const QImage wash = WatercolorCanvas::washImage(QSize(300, 100), false);
    ASSERT_EQ(wash.size(), QSize(300, 100));
    int strongest = 0;
    for (int y = 0; y < wash.height(); ++y) {
        for (int x = 0; x < wash.width(); ++x) {
            const int alpha = qAlpha(wash.pixel(x, y));
            strongest = std::max(strongest, alpha);
            // Only the outermost ring of pixels is held to an alpha of at most 2 out of 255. The
            // assertion stops at the first bad pixel instead of reporting hundreds.
            if (x == 0 || y == 0 || x == wash.width() - 1 || y == wash.height() - 1) {
                ASSERT_LE(alpha, 2) << x << "," << y;
            }
        }
    }
    // Without this an empty image would pass the edge check.
    EXPECT_GT(strongest, 150);
    // Mirroring both ways equals a half turn.
    EXPECT_EQ(WatercolorCanvas::washImage(QSize(300, 100), true), wash.mirrored(true, true));
    EXPECT_TRUE(WatercolorCanvas::washImage(QSize(0, 100), false).isNull());

    // QImage equality also compares the format, so the canvas needs the same one as the wash for
    // the comparison at the end.
    QImage canvas(400, 200, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        // 10.4 and 20.4 have to land on 10 and 20. Drawing at the fraction would blend
        // neighbouring pixels, and the copy would no longer match exactly.
        WatercolorCanvas::drawWash(painter, QRectF(10.4, 20.4, 300, 100), false);
    }
    EXPECT_EQ(canvas.copy(10, 20, 300, 100), wash);
}

// The washes are the page's: a canvas in a window of its own shows them, the same canvas inside a sheet
// over a window (a dialog with a parent) shows the background alone.
TEST(WatercolorCanvas, ASheetShowsTheBackgroundAlone)
{
    const auto washed = [](QWidget* canvas) {
        canvas->resize(600, 400);
        // grab renders the widget without showing it, so no window has to appear.
        const QImage shot = canvas->grab().toImage();
        const QRgb background = Palette::background().resolved(Theme::traits()).rgb();
        int off = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                off += shot.pixel(x, y) != background;
        return off;
    };
    QWidget window;
    auto* page = new WatercolorCanvas(false, &window);
    // 1000 of 240000 pixels is a low bar: it proves that a wash is there without fixing its shape.
    EXPECT_GT(washed(page), 1000) << "a page in the window";
    QDialog alone;
    EXPECT_GT(washed(new WatercolorCanvas(false, &alone)), 1000) << "a dialog that is a window of its own";
    // Declared after its parent, so it is destroyed first and leaves the parent's list of
    // children. In the other order the window would delete an object that lives on the stack.
    QDialog sheet(&window);
    EXPECT_EQ(washed(new WatercolorCanvas(false, &sheet)), 0);
    EXPECT_EQ(washed(new WatercolorCanvas(true, &sheet)), 0) << "prominent or not";
}

TEST(WatercolorCanvas, HighContrastShowsOnlyTheBackground)
{
    QImage image(400, 300, QImage::Format_ARGB32);
    {
        QPainter p(&image);
        WatercolorCanvas::paint(p, image.rect(), true, {.dark = true, .highContrast = true});
    }
    // The dark background, which high contrast repeats unchanged. The two points lie near opposite
    // corners of the image.
    const QRgb bg = colorFromHex("#101B20").rgb();
    EXPECT_EQ(image.pixel(10, 60), bg);
    EXPECT_EQ(image.pixel(390, 290), bg);

    QImage washed(400, 300, QImage::Format_ARGB32);
    {
        // The painter's scope ends before the pixel is read, so drawing is finished by then.
        QPainter p(&washed);
        WatercolorCanvas::paint(p, washed.rect(), false, {});
    }
    // The bottom-trailing wash tints the white page.
    EXPECT_NE(washed.pixel(300, 260), QColor(Qt::white).rgb());
}

#include "Tessary/ui/kit/PrimaryCTAButtonStyle.h"

TEST(PrimaryCTAButtonStyle, SageWhenEnabledFaintAccentWhenDisabled)
{
    // The arguments are enabled, pressed and traits. Pressing shows in the opacity, which drops to
    // 0.85.
    const auto on = PrimaryCTAButtonStyle::look(true, false, {});
    EXPECT_EQ(on.fill, Palette::sage());
    EXPECT_EQ(on.text, QColor(Qt::black));
    EXPECT_EQ(on.outline.alpha(), 0);
    EXPECT_DOUBLE_EQ(PrimaryCTAButtonStyle::look(true, true, {}).opacity, 0.85);

    const auto off = PrimaryCTAButtonStyle::look(false, false, {.dark = true});
    EXPECT_EQ(off.fill.alpha(), 0);
    // rgb leaves alpha out, so the colour is compared exactly and its transparency separately. The
    // tolerance of 0.01 allows for alpha being stored in whole steps.
    EXPECT_EQ(off.text.rgb(), colorFromHex("#DDF4E5").rgb());
    EXPECT_NEAR(off.text.alphaF(), 0.5, 0.01);
    EXPECT_NEAR(off.outline.alphaF(), 0.3, 0.01);
}
