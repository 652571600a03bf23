#pragma once

#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/style/Theme.h"

namespace tessary::QuibbCalendarStyle {

// Invitations that wait for the user's answer.
inline const DynamicColour& invitation()
{
    static const DynamicColour colour = Theme::dynamicColour(QStringLiteral("#8657A5"), QStringLiteral("#D4B1EC"),
                                                             QStringLiteral("#8657A5"), QStringLiteral("#D4B1EC"));
    return colour;
}

// Every other row: the design kit's ink.
inline const DynamicColour& row(bool needsResponse)
{
    return needsResponse ? invitation() : Palette::kitInk();
}

// The date tile of the event page: the kit's soft fill.
inline const DynamicColour& tile()
{
    return Palette::softFill();
}

} // namespace tessary::QuibbCalendarStyle
