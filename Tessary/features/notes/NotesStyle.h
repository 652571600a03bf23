#pragma once

#include "Tessary/ui/style/Theme.h"

namespace tessary {

// The colours the notes and tasks screens add to the palette.
struct NotesStyle {
    static const DynamicColour& systemOrange()
    {
        static const DynamicColour c = Theme::dynamicColour(QStringLiteral("#FF9500"), QStringLiteral("#FF9F0A"),
                                                            QStringLiteral("#C93400"), QStringLiteral("#FFB340"));
        return c;
    }
    // The fill of a featured row and of an unselected chip.
    static const DynamicColour& secondaryBackground()
    {
        static const DynamicColour c = Theme::dynamicColour(QStringLiteral("#F2F2F7"), QStringLiteral("#1C1C1E"),
                                                            QStringLiteral("#EBEBF0"), QStringLiteral("#242426"));
        return c;
    }
};

} // namespace tessary
