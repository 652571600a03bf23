/*
 * Supplies the kit's colours with all four variants filled in and leaves the choice between them
 * to whoever resolves the colour. Those written out with the macro are parsed from hex on first
 * use and then returned by reference to the same object, so repeated calls cost nothing. Tone
 * colours are the exception: they are built anew on every call and returned by value.
 */
#include "Tessary/ui/style/MiniDesign.h"

#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/SystemColours.h"

namespace tessary {

// The values must be string literals, because QStringLiteral builds its data at compile time. The
// function-local static avoids depending on the order in which source files initialise their
// globals.
#define TESSARY_KIT_COLOUR(name, light, dark, hcLight, hcDark)                                               \
    const DynamicColour& MiniDesign::name()                                                                  \
    {                                                                                                        \
        static const DynamicColour c = Theme::dynamicColour(QStringLiteral(light), QStringLiteral(dark),    \
                                                            QStringLiteral(hcLight), QStringLiteral(hcDark)); \
        return c;                                                                                            \
    }

TESSARY_KIT_COLOUR(colour, "#182F3A", "#DDF4E5", "#10232C", "#F0FFF4")
TESSARY_KIT_COLOUR(softFillColour, "#EBF1E5", "#20332C", "#EBF1E5", "#20332C")
TESSARY_KIT_COLOUR(canvasColour, "#F2F0E9", "#142229", "#F2F0E9", "#142229")
TESSARY_KIT_COLOUR(borderColour, "#D7D9CF", "#58666A", "#737D76", "#A1ADA5")
TESSARY_KIT_COLOUR(onAccentColour, "#FFFFFF", "#10251A", "#FFFFFF", "#10251A")
TESSARY_KIT_COLOUR(personFillColour, "#E3F0E8", "#243E30", "#E3F0E8", "#243E30")
TESSARY_KIT_COLOUR(personInkColour, "#33574A", "#C2EDD3", "#33574A", "#C2EDD3")
TESSARY_KIT_COLOUR(placeholderColour, "#EDEFEF", "#343B37", "#D5DBD7", "#606C64")
TESSARY_KIT_COLOUR(placeholderSoftColour, "#F5F6F5", "#272E29", "#E1E5E2", "#4A564E")

#undef TESSARY_KIT_COLOUR

const DynamicColour& MiniDesign::backgroundColour() { return Theme::background(); }
const DynamicColour& MiniDesign::surfaceColour() { return Theme::surface(); }
const DynamicColour& MiniDesign::accentColour() { return Theme::accent(); }

const DynamicColour& MiniDesign::destructiveColour() { return SystemColours::red(); }

QFont MiniDesign::titleFont() { return MiniDesignText::serifFont(TextStyle::title2); }

DynamicColour MiniDesign::palette(MiniDesignIconTone tone)
{
    // Sage is the starting pair, so its case only breaks, and a value outside the enum ends up as
    // sage too.
    const char* light = "#477439";
    const char* dark = "#B8D6A3";
    switch (tone) {
    case MiniDesignIconTone::sage: break;
    case MiniDesignIconTone::blue: light = "#28648B"; dark = "#ABD3F0"; break;
    case MiniDesignIconTone::ochre: light = "#8C621D"; dark = "#F0D397"; break;
    case MiniDesignIconTone::lavender: light = "#765195"; dark = "#D7BCEB"; break;
    case MiniDesignIconTone::slate: light = "#596B75"; dark = "#C1CDD3"; break;
    }
    const QString l = QString::fromLatin1(light);
    const QString d = QString::fromLatin1(dark);
    // Passing the pair twice makes high contrast change nothing: dark ochre is #F0D397 with or
    // without it.
    return Theme::dynamicColour(l, d, l, d);
}

DynamicColour MiniDesign::iconColour(std::optional<MiniDesignIconTone> tone)
{
    // An empty tone means the kit's own ink; either way the caller gets a copy.
    return tone ? palette(*tone) : colour();
}

} // namespace tessary
