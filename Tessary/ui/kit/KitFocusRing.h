#pragma once

#include <QRectF>

#include <limits>

class QPainter;
class QWidget;

namespace tessary {

// The mark of the control that holds the keyboard, as the desktop's focus ring on keyboard focus: it shows
// while a control has the focus that came to it by the keyboard (Tab, Backtab, a shortcut, or the arrows
// within it); a click gives the focus without it. A control keeps its mark while its window or a menu
// takes the keys away and hands them back. It is one ring in the accent, drawn one way everywhere:
// - round a button, outside its edge with a gap (`ringAround`): the kit's buttons say their corners, and
//   the kit's style gives every other button and picker the ring;
// - inside the edge of what is a box already (a field, a list's row, a segment, a switch's track, a page
//   that scrolls), with a line of the page's colour inside it so that it shows on a fill in the accent too
//   (`paint`, by the control itself after `follow`, or over it after `ringOver`).
struct KitFocusRing {
    static constexpr double width = 2;
    static constexpr double halo = 2;
    // From a button's edge to the outside of its ring: the gap and the ring.
    static constexpr int room = 4;
    // Corners as round as the control is short: a capsule, or a circle round a square.
    static constexpr double roundEnds = std::numeric_limits<double>::infinity();
    // For a control that does not say: round about a square or a low one (a circle, a pill), else corners
    // of 12.
    static constexpr double byShape = std::numeric_limits<double>::quiet_NaN();

    // Follows the control's focus from now on; the control paints the ring itself.
    static void follow(QWidget* control);
    static bool followed(const QWidget* control);
    // Follows the control and puts the ring round it, its corners `radius` (the control's own).
    static void ringAround(QWidget* control, double radius);
    // Follows a control that does not paint the ring, and draws it over the control, inside its edge.
    static void ringOver(QWidget* control);
    // True while the control holds the keyboard and came to it by the keyboard.
    static bool shows(const QWidget* control);
    // The keys moved within a control that holds the focus (a list's current row): marked from now on.
    static void keyed(QWidget* control);
    // The ring inside a rounded rectangle with the kit's smooth corners.
    static void paint(QPainter& painter, const QRectF& shape, double radius);
    static void paintIfShown(QPainter& painter, const QWidget* control, const QRectF& shape, double radius);

    // A field without a frame of its own whose box is the kit panel it stands in: the panel shows its ring.
    static void boxInPanel(QWidget* field);
    // True while a field this panel is the box of shows the ring.
    static bool showsInside(const QWidget* panel);
};

} // namespace tessary
