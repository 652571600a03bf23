#pragma once

#include <QColor>
#include <QString>

namespace tessary {

// How the desktop currently wants the interface drawn.
struct ThemeTraits {
    bool dark = false;
    bool highContrast = false;
    bool reduceMotion = false;

    friend bool operator==(const ThemeTraits&, const ThemeTraits&) = default;
};

// Parses "#RGB", "RRGGBB" or "AARRGGBB" (blanks and "#" trimmed); anything else is opaque black.
QColor colorFromHex(const QString& hex);

// A colour with light, dark, high-contrast light and high-contrast dark variants.
struct DynamicColour {
    QColor light;
    QColor dark;
    QColor highContrastLight;
    QColor highContrastDark;

    QColor resolved(const ThemeTraits& traits) const;
    // The variant for the traits the desktop reports now.
    QColor current() const;

    bool operator==(const DynamicColour&) const = default;
};

struct Theme {
    // Picks one of four colours: high contrast first, then dark against light.
    static const QColor& resolve(const ThemeTraits& traits, const QColor& highContrastDark,
                                 const QColor& highContrastLight, const QColor& dark, const QColor& light);
    static DynamicColour dynamicColour(const QString& light, const QString& dark, const QString& highContrastLight,
                                       const QString& highContrastDark);

    // The traits every dynamic colour resolves against; kept current by ThemeTraitsSource.
    static ThemeTraits traits();
    static void setTraits(const ThemeTraits& traits);
};

} // namespace tessary
