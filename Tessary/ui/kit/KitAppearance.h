#pragma once

#include "Tessary/ui/style/Theme.h"

#include <QPalette>
#include <QString>

#include <functional>

class QAbstractButton;
class QAbstractItemView;
class QAction;
class QLabel;
class QLineEdit;
class QAbstractScrollArea;
class QMenu;
class QScrollArea;
class QWidget;

namespace tessary {

// A scroll area over a painted page: neither its viewport nor the page it scrolls fills a background,
// and its scroll bars stay the kit's. Call it after setWidget, which turns the page's fill on.
void makeSeeThrough(QScrollArea* scroll);
// A list over a painted page: its viewport fills no background.
void makeSeeThrough(QAbstractItemView* list);
// A line edit inside a panel that is its box: no frame and no fill of its own; the panel (a KitPanel)
// shows its focus ring.
void makeSeeThrough(QLineEdit* field);
// Text read over a painted page (a reader, a text view): neither it nor its viewport fills a
// background, and its text takes the primary colour.
void makeSeeThroughText(QAbstractScrollArea* text);

// Runs `apply` now, and again before the widget next paints in another appearance: for what holds a
// colour of the moment (a style sheet, an icon) rather than resolving it as it paints. A later call for
// the same widget replaces `apply`.
void followAppearance(QWidget* widget, std::function<void()> apply);
// Gives the widget a style sheet made from the colours of the appearance it is drawn in, made again
// when the appearance changes. Only for looks the kit's widgets and style don't draw.
void setAppearanceSheet(QWidget* widget, std::function<QString()> sheet);
// The widget's palette holds `colour` in `role` in the appearance it is drawn in: for the text of a
// field, a text view or a button, which read their palette as they paint. A later call for the same
// role replaces its colour; it leaves what followAppearance applies alone.
void setPaletteColour(QWidget* widget, QPalette::ColorRole role, DynamicColour colour);
// A button's icon, or a label's picture `side` pixels square: the named symbol in the colour of the
// appearance it is drawn in.
void setSymbolIcon(QAbstractButton* button, const QString& symbol, DynamicColour colour, double points);
void setSymbolPicture(QLabel* label, const QString& symbol, DynamicColour colour, double points, int side);
// The same for an action in a menu that is kept between openings: made again when the menu next
// paints in another appearance. A later call for the same action replaces the symbol.
void setSymbolIcon(QAction* action, QMenu* menu, const QString& symbol, DynamicColour colour, double points);

} // namespace tessary
