/*
 * Turns hex strings into four-variant colours and picks the variant that fits the current traits.
 * The traits are one process-wide value: setting them changes what later calls to current()
 * return, but colours already resolved keep their old value, so widgets must resolve again after a
 * change.
 */
#include "Tessary/ui/style/Theme.h"

namespace tessary {

namespace {

bool isAlphanumeric(QChar c)
{
    return c.isLetterOrNumber();
}

// A function-local static, so it exists even when a global's constructor asks for it.
ThemeTraits& currentTraits()
{
    static ThemeTraits traits;
    return traits;
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

// The trimmed length, not the number of digits read, selects the format.
QColor colorFromHex(const QString& hex)
{
    qsizetype begin = 0;
    qsizetype end = hex.size();
    while (begin < end && !isAlphanumeric(hex.at(begin)))
        ++begin;
    while (end > begin && !isAlphanumeric(hex.at(end - 1)))
        --end;
    const QString trimmed = hex.mid(begin, end - begin);

    // Reads hex digits from the start and keeps what was read before the first other character.
    quint64 v = 0;
    for (QChar c : trimmed) {
        const int d = hexDigit(c);
        if (d < 0)
            break;
        v = (v << 4) | quint64(d);
    }

    int r = 0, g = 0, b = 0, a = 255;
    switch (trimmed.size()) {
    case 3:
        // Multiplying by 17 doubles a digit, 0xA becoming 0xAA: "#FA0" gives 255, 170, 0.
        r = int((v >> 8) * 17);
        g = int(((v >> 4) & 0xF) * 17);
        b = int((v & 0xF) * 17);
        break;
    case 6:
        r = int(v >> 16);
        g = int((v >> 8) & 0xFF);
        b = int(v & 0xFF);
        break;
    case 8:
        a = int(v >> 24);
        r = int((v >> 16) & 0xFF);
        g = int((v >> 8) & 0xFF);
        b = int(v & 0xFF);
        break;
    // Other lengths, empty text included, keep the opaque black set above.
    default: break;
    }
    return QColor(r, g, b, a);
}

QColor DynamicColour::resolved(const ThemeTraits& traits) const
{
    return Theme::resolve(traits, highContrastDark, highContrastLight, dark, light);
}

QColor DynamicColour::current() const
{
    return resolved(Theme::traits());
}

// Returns a reference to one of its arguments, so they must outlive the result. The order, dark
// before light, is the reverse of dynamicColour's, and a mix-up would compile.
const QColor& Theme::resolve(const ThemeTraits& traits, const QColor& highContrastDark, const QColor& highContrastLight,
                             const QColor& dark, const QColor& light)
{
    if (traits.highContrast)
        return traits.dark ? highContrastDark : highContrastLight;
    return traits.dark ? dark : light;
}

DynamicColour Theme::dynamicColour(const QString& light, const QString& dark, const QString& highContrastLight,
                                   const QString& highContrastDark)
{
    return DynamicColour{colorFromHex(light), colorFromHex(dark), colorFromHex(highContrastLight),
                         colorFromHex(highContrastDark)};
}

ThemeTraits Theme::traits()
{
    return currentTraits();
}

void Theme::setTraits(const ThemeTraits& traits)
{
    // Only stores the value; telling listeners is the caller's job, as ThemeTraitsSource::apply
    // does with its signal.
    currentTraits() = traits;
}

} // namespace tessary
