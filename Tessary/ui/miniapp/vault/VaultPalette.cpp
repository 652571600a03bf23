/*
 * Supplies the vault's colours as shared references. The vault's own are generated by a macro from
 * a light and a dark value; the others forward to the application palette, so they follow whatever
 * it returns.
 */
#include "Tessary/ui/miniapp/vault/VaultPalette.h"

#include "Tessary/ui/style/Palette.h"

namespace tessary {

namespace {

// The light and dark values are passed twice, the second pair filling the increased-contrast
// slots.
DynamicColour lightAndDark(const char* light, const char* dark)
{
    const QString l = QString::fromLatin1(light);
    const QString d = QString::fromLatin1(dark);
    return Theme::dynamicColour(l, d, l, d);
}

} // namespace

// Function-local statics: built once, safely from any thread, and only read afterwards.
#define TESSARY_VAULT_COLOUR(name, light, dark)                                                                        \
    const DynamicColour& name()                                                                                        \
    {                                                                                                                  \
        static const DynamicColour colour = lightAndDark(light, dark);                                                 \
        return colour;                                                                                                 \
    }

// Each line defines one function. The static inside is built on the first call, and it must be
// static because the function returns a reference to it.
TESSARY_VAULT_COLOUR(vaultAccentColor, "#176443", "#AEF0C9")
TESSARY_VAULT_COLOUR(vaultBorderColor, "#DCE4DD", "#29302C")
TESSARY_VAULT_COLOUR(vaultAccentWashColor, "#E1F0E5", "#294F3D")
TESSARY_VAULT_COLOUR(vaultLoginColor, "#235C85", "#B8D9FA")
TESSARY_VAULT_COLOUR(vaultLoginWashColor, "#E5EDF6", "#293B4F")

#undef TESSARY_VAULT_COLOUR

const DynamicColour& vaultBackgroundColor()
{
    return Palette::background();
}

// NativeVaultSurface fills its card with this and draws the edge in vaultBorderColor().
const DynamicColour& vaultSurfaceColor()
{
    return Palette::surface();
}

// The application's own text inks stand for the desktop's foreground styles, as on every screen.
const DynamicColour& vaultPrimaryTextColor()
{
    return Palette::primaryText();
}

const DynamicColour& vaultSecondaryTextColor()
{
    return Palette::secondaryText();
}

} // namespace tessary
