#pragma once

#include <QMargins>

class QHBoxLayout;
class QLayout;
class QVBoxLayout;
class QWidget;

namespace tessary {

// Empties a layout that is rebuilt from state: its widgets leave the tree at once, so nothing finds
// them again, and are deleted once the event that rebuilt it has finished with them (the button
// whose press led here among them); a nested layout is emptied the same way and goes.
void emptyLayout(QLayout* layout);

// A column, or a row, without margins whose items stand `spacing` apart; laid on `owner` when one
// is given, else to be nested in another layout.
QVBoxLayout* flatColumn(QWidget* owner, int spacing);
QHBoxLayout* flatRow(QWidget* owner, int spacing);
// The same inside `margins`.
QVBoxLayout* paddedColumn(QWidget* owner, const QMargins& margins, int spacing);
QHBoxLayout* paddedRow(QWidget* owner, const QMargins& margins, int spacing);

} // namespace tessary
