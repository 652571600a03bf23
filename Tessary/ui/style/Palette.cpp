/*
 * Defines the application's named colours as hex values in one table, each expanded into an
 * accessor that parses its row on the first call and returns the same object afterwards. Tone
 * colours are computed per call instead, and the icon colour chooses between a tone and the kit's
 * ink. Callers receive every variant and resolve it against the current traits, so a change of
 * theme needs no change to these objects.
 */
#include "Tessary/ui/style/Palette.h"

#include <utility>

namespace tessary {

// name, light, dark, high-contrast light, high-contrast dark
#define TESSARY_COLOUR(name, light, dark, hcLight, hcDark)                                                             \
    const DynamicColour& Palette::name()                                                                               \
    {                                                                                                                  \
        static const DynamicColour c = Theme::dynamicColour(QStringLiteral(light), QStringLiteral(dark),               \
                                                            QStringLiteral(hcLight), QStringLiteral(hcDark));          \
        return c;                                                                                                      \
    }

// Column order decides the variant: controlOutline in high-contrast dark is its last value,
// #A0ADA3. Rows that repeat the first pair look the same in high contrast. Eight-digit values put
// alpha first, so secondaryLabel's #993C3C43 is #3C3C43 at 0x99, or 153 of 255, which is 60%
// opaque.
TESSARY_COLOUR(background, "#FFFFFF", "#101B20", "#FFFFFF", "#101B20")
TESSARY_COLOUR(canvas, "#F2F0E9", "#142229", "#F2F0E9", "#142229")
TESSARY_COLOUR(surface, "#FFFFFF", "#1D2C33", "#FFFFFF", "#1D2C33")
TESSARY_COLOUR(elevatedSurface, "#FFFFFF", "#10251A", "#FFFFFF", "#10251A")
TESSARY_COLOUR(accent, "#182F3A", "#DDF4E5", "#182F3A", "#DDF4E5")
TESSARY_COLOUR(accentSoft, "#EBF1E5", "#203D2B", "#EBF1E5", "#203D2B")
TESSARY_COLOUR(success, "#188A35", "#83DD9A", "#188A35", "#83DD9A")
TESSARY_COLOUR(destructive, "#D64545", "#FF8B8B", "#D64545", "#FF8B8B")
TESSARY_COLOUR(primaryText, "#182F3A", "#F0F5F0", "#182F3A", "#F0F5F0")
TESSARY_COLOUR(secondaryText, "#626C6A", "#BAC6BC", "#626C6A", "#BAC6BC")
// Tertiary text is darker than the original swatch so that small text keeps 4.5:1 on every page fill.
TESSARY_COLOUR(tertiaryText, "#646E6A", "#A0ADA3", "#646E6A", "#A0ADA3")
TESSARY_COLOUR(separator, "#D7D9CF", "#606060", "#D7D9CF", "#606060")
TESSARY_COLOUR(controlOutline, "#808985", "#7B8882", "#646E6A", "#A0ADA3")

TESSARY_COLOUR(kitInk, "#182F3A", "#DDF4E5", "#10232C", "#F0FFF4")
TESSARY_COLOUR(softFill, "#EBF1E5", "#20332C", "#EBF1E5", "#20332C")
TESSARY_COLOUR(kitCanvas, "#F2F0E9", "#142229", "#F2F0E9", "#142229")
TESSARY_COLOUR(border, "#D7D9CF", "#58666A", "#737D76", "#A1ADA5")
TESSARY_COLOUR(onAccent, "#FFFFFF", "#10251A", "#FFFFFF", "#10251A")
TESSARY_COLOUR(personFill, "#E3F0E8", "#243E30", "#E3F0E8", "#243E30")
TESSARY_COLOUR(personInk, "#33574A", "#C2EDD3", "#33574A", "#C2EDD3")
TESSARY_COLOUR(placeholder, "#EDEFEF", "#343B37", "#D5DBD7", "#606C64")
TESSARY_COLOUR(placeholderSoft, "#F5F6F5", "#272E29", "#E1E5E2", "#4A564E")

TESSARY_COLOUR(label, "#000000", "#FFFFFF", "#000000", "#FFFFFF")
TESSARY_COLOUR(secondaryLabel, "#993C3C43", "#99EBEBF5", "#AD3C3C43", "#ADEBEBF5")
TESSARY_COLOUR(tertiaryLabel, "#4D3C3C43", "#4DEBEBF5", "#613C3C43", "#61EBEBF5")
TESSARY_COLOUR(systemRed, "#FF3B30", "#FF453A", "#D70015", "#FF6961")
TESSARY_COLOUR(systemBlue, "#007AFF", "#0A84FF", "#0040DD", "#409CFF")

#undef TESSARY_COLOUR

const QColor& Palette::sage()
{
    // A plain QColor, so it stays the same in light, dark and high contrast; the value equals the
    // sage tone's dark colour.
    static const QColor colour = colorFromHex(QStringLiteral("#B8D6A3"));
    return colour;
}

DynamicColour Palette::tone(MiniDesignIconTone tone)
{
    // The tone's colour in the light and in the dark appearance.
    const auto [light, dark] = [tone]() -> std::pair<const char*, const char*> {
        // Without a default label, compilers that check enum switches can point out a newly added
        // tone that has no case here.
        switch (tone) {
        case MiniDesignIconTone::sage: break;
        case MiniDesignIconTone::blue: return {"#28648B", "#ABD3F0"};
        case MiniDesignIconTone::ochre: return {"#8C621D", "#F0D397"};
        case MiniDesignIconTone::lavender: return {"#765195", "#D7BCEB"};
        case MiniDesignIconTone::slate: return {"#596B75", "#C1CDD3"};
        }
        // Reached by sage, and by a value outside the enum, so the pointers are never null.
        return {"#477439", "#B8D6A3"};
    }();
    // The literals are only pointers by now, which QStringLiteral cannot take, so the strings are
    // converted at run time.
    const QString l = QString::fromLatin1(light);
    const QString d = QString::fromLatin1(dark);
    return Theme::dynamicColour(l, d, l, d);
}

DynamicColour Palette::iconColour(std::optional<MiniDesignIconTone> tone)
{
    // The parameter hides the function of the same name, so the call has to be qualified with
    // Palette.
    return tone ? Palette::tone(*tone) : kitInk();
}

} // namespace tessary
