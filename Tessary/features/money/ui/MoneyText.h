#pragma once

#include <QString>

class QFont;
class QLabel;
class QWidget;

namespace tessary {

// A money page's plain, word-wrapped text in `font`; in the secondary colour when `secondary`.
QLabel* moneyText(const QString& text, const QFont& font, QWidget* parent, bool secondary = false);

} // namespace tessary
