#pragma once

#include "Tessary/ui/style/Theme.h"

namespace tessary {

// The vault screens' accent: their navigation tint and the fill of their action buttons.
struct NativeVaultStyle {
    static const DynamicColour& accent()
    {
        static const DynamicColour colour = Theme::dynamicColour(QStringLiteral("#2F5D8A"), QStringLiteral("#7FA9D6"),
                                                                 QStringLiteral("#1C3F63"), QStringLiteral("#A9C8EA"));
        return colour;
    }
};

} // namespace tessary
