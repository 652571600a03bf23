#include "Tessary/features/money/ui/MoneyText.h"

#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/style/Palette.h"

#include <QLabel>

namespace tessary {

QLabel* moneyText(const QString& text, const QFont& font, QWidget* parent, bool secondary)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    if (secondary)
        setPaletteColour(label, QPalette::WindowText, Palette::secondaryText());
    return label;
}

} // namespace tessary
