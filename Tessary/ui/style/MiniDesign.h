#pragma once

#include "Tessary/ui/style/MiniDesignIconTone.h"
#include "Tessary/ui/style/Theme.h"

#include <QFont>

namespace tessary {

// The kit's palette and title font; every kit component and mini-app screen names its colours here.
struct MiniDesign {
    static const DynamicColour& colour();
    static const DynamicColour& softFillColour();
    static const DynamicColour& canvasColour();
    static const DynamicColour& borderColour();
    static const DynamicColour& onAccentColour();
    static const DynamicColour& personFillColour();
    static const DynamicColour& personInkColour();
    static const DynamicColour& placeholderColour();
    static const DynamicColour& placeholderSoftColour();

    // Aliases: the very same objects as the theme's colours.
    static const DynamicColour& backgroundColour();
    static const DynamicColour& surfaceColour();
    static const DynamicColour& accentColour();

    static const DynamicColour& destructiveColour();
    static QFont titleFont();

    // A tone's colour: light and dark only, high contrast repeats them.
    static DynamicColour palette(MiniDesignIconTone tone);
    // The icon colour of a component with an optional tone.
    static DynamicColour iconColour(std::optional<MiniDesignIconTone> tone);
};

} // namespace tessary
