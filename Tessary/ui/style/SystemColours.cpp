/*
 * Holds label and alert colours as hex values, parsed once on first use and returned by reference
 * for the rest of the run.
 */
#include "Tessary/ui/style/SystemColours.h"

namespace tessary {

namespace {

// Argument order matches Theme::dynamicColour; four pointers of one type mean that a swapped pair
// would still compile.
DynamicColour make(const char* light, const char* dark, const char* hcLight, const char* hcDark)
{
    return Theme::dynamicColour(QString::fromLatin1(light), QString::fromLatin1(dark),
                                QString::fromLatin1(hcLight), QString::fromLatin1(hcDark));
}

} // namespace

const DynamicColour& SystemColours::label()
{
    static const DynamicColour c = make("#000000", "#FFFFFF", "#000000", "#FFFFFF");
    return c;
}

const DynamicColour& SystemColours::secondaryLabel()
{
    // High contrast raises only the alpha, from 0x99 (60%) to 0xAD (about 68%).
    static const DynamicColour c = make("#993C3C43", "#99EBEBF5", "#AD3C3C43", "#ADEBEBF5");
    return c;
}

const DynamicColour& SystemColours::tertiaryLabel()
{
    static const DynamicColour c = make("#4D3C3C43", "#4DEBEBF5", "#613C3C43", "#61EBEBF5");
    return c;
}

const DynamicColour& SystemColours::red()
{
    static const DynamicColour c = make("#FF3B30", "#FF453A", "#D70015", "#FF6961");
    return c;
}

} // namespace tessary
