/*
 * Builds the money pages' labels and writes dollar amounts from text alone, without converting
 * them to numbers.
 */
#include "Tessary/features/money/ui/MoneyText.h"

#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/style/Palette.h"

#include <QLabel>

namespace tessary {

QLabel* moneyText(const QString& text, const QFont& font, QWidget* parent, bool secondary)
{
    auto* label = new QLabel(text, parent);
    // Names and messages may contain markup characters; plain format shows them literally.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    if (secondary)
        setPaletteColour(label, QPalette::WindowText, Palette::secondaryText());
    return label;
}

QString dollarText(const QString& amount)
{
    const qsizetype point = amount.indexOf(u'.');
    const QString whole = point < 0 ? amount : amount.left(point);
    QString grouped;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        // A comma goes in where a multiple of three digits remains: "1234" gets one before the
        // "2".
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += u',';
        grouped += whole[i];
    }
    // Only an empty amount becomes "0"; a typed ".5" stays "$.5".
    if (grouped.isEmpty() && point < 0)
        grouped = QStringLiteral("0");
    return u'$' + grouped + (point < 0 ? QString() : amount.mid(point));
}

} // namespace tessary
