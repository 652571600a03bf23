#pragma once

#include "Tessary/ui/style/MiniDesignIconTone.h"
#include "Tessary/ui/style/Theme.h"

#include <optional>

namespace tessary {

// Every named colour of the application, each with its light, dark and high-contrast variants.
// Screens and kit components name their colours here; a feature's own shades go in its
// <Feature>Style.h, built from these or from Theme::dynamicColour.
struct Palette {
    // The application's surfaces, ink and accents.
    static const DynamicColour& background();
    static const DynamicColour& canvas();
    static const DynamicColour& surface();
    static const DynamicColour& elevatedSurface();
    static const DynamicColour& accent();
    static const DynamicColour& accentSoft();
    static const DynamicColour& success();
    static const DynamicColour& destructive();
    static const DynamicColour& primaryText();
    static const DynamicColour& secondaryText();
    static const DynamicColour& tertiaryText();
    static const DynamicColour& separator();
    // The outline of a field or other control at rest: 3:1 against every page fill, unlike a hairline.
    static const DynamicColour& controlOutline();
    static const QColor& sage();

    // The design kit's ink and fills.
    static const DynamicColour& kitInk();
    static const DynamicColour& softFill();
    static const DynamicColour& kitCanvas();
    static const DynamicColour& border();
    static const DynamicColour& onAccent();
    static const DynamicColour& personFill();
    static const DynamicColour& personInk();
    static const DynamicColour& placeholder();
    static const DynamicColour& placeholderSoft();

    // The desktop's own label and alert colours.
    static const DynamicColour& label();
    static const DynamicColour& secondaryLabel();
    static const DynamicColour& tertiaryLabel();
    static const DynamicColour& systemRed();
    static const DynamicColour& systemBlue();

    // A kit icon tone's colour: light and dark only, high contrast repeats them.
    static DynamicColour tone(MiniDesignIconTone tone);
    // The icon colour of a component with an optional tone: the tone's, else the kit's ink.
    static DynamicColour iconColour(std::optional<MiniDesignIconTone> tone);
};

} // namespace tessary
