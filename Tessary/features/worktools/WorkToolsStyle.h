/*
 * Builds each accent colour once, on its first call, and hands out a reference to that same object
 * from then on.
 */
#pragma once

#include "Tessary/ui/style/Theme.h"

namespace tessary {

// The accent colours of the three work-tool mini apps.
struct WorkToolsStyle {
    static const DynamicColour& mondayAccent()
    {
        // A local static puts off Theme::dynamicColour until someone asks, so it does not run
        // during static initialisation.
        static const DynamicColour c = Theme::dynamicColour(QStringLiteral("#8563C7"), QStringLiteral("#C6ACF1"),
                                                            QStringLiteral("#8563C7"), QStringLiteral("#C6ACF1"));
        return c;
    }
    static const DynamicColour& linearAccent()
    {
        static const DynamicColour c = Theme::dynamicColour(QStringLiteral("#6262C9"), QStringLiteral("#B6B3FF"),
                                                            QStringLiteral("#6262C9"), QStringLiteral("#B6B3FF"));
        return c;
    }
};

} // namespace tessary
