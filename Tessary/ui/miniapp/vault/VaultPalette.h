#pragma once

#include "Tessary/ui/style/Theme.h"

namespace tessary {

// The vault screens' colours, named in one place. The first five are the vault's own, one value for
// light and one for dark (increased contrast keeps them); the rest are the theme's and the desktop's
// text colours under the vault's names. Each is made once and shared.
const DynamicColour& vaultAccentColor();
const DynamicColour& vaultBorderColor();
const DynamicColour& vaultAccentWashColor();
const DynamicColour& vaultLoginColor();
const DynamicColour& vaultLoginWashColor();
const DynamicColour& vaultBackgroundColor();
const DynamicColour& vaultSurfaceColor();
const DynamicColour& vaultPrimaryTextColor();
const DynamicColour& vaultSecondaryTextColor();

} // namespace tessary
