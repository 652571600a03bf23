#pragma once

#include "Tessary/ui/style/Theme.h"

namespace tessary {

// The desktop's own label and alert colours, in the same four variants as the theme.
struct SystemColours {
    static const DynamicColour& label();
    static const DynamicColour& secondaryLabel();
    static const DynamicColour& tertiaryLabel();
    static const DynamicColour& red();
};

} // namespace tessary
