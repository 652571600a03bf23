#pragma once

#include <QString>

class QFont;
class QLabel;
class QWidget;

namespace tessary {

// A money page's plain, word-wrapped text in `font`; in the secondary colour when `secondary`.
QLabel* moneyText(const QString& text, const QFont& font, QWidget* parent, bool secondary = false);

// A dollar amount of digits and at most one point, as typed or canonical, the way the money pages
// write it: "$", the whole dollars grouped in threes, then the point and the cents as they are
// ("$1,000,000,000", "$12.5", "$12.50"; "$0" for nothing).
QString dollarText(const QString& amount);

} // namespace tessary
