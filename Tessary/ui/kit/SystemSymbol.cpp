/*
 * Paints a named symbol in a given colour and size as vector ink, falling back to the icon theme
 * and then to a plain rounded mark. The paint method splits off a ".fill" ending, resolves aliases
 * and looks the drawing up in a table built once, on first use. A drawing is a Glyph in the unit
 * square; ink turns its parts into one area for a given pen width, and cachedInk keeps those areas
 * per thread. The icon method runs the same paint into a pixmap, so both routes give the same
 * picture.
 */
#include "Tessary/ui/kit/SystemSymbol.h"

#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTransform>

#include <cmath>
#include <initializer_list>

namespace tessary {

namespace {

// A symbol as line drawings in the unit square, in parts that differ in how they are inked.
struct Glyph {
    QPainterPath body; // outlined; filled as well in a ".fill" variant
    QPainterPath cut; // marks on the body: outlined, or cut out of a filled body
    QPainterPath detail; // always outlined
    QPainterPath dots; // always filled
    QPainterPath behind; // outlined where the body, with a gap around it, does not cover it
    QPainterPath slash; // a stroke across everything, with a gap either side
};

// Begins a subpath of its own, so several calls can add separate strokes to one path. Closing
// gives the last corner a proper join, where an open line would show two loose ends.
void polyline(QPainterPath& p, std::initializer_list<QPointF> points, bool closed = false)
{
    bool first = true;
    for (const QPointF& point : points) {
        first ? p.moveTo(point) : p.lineTo(point);
        first = false;
    }
    if (closed)
        p.closeSubpath();
}

void segment(QPainterPath& p, double x1, double y1, double x2, double y2)
{
    p.moveTo(x1, y1);
    p.lineTo(x2, y2);
}

void circle(QPainterPath& p, double x, double y, double radius)
{
    p.addEllipse(QPointF(x, y), radius, radius);
}

// A round dot as wide as the pen.
void point(QPainterPath& p, double x, double y)
{
    segment(p, x, y - 0.001, x, y + 0.001);
}

// A radius of half the shorter side gives a disc or a pill, which several drawings below rely on.
void roundedBox(QPainterPath& p, double x, double y, double w, double h, double radius)
{
    p.addRoundedRect(QRectF(x, y, w, h), radius, radius);
}

// The part of a circle's outline between two angles (degrees, anticlockwise from three o'clock).
void arc(QPainterPath& p, double x, double y, double radius, double start, double sweep)
{
    // Without arcMoveTo, arcTo would first draw a line from the path's current point to the start
    // of the arc. A negative sweep runs clockwise: from 180, a sweep of -180 is the upper half of
    // the circle and a sweep of 180 the lower half.
    const QRectF box(x - radius, y - radius, 2 * radius, 2 * radius);
    p.arcMoveTo(box, start);
    p.arcTo(box, start, sweep);
}

// The default odd-even rule leaves holes where subpaths overlap; the winding rule keeps
// overlapping shapes drawn in the same direction solid.
QPainterPath region(QPainterPath p)
{
    p.setFillRule(Qt::WindingFill);
    return p;
}

// Turns about the centre of the unit square, clockwise for positive degrees since y points down.
// The steps apply to a point from right to left: centre to origin, scale, rotate, move back. A
// half turn takes (0.5, 0.16) to (0.5, 0.84).
QPainterPath turned(const QPainterPath& p, double degrees, double scale = 1)
{
    return QTransform().translate(0.5, 0.5).rotate(degrees).scale(scale, scale).translate(-0.5, -0.5).map(p);
}

// A speech bubble whose tail leaves the bottom edge near the left (or right) corner.
QPainterPath bubble(const QRectF& b, double radius, bool tailRight = false)
{
    const double d = 2 * radius;
    // The tail hangs below the given box by 28% of its height, so callers must leave room there. A
    // box from 0.14 to 0.74 is 0.6 high and puts the tip at 0.74 + 0.168 = 0.908.
    const double tailNear = b.width() * 0.2, tailFar = b.width() * 0.36, tail = b.height() * 0.28;
    QPainterPath p;
    // The outline runs clockwise from the top edge, and arcTo adds the straight edge leading up to
    // each corner by itself.
    p.moveTo(b.left() + radius, b.top());
    p.arcTo(QRectF(b.right() - d, b.top(), d, d), 90, -90);
    p.arcTo(QRectF(b.right() - d, b.bottom() - d, d, d), 0, -90);
    // The bottom edge is walked from right to left, so a right tail meets its near root first and
    // a left tail its far root first. In the other order the outline would cross itself.
    if (tailRight) {
        p.lineTo(b.right() - tailNear, b.bottom());
        p.lineTo(b.right() - tailNear * 0.6, b.bottom() + tail);
        p.lineTo(b.right() - tailFar, b.bottom());
    } else {
        p.lineTo(b.left() + tailFar, b.bottom());
        p.lineTo(b.left() + tailNear * 0.6, b.bottom() + tail);
        p.lineTo(b.left() + tailNear, b.bottom());
    }
    p.arcTo(QRectF(b.left(), b.bottom() - d, d, d), 270, -90);
    p.arcTo(QRectF(b.left(), b.top(), d, d), 180, -90);
    p.closeSubpath();
    return p;
}

// A page with its top right corner folded.
void page(QPainterPath& p, double left, double top, double right, double bottom, double fold)
{
    // The fold is shown by cutting the corner off on the diagonal, with no crease. With right
    // 0.78, top 0.1 and fold 0.2 the cut runs from (0.58, 0.1) to (0.78, 0.3).
    polyline(p, {{left, top}, {right - fold, top}, {right, top + fold}, {right, bottom}, {left, bottom}}, true);
}

void plusMark(QPainterPath& p, double x, double y, double arm)
{
    segment(p, x, y - arm, x, y + arm);
    segment(p, x - arm, y, x + arm, y);
}

// Mountains and a sun, inside a picture frame.
void picture(QPainterPath& p, const QRectF& frame)
{
    // Takes fractions of the frame, so the same scene fits frames of different sizes and
    // proportions.
    const auto at = [&frame](double x, double y) {
        return QPointF(frame.left() + x * frame.width(), frame.top() + y * frame.height());
    };
    polyline(p, {at(0.02, 0.86), at(0.32, 0.5), at(0.56, 0.78), at(0.7, 0.62), at(0.98, 0.9)});
    // Both radii come from the width, which keeps the sun round in a frame that is not square. A
    // frame 0.8 by 0.5 gives 0.056 for both.
    p.addEllipse(at(0.72, 0.3), frame.width() * 0.07, frame.width() * 0.07);
}

// The rounded square of an app's tile.
void appTile(QPainterPath& p)
{
    roundedBox(p, 0.12, 0.12, 0.76, 0.76, 0.2);
}

// A play triangle of the given height, balanced on its centroid at (x, y).
void playMark(QPainterPath& p, double x, double y, double height)
{
    // A triangle's centroid lies a third of the way from its base to its tip, hence one third of
    // the width to the left and two thirds to the right. A height of 0.68 at x = 0.47 spans
    // roughly 0.29 to 0.83.
    const double w = height * 0.8;
    polyline(p, {{x - w / 3, y - height / 2}, {x + 2 * w / 3, y}, {x - w / 3, y + height / 2}}, true);
}

// Two links of a chain, end to end across the square.
QPainterPath chain()
{
    QPainterPath p;
    // The boxes are 0.5 wide and overlap from 0.44 to 0.56, which makes the links look joined. The
    // radius is half the height, so the ends are fully round.
    roundedBox(p, 0.06, 0.36, 0.5, 0.28, 0.14);
    roundedBox(p, 0.44, 0.36, 0.5, 0.28, 0.14);
    return p;
}

// A circular arrow turning clockwise from its head at the top.
QPainterPath clockwiseArrow()
{
    QPainterPath p;
    // From 30 degrees, 300 degrees clockwise end at -270, the top of the circle at (0.5, 0.22).
    // That is the height of the arrowhead's tip, and the 60 degrees left open make room for the
    // head.
    arc(p, 0.5, 0.55, 0.33, 30, -300);
    polyline(p, {{0.4, 0.1}, {0.54, 0.22}, {0.4, 0.34}});
    return p;
}

// An envelope in `b`: the box as body, the flap as its mark.
void envelope(Glyph& g, const QRectF& b)
{
    roundedBox(g.body, b.left(), b.top(), b.width(), b.height(), 0.08);
    // The flap starts a little inside the box and dips just below its middle. For a box from 0.22
    // to 0.78 the lowest point is 0.22 + 0.28 + 0.04 = 0.54.
    polyline(g.cut, {{b.left() + 0.02, b.top() + 0.04},
                     {b.center().x(), b.top() + b.height() / 2 + 0.04},
                     {b.right() - 0.02, b.top() + 0.04}});
}

// A closed book standing upright, its spine on the left.
void closedBook(Glyph& g)
{
    roundedBox(g.body, 0.2, 0.08, 0.62, 0.84, 0.06);
    // The spine is a cut, so it is a line on the outlined book and a slit in the filled one.
    segment(g.cut, 0.32, 0.08, 0.32, 0.92);
}

void mic(Glyph& g)
{
    roundedBox(g.body, 0.35, 0.08, 0.3, 0.5, 0.15);
    // The lower half of a circle forms the holder. Its lowest point, 0.42 + 0.29 = 0.71, is where
    // the stem below starts, so a change to one needs a change to the other.
    arc(g.detail, 0.5, 0.42, 0.29, 180, 180);
    segment(g.detail, 0.5, 0.71, 0.5, 0.88);
    segment(g.detail, 0.34, 0.88, 0.66, 0.88);
}

// A telephone handset, earpiece top left and mouthpiece bottom right.
QPainterPath handset()
{
    // Worked out a hundred times larger, so that the curves are not flattened coarsely.
    QPainterPath spine;
    // The grip is a curve widened into a band 15 units across. The flat ends disappear under the
    // two pads placed near the curve's ends at (25, 22) and (78, 75).
    spine.moveTo(25, 22);
    spine.cubicTo(22, 52, 48, 78, 78, 75);
    QPainterPathStroker band;
    band.setWidth(15);
    band.setCapStyle(Qt::FlatCap);
    QPainterPath shape = band.createStroke(spine);
    shape.setFillRule(Qt::WindingFill);
    const auto pad = [](double x, double y, double degrees) {
        // The pad is built around the origin so that it rotates about its own middle before it is
        // moved into place.
        QPainterPath p;
        roundedBox(p, -15, -9, 30, 18, 7);
        return QTransform().translate(x, y).rotate(degrees).map(p);
    };
    // Uniting and simplifying leave one outline. As separate shapes the pads and the band would
    // have their seams stroked across the handset. The scale of 0.01 then brings it into the unit
    // square.
    return QTransform::fromScale(0.01, 0.01).map(shape.united(pad(24, 20, 8)).united(pad(80, 76, 82)).simplified());
}

QPainterPath heartShape()
{
    QPainterPath p;
    // Drawn from the bottom tip up the left side to the notch at (0.5, 0.3), then down the right.
    // The right side's points mirror the left's, x becoming 1 - x (0.42 and 0.58, 0.14 and 0.86),
    // so edit them in pairs.
    p.moveTo(0.5, 0.86);
    p.cubicTo(0.18, 0.64, 0.06, 0.46, 0.1, 0.32);
    p.cubicTo(0.14, 0.12, 0.42, 0.1, 0.5, 0.3);
    p.cubicTo(0.58, 0.1, 0.86, 0.12, 0.9, 0.32);
    p.cubicTo(0.94, 0.46, 0.82, 0.64, 0.5, 0.86);
    p.closeSubpath();
    return p;
}

// A padlock's body and shackle, `width` wide with its body's top at `top`.
void padlock(QPainterPath& body, QPainterPath& shackle, double x, double top, double width)
{
    // The shackle's legs stand a fifth of the width in from the sides. Its moveTo keeps it a
    // separate stroke even when the caller passes the same path for body and shackle, as lock.doc
    // does.
    const double inset = width * 0.2;
    roundedBox(body, x, top, width, width * 0.74, width * 0.12);
    shackle.moveTo(x + inset, top);
    shackle.lineTo(x + inset, top - width * 0.24);
    // The arc's square is 0.6 of the width and starts 0.54 above the body, so its centre lies 0.24
    // above it, exactly where the legs end. Other proportions would leave a kink or an extra line
    // between leg and arc.
    shackle.arcTo(QRectF(x + inset, top - width * 0.54, width - 2 * inset, width - 2 * inset), 180, -180);
    shackle.lineTo(x + width - inset, top);
}

// A torch standing upright, its head at the top.
void flashlight(Glyph& g)
{
    polyline(g.body,
             {{0.3, 0.3}, {0.7, 0.3}, {0.7, 0.42}, {0.6, 0.54}, {0.6, 0.94}, {0.4, 0.94}, {0.4, 0.54}, {0.3, 0.42}},
             true);
    // Marks the rim at the height where the head begins to narrow.
    segment(g.cut, 0.3, 0.42, 0.7, 0.42);
}

void pencil(QPainterPath& body, QPainterPath& band, QPointF tip, QPointF end, double halfWidth)
{
    // A unit vector from tip to end; the two points must differ, or this divides by zero.
    const QPointF along = (end - tip) / std::hypot(end.x() - tip.x(), end.y() - tip.y());
    // At right angles to the pencil and as long as half its width, so adding and subtracting it
    // gives the two sides at any angle.
    const QPointF across(-along.y() * halfWidth, along.x() * halfWidth);
    // Both distances are multiples of the half width, so the point and the band keep their
    // proportions in a thicker pencil. With 0.1 the cone is 0.22 long and the band sits 0.16
    // before the end.
    const QPointF base = tip + along * halfWidth * 2.2;
    const QPointF ferrule = end - along * halfWidth * 1.6;
    polyline(body, {tip, base + across, end + across, end - across, base - across}, true);
    polyline(band, {ferrule + across, ferrule - across});
}

// Builds the whole table by name. The names carry no ".fill" ending, because the filled variant
// comes from the same parts when they are inked. Coordinates are shares of the unit square with y
// pointing down.
QHash<QString, Glyph> drawings()
{
    QHash<QString, Glyph> all;
    // Returns the entry itself, creating an empty one for a new name, so asking again for a name
    // adds to the same drawing. The return type has to be spelled out: a deduced one would be a
    // copy, and what is drawn into it would be lost. Do not hold the reference across another add,
    // since inserting may move entries.
    const auto add = [&all](const char* name) -> Glyph& { return all[QString::fromLatin1(name)]; };

    // Marks.
    {
        Glyph& g = add("xmark");
        segment(g.detail, 0.22, 0.22, 0.78, 0.78);
        segment(g.detail, 0.78, 0.22, 0.22, 0.78);
    }
    polyline(add("checkmark").detail, {{0.18, 0.52}, {0.42, 0.76}, {0.84, 0.26}});
    plusMark(add("plus").detail, 0.5, 0.5, 0.32);
    // Each pass fetches the same entry again, so the three dots gather in one drawing.
    for (const double x : {0.2, 0.5, 0.8})
        circle(add("ellipsis").dots, x, 0.5, 0.075);
    // With decrease, the insets shorten the lines towards the middle: the last one runs from 0.4
    // to 0.6. Without it the three lines run from 0.16 to 0.84.
    for (const bool decrease : {false, true}) {
        Glyph& g = add(decrease ? "line.3.horizontal.decrease" : "line.3.horizontal");
        for (const auto& [y, inset] : {std::pair{0.28, 0.16}, std::pair{0.5, 0.28}, std::pair{0.72, 0.4}})
            segment(g.detail, decrease ? inset : 0.16, y, decrease ? 1 - inset : 0.84, y);
    }
    {
        Glyph& g = add("slider.horizontal.3");
        // The knobs go into the always filled part, so they stay solid whichever variant is asked
        // for.
        for (const auto& [y, knob] : {std::pair{0.24, 0.66}, std::pair{0.5, 0.32}, std::pair{0.76, 0.56}}) {
            segment(g.detail, 0.1, y, 0.9, y);
            circle(g.dots, knob, y, 0.1);
        }
    }
    {
        Glyph& g = add("pause");
        // The bars are dots rather than body, so "pause" and "pause.fill" come out the same.
        roundedBox(g.dots, 0.24, 0.16, 0.16, 0.68, 0.05);
        roundedBox(g.dots, 0.6, 0.16, 0.16, 0.68, 0.05);
    }
    playMark(add("play").body, 0.47, 0.5, 0.68);
    {
        // Half lengths, mirrored about the middle line. Six bars 0.144 apart run from x = 0.14 to
        // 0.14 + 5 * 0.144 = 0.86, which leaves equal margins; the tallest reaches from 0.12 to
        // 0.88.
        const double half[] = {0.1, 0.24, 0.38, 0.2, 0.3, 0.12};
        Glyph& g = add("waveform");
        for (int i = 0; i < 6; ++i)
            segment(g.detail, 0.14 + i * 0.144, 0.5 - half[i], 0.14 + i * 0.144, 0.5 + half[i]);
    }
    roundedBox(add("stop").body, 0.22, 0.22, 0.56, 0.56, 0.08);
    // Cells of 0.22 with gaps of 0.07 fill 0.1 to 0.9. The radius of 0.11 is half a cell, which
    // makes the boxes discs.
    for (const bool round : {false, true}) {
        Glyph& g = add(round ? "circle.grid.3x3" : "square.grid.3x3");
        for (const double x : {0.1, 0.39, 0.68})
            for (const double y : {0.1, 0.39, 0.68})
                roundedBox(g.dots, x, y, 0.22, 0.22, round ? 0.11 : 0.05);
    }

    // Chevrons and arrows.
    polyline(add("chevron.right").detail, {{0.34, 0.18}, {0.7, 0.5}, {0.34, 0.82}});
    polyline(add("chevron.left").detail, {{0.66, 0.18}, {0.3, 0.5}, {0.66, 0.82}});
    polyline(add("chevron.up").detail, {{0.18, 0.66}, {0.5, 0.32}, {0.82, 0.66}});
    polyline(add("chevron.down").detail, {{0.18, 0.34}, {0.5, 0.68}, {0.82, 0.34}});
    // Kept in a variable of its own because the down arrow is this one after a half turn.
    QPainterPath up;
    segment(up, 0.5, 0.86, 0.5, 0.16);
    polyline(up, {{0.2, 0.46}, {0.5, 0.16}, {0.8, 0.46}});
    add("arrow.up").detail = up;
    add("arrow.down").detail = turned(up, 180);
    {
        Glyph& g = add("arrow.up.right");
        segment(g.detail, 0.2, 0.8, 0.78, 0.22);
        polyline(g.detail, {{0.34, 0.22}, {0.78, 0.22}, {0.78, 0.66}});
    }
    // The arrow it is turned from must already be drawn: add gives an empty glyph for a name it
    // has not met, and turning that gives an empty path without an error.
    add("arrow.down.left").detail = turned(add("arrow.up.right").detail, 180);
    {
        // Two arrows passing the other way: money moving between accounts.
        Glyph& g = add("arrow.left.arrow.right");
        segment(g.detail, 0.14, 0.34, 0.84, 0.34);
        polyline(g.detail, {{0.3, 0.18}, {0.14, 0.34}, {0.3, 0.5}});
        segment(g.detail, 0.16, 0.66, 0.86, 0.66);
        polyline(g.detail, {{0.7, 0.5}, {0.86, 0.66}, {0.7, 0.82}});
    }
    {
        Glyph& g = add("list.bullet.rectangle");
        roundedBox(g.body, 0.08, 0.16, 0.84, 0.68, 0.1);
        for (const double y : {0.36, 0.5, 0.64}) {
            circle(g.dots, 0.26, y, 0.035);
            segment(g.cut, 0.38, y, 0.74, y);
        }
    }
    add("arrow.clockwise").detail = clockwiseArrow();
    for (const bool forward : {true, false}) {
        // The arrow round the number of seconds skipped.
        Glyph& g = add(forward ? "goforward.10" : "gobackward.10");
        // The transform maps x to 1 - x, so the arrow turns the other way. The figures are drawn
        // afterwards and are not mirrored, so they stay readable.
        g.detail = forward ? clockwiseArrow() : QTransform(-1, 0, 0, 1, 1, 0).map(clockwiseArrow());
        // The figures take a finer pen than the arrow, or they close up inside it.
        QPainterPath ten;
        polyline(ten, {{0.32, 0.47}, {0.38, 0.42}, {0.38, 0.68}});
        ten.addEllipse(QRectF(0.49, 0.42, 0.16, 0.26));
        QPainterPathStroker figures(QPen(Qt::black, 0.06, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Stroking turns the figures into an area of fixed thickness 0.06. Kept among the dots,
        // that area is filled as it is and does not follow the caller's pen width.
        g.dots = figures.createStroke(ten);
    }
    {
        Glyph& g = add("arrow.triangle.pull");
        // Circles of radius 0.1 end at 0.3 and 0.7, which is where the line joining the two on the
        // left starts and stops.
        for (const auto& [x, y] : {std::pair{0.24, 0.2}, std::pair{0.24, 0.8}, std::pair{0.76, 0.8}})
            circle(g.body, x, y, 0.1);
        segment(g.detail, 0.24, 0.3, 0.24, 0.7);
        // One continuous stroke: up from the lower right circle, round the corner by a quadratic
        // curve, then left to the arrowhead's tip at (0.46, 0.2).
        g.detail.moveTo(0.76, 0.7);
        g.detail.lineTo(0.76, 0.36);
        g.detail.quadTo(0.76, 0.2, 0.6, 0.2);
        g.detail.lineTo(0.46, 0.2);
        polyline(g.detail, {{0.56, 0.1}, {0.46, 0.2}, {0.56, 0.3}});
    }
    {
        Glyph& g = add("arrow.up.forward.app");
        // The frame is left open at its upper right so that the arrow can pass out through the
        // gap.
        polyline(g.detail, {{0.46, 0.16}, {0.14, 0.16}, {0.14, 0.86}, {0.84, 0.86}, {0.84, 0.54}});
        segment(g.detail, 0.44, 0.56, 0.86, 0.14);
        polyline(g.detail, {{0.58, 0.14}, {0.86, 0.14}, {0.86, 0.42}});
    }
    {
        Glyph& g = add("repeat");
        polyline(g.detail, {{0.16, 0.5}, {0.16, 0.3}, {0.8, 0.3}});
        polyline(g.detail, {{0.66, 0.16}, {0.8, 0.3}, {0.66, 0.44}});
        // The lower half is the upper half turned by 180 degrees: (0.8, 0.3) becomes (0.2, 0.7). A
        // change to one half needs the same turn on the other.
        polyline(g.detail, {{0.84, 0.5}, {0.84, 0.7}, {0.2, 0.7}});
        polyline(g.detail, {{0.34, 0.56}, {0.2, 0.7}, {0.34, 0.84}});
    }
    {
        Glyph& g = add("arrow.up.left.and.arrow.down.right");
        segment(g.detail, 0.16, 0.16, 0.42, 0.42);
        polyline(g.detail, {{0.16, 0.42}, {0.16, 0.16}, {0.42, 0.16}});
        segment(g.detail, 0.58, 0.58, 0.84, 0.84);
        polyline(g.detail, {{0.84, 0.58}, {0.84, 0.84}, {0.58, 0.84}});
    }
    for (const bool up : {true, false}) {
        Glyph& g = add(up ? "square.and.arrow.up" : "square.and.arrow.down");
        polyline(g.detail, {{0.36, 0.38}, {0.18, 0.38}, {0.18, 0.9}, {0.82, 0.9}, {0.82, 0.38}, {0.64, 0.38}});
        segment(g.detail, 0.5, 0.08, 0.5, up ? 0.6 : 0.64);
        if (up)
            polyline(g.detail, {{0.32, 0.26}, {0.5, 0.08}, {0.68, 0.26}});
        else
            polyline(g.detail, {{0.32, 0.46}, {0.5, 0.64}, {0.68, 0.46}});
    }

    // Circles, squares and bubbles with a mark inside.
    for (const bool info : {true, false}) {
        Glyph& g = add(info ? "info.circle" : "exclamationmark.circle");
        circle(g.body, 0.5, 0.5, 0.4);
        segment(g.cut, 0.5, info ? 0.45 : 0.28, 0.5, info ? 0.72 : 0.56);
        point(g.cut, 0.5, info ? 0.31 : 0.7);
    }
    {
        Glyph& g = add("exclamationmark.triangle");
        polyline(g.body, {{0.5, 0.12}, {0.9, 0.84}, {0.1, 0.84}}, true);
        segment(g.cut, 0.5, 0.38, 0.5, 0.6);
        point(g.cut, 0.5, 0.71);
    }
    circle(add("circle").body, 0.5, 0.5, 0.4);
    {
        Glyph& g = add("circle.circle");
        circle(g.body, 0.5, 0.5, 0.4);
        circle(g.cut, 0.5, 0.5, 0.15);
    }
    {
        Glyph& g = add("circle.lefthalf.filled");
        circle(g.body, 0.5, 0.5, 0.4);
        // A half disc: down the left side from top to bottom, closed along the vertical diameter.
        // It is a dot so that the outlined symbol shows it solid.
        g.dots.moveTo(0.5, 0.1);
        g.dots.arcTo(QRectF(0.1, 0.1, 0.8, 0.8), 90, 180);
        g.dots.closeSubpath();
    }
    {
        // The dots are tiny circles in the cut, so a filled circle gets them as holes. A radius of
        // 0.025 closes up under any pen wider than 0.05; a pen of 0.09 gives discs of radius 0.07.
        Glyph& g = add("ellipsis.circle");
        circle(g.body, 0.5, 0.5, 0.42);
        for (const double x : {0.3, 0.5, 0.7})
            circle(g.cut, x, 0.5, 0.025);
    }
    {
        Glyph& g = add("clock");
        circle(g.body, 0.5, 0.5, 0.4);
        // Both hands are one line with its corner at the centre, so they meet in a clean join.
        polyline(g.cut, {{0.5, 0.26}, {0.5, 0.5}, {0.67, 0.6}});
    }
    appTile(add("app").body);
    {
        Glyph& g = add("plus.app");
        appTile(g.body);
        plusMark(g.cut, 0.5, 0.5, 0.18);
    }
    {
        // One app above, linked to another below it.
        Glyph& g = add("app.connected.to.app.below");
        roundedBox(g.body, 0.08, 0.08, 0.38, 0.38, 0.1);
        roundedBox(g.body, 0.54, 0.54, 0.38, 0.38, 0.1);
        // The link leaves the middle of the upper tile's bottom edge (0.08 + 0.19, 0.46) and
        // enters the middle of the lower tile's left edge (0.54, 0.54 + 0.19).
        polyline(g.detail, {{0.27, 0.46}, {0.27, 0.73}, {0.54, 0.73}});
    }
    {
        Glyph& g = add("person.crop.rectangle");
        roundedBox(g.body, 0.08, 0.16, 0.84, 0.68, 0.12);
        circle(g.cut, 0.5, 0.4, 0.1);
        // The shoulders start and end on the frame's bottom edge, 0.16 + 0.68 = 0.84.
        g.cut.moveTo(0.28, 0.84);
        g.cut.cubicTo(0.3, 0.58, 0.7, 0.58, 0.72, 0.84);
    }
    add("bubble.left").body = bubble(QRectF(0.08, 0.14, 0.84, 0.6), 0.18);
    {
        Glyph& g = add("text.bubble");
        g.body = bubble(QRectF(0.08, 0.14, 0.84, 0.6), 0.18);
        segment(g.cut, 0.28, 0.36, 0.72, 0.36);
        segment(g.cut, 0.28, 0.52, 0.6, 0.52);
    }
    {
        Glyph& g = add("plus.bubble");
        g.body = bubble(QRectF(0.08, 0.14, 0.84, 0.6), 0.18);
        plusMark(g.cut, 0.5, 0.44, 0.15);
    }
    {
        Glyph& g = add("bubble.left.and.exclamationmark.bubble.right");
        // As the behind part, this bubble is erased under the front one and in a margin around it,
        // so the two stay apart without their outlines crossing.
        g.behind = bubble(QRectF(0.04, 0.08, 0.56, 0.4), 0.14);
        g.body = bubble(QRectF(0.36, 0.36, 0.6, 0.42), 0.16, true);
        segment(g.cut, 0.66, 0.46, 0.66, 0.58);
        point(g.cut, 0.66, 0.68);
    }

    // Pages, pictures and things on paper.
    {
        Glyph& g = add("doc.text");
        page(g.body, 0.22, 0.1, 0.78, 0.9, 0.2);
        segment(g.cut, 0.34, 0.5, 0.66, 0.5);
        segment(g.cut, 0.34, 0.66, 0.66, 0.66);
    }
    {
        Glyph& g = add("doc.richtext");
        page(g.body, 0.22, 0.1, 0.78, 0.9, 0.2);
        picture(g.cut, QRectF(0.34, 0.4, 0.32, 0.22));
        segment(g.cut, 0.34, 0.74, 0.66, 0.74);
    }
    {
        Glyph& g = add("doc.viewfinder");
        // Four corner brackets with legs of 0.2, each a stroke of its own around the page in the
        // middle.
        polyline(g.detail, {{0.08, 0.28}, {0.08, 0.08}, {0.28, 0.08}});
        polyline(g.detail, {{0.72, 0.08}, {0.92, 0.08}, {0.92, 0.28}});
        polyline(g.detail, {{0.92, 0.72}, {0.92, 0.92}, {0.72, 0.92}});
        polyline(g.detail, {{0.28, 0.92}, {0.08, 0.92}, {0.08, 0.72}});
        page(g.body, 0.32, 0.24, 0.68, 0.76, 0.12);
    }
    {
        Glyph& g = add("doc.badge.ellipsis");
        // The page is behind so that its outline breaks off around the round badge instead of
        // running through it.
        page(g.behind, 0.12, 0.06, 0.66, 0.9, 0.18);
        circle(g.body, 0.7, 0.72, 0.22);
        for (const double x : {0.6, 0.7, 0.8})
            circle(g.dots, x, 0.72, 0.035);
    }
    {
        Glyph& g = add("doc.on.doc");
        // Whatever of the back sheet falls under the front one, or close to its edge, is dropped
        // when the drawing is inked.
        roundedBox(g.behind, 0.12, 0.06, 0.5, 0.62, 0.08);
        roundedBox(g.body, 0.38, 0.3, 0.5, 0.62, 0.08);
    }
    {
        Glyph& g = add("rectangle.on.rectangle");
        roundedBox(g.behind, 0.06, 0.14, 0.64, 0.48, 0.08);
        roundedBox(g.body, 0.28, 0.36, 0.66, 0.5, 0.08);
    }
    {
        Glyph& g = add("rectangle.slash");
        roundedBox(g.body, 0.08, 0.2, 0.84, 0.6, 0.1);
        // The stroke is longer than the panel is high, so it sticks out above and below; inking
        // clears a gap along both of its sides.
        segment(g.slash, 0.16, 0.1, 0.84, 0.9);
    }
    {
        // A tall panel beside two short ones.
        Glyph& g = add("rectangle.3.group");
        roundedBox(g.body, 0.08, 0.16, 0.38, 0.68, 0.08);
        roundedBox(g.body, 0.54, 0.16, 0.38, 0.3, 0.08);
        roundedBox(g.body, 0.54, 0.54, 0.38, 0.3, 0.08);
    }
    {
        // Layers seen from above: the top one whole, the two under it as edges.
        Glyph& g = add("square.stack.3d.up");
        polyline(g.body, {{0.5, 0.1}, {0.9, 0.32}, {0.5, 0.54}, {0.1, 0.32}}, true);
        // The lower edges repeat the top layer's lower corners 0.18 and 0.36 further down, so the
        // spacing stays even.
        polyline(g.detail, {{0.1, 0.5}, {0.5, 0.72}, {0.9, 0.5}});
        polyline(g.detail, {{0.1, 0.68}, {0.5, 0.9}, {0.9, 0.68}});
    }
    {
        Glyph& g = add("tablecells");
        roundedBox(g.body, 0.08, 0.16, 0.84, 0.68, 0.08);
        segment(g.cut, 0.08, 0.5, 0.92, 0.5);
        // The column lines at 0.36 and 0.64 divide the width from 0.08 to 0.92 into three equal
        // parts of 0.28.
        segment(g.cut, 0.36, 0.16, 0.36, 0.84);
        segment(g.cut, 0.64, 0.16, 0.64, 0.84);
    }
    {
        Glyph& g = add("photo");
        roundedBox(g.body, 0.08, 0.18, 0.84, 0.64, 0.1);
        picture(g.cut, QRectF(0.1, 0.26, 0.8, 0.5));
    }
    {
        Glyph& g = add("photo.on.rectangle");
        roundedBox(g.behind, 0.04, 0.1, 0.7, 0.54, 0.08);
        roundedBox(g.body, 0.24, 0.32, 0.72, 0.56, 0.08);
        picture(g.cut, QRectF(0.26, 0.4, 0.68, 0.42));
    }
    envelope(add("envelope"), QRectF(0.1, 0.22, 0.8, 0.56));
    {
        // The envelope sits behind a solid badge at its top right corner.
        Glyph& g = add("envelope.badge");
        // A scratch glyph lets the shared envelope drawing be reused while both its box and its
        // flap end up behind the badge.
        Glyph letter;
        envelope(letter, QRectF(0.06, 0.3, 0.76, 0.52));
        g.behind = letter.body;
        g.behind.addPath(letter.cut);
        // The badge is both body and dot. As body it makes the envelope give way around it; as dot
        // it is solid in the outlined variant too.
        circle(g.body, 0.8, 0.24, 0.12);
        circle(g.dots, 0.8, 0.24, 0.12);
    }
    {
        Glyph& g = add("calendar");
        roundedBox(g.body, 0.12, 0.18, 0.76, 0.7, 0.1);
        segment(g.cut, 0.12, 0.38, 0.88, 0.38);
        segment(g.detail, 0.32, 0.1, 0.32, 0.24);
        segment(g.detail, 0.68, 0.1, 0.68, 0.24);
    }
    polyline(add("folder").body, {{0.1, 0.24}, {0.4, 0.24}, {0.48, 0.34}, {0.9, 0.34}, {0.9, 0.8}, {0.1, 0.8}}, true);
    {
        Glyph& g = add("tray");
        polyline(g.body, {{0.1, 0.55}, {0.22, 0.2}, {0.78, 0.2}, {0.9, 0.55}, {0.9, 0.82}, {0.1, 0.82}}, true);
        // The front edge dips in the middle and touches the sides at 0.55, the height of the
        // body's widest corners.
        polyline(g.cut, {{0.1, 0.55}, {0.36, 0.55}, {0.42, 0.64}, {0.58, 0.64}, {0.64, 0.55}, {0.9, 0.55}});
    }
    {
        Glyph& g = add("paperclip");
        // Drawn upright and turned at the end, which keeps the numbers simple. The arcs start
        // exactly where the lines before them stop, for example at (0.44, 0.66), the left end of
        // the lower square's middle; otherwise arcTo would add a joining line.
        QPainterPath clip;
        clip.moveTo(0.44, 0.34);
        clip.lineTo(0.44, 0.66);
        clip.arcTo(QRectF(0.44, 0.56, 0.2, 0.2), 180, 180);
        clip.lineTo(0.64, 0.26);
        clip.arcTo(QRectF(0.32, 0.1, 0.32, 0.32), 0, 180);
        clip.lineTo(0.32, 0.76);
        g.detail = turned(clip, 40, 1.12);
    }
    // The chain lies flat; a turn of -45 degrees is anticlockwise, so it rises from lower left to
    // upper right.
    add("link").detail = turned(chain(), -45);
    {
        Glyph& g = add("personalhotspot.slash");
        g.detail = chain();
        segment(g.slash, 0.16, 0.12, 0.84, 0.88);
    }
    {
        Glyph& g = add("pencil");
        // The pencil runs at 45 degrees, from its tip at the lower left to its end at the upper
        // right.
        pencil(g.body, g.cut, {0.12, 0.88}, {0.84, 0.16}, 0.1);
    }
    {
        Glyph& g = add("square.and.pencil");
        // The sheet's outline stays open at the upper right, where the pencil comes in.
        polyline(g.detail, {{0.5, 0.16}, {0.12, 0.16}, {0.12, 0.88}, {0.84, 0.88}, {0.84, 0.5}});
        pencil(g.body, g.cut, {0.4, 0.6}, {0.9, 0.1}, 0.08);
    }

    // Sound and calls.
    mic(add("mic"));
    {
        Glyph& g = add("mic.slash");
        mic(g);
        segment(g.slash, 0.16, 0.12, 0.84, 0.88);
    }
    {
        Glyph& g = add("speaker.wave.3");
        // The arcs below are centred on the wide edge of this cone, at (0.38, 0.5), and span 40
        // degrees either side of straight right.
        polyline(g.body, {{0.06, 0.38}, {0.2, 0.38}, {0.38, 0.2}, {0.38, 0.8}, {0.2, 0.62}, {0.06, 0.62}}, true);
        for (const double radius : {0.16, 0.3, 0.44})
            arc(g.detail, 0.38, 0.5, radius, 40, -80);
    }
    {
        Glyph& g = add("headphones");
        // The upper half of a circle; it ends at y = 0.54, just inside the ear cups that start at
        // 0.52, so band and cups join.
        arc(g.detail, 0.5, 0.54, 0.38, 180, -180);
        roundedBox(g.body, 0.1, 0.52, 0.2, 0.34, 0.07);
        roundedBox(g.body, 0.7, 0.52, 0.2, 0.34, 0.07);
    }
    add("phone").body = handset();
    // Turned by 135 degrees, the two ends sit level with the grip arched above them. The scale of
    // 0.88 makes up for the extra width the turn needs.
    add("phone.down").body = turned(handset(), 135, 0.88);
    {
        Glyph& g = add("phone.badge.waveform");
        // Scaled first and then moved, so y becomes 0.25 + 0.75 * y. The handset takes the lower
        // left three quarters and leaves the upper right corner to the bars.
        g.body = QTransform::fromTranslate(0, 0.25).scale(0.75, 0.75).map(handset());
        for (const auto& [x, half] : {std::pair{0.66, 0.07}, std::pair{0.78, 0.15}, std::pair{0.9, 0.09}})
            segment(g.detail, x, 0.24 - half, x, 0.24 + half);
    }
    {
        Glyph& g = add("delete.left");
        polyline(g.body, {{0.06, 0.5}, {0.3, 0.2}, {0.92, 0.2}, {0.92, 0.8}, {0.3, 0.8}}, true);
        segment(g.cut, 0.48, 0.38, 0.72, 0.62);
        segment(g.cut, 0.72, 0.38, 0.48, 0.62);
    }

    // Devices.
    {
        Glyph& g = add("desktopcomputer");
        roundedBox(g.body, 0.08, 0.14, 0.84, 0.56, 0.06);
        // The stand begins at the screen's lower edge, 0.14 + 0.56 = 0.7.
        segment(g.detail, 0.5, 0.7, 0.5, 0.86);
        segment(g.detail, 0.3, 0.86, 0.7, 0.86);
    }
    {
        Glyph& g = add("iphone");
        roundedBox(g.body, 0.28, 0.06, 0.44, 0.88, 0.1);
        segment(g.cut, 0.44, 0.16, 0.56, 0.16);
    }
    {
        Glyph& g = add("camera");
        polyline(
            g.body,
            {{0.06, 0.3}, {0.3, 0.3}, {0.38, 0.18}, {0.62, 0.18}, {0.7, 0.3}, {0.94, 0.3}, {0.94, 0.84}, {0.06, 0.84}},
            true);
        circle(g.cut, 0.5, 0.56, 0.15);
    }
    {
        Glyph& g = add("lock");
        roundedBox(g.body, 0.2, 0.44, 0.6, 0.44, 0.08);
        // The shackle is a detail, so it stays a bare line when the body is filled. Its arc has
        // its centre at 0.12 + 0.18 = 0.3, the height where the left leg stops.
        g.detail.moveTo(0.32, 0.44);
        g.detail.lineTo(0.32, 0.3);
        g.detail.arcTo(QRectF(0.32, 0.12, 0.36, 0.36), 180, -180);
        g.detail.lineTo(0.68, 0.44);
    }
    {
        Glyph& g = add("keyboard");
        roundedBox(g.body, 0.06, 0.22, 0.88, 0.56, 0.08);
        // Two rows of five keys as round dots, with a bar below; as cuts, they become holes in a
        // filled keyboard.
        for (const double y : {0.36, 0.5})
            for (const double x : {0.2, 0.35, 0.5, 0.65, 0.8})
                point(g.cut, x, y);
        segment(g.cut, 0.3, 0.64, 0.7, 0.64);
    }
    {
        Glyph& g = add("video");
        roundedBox(g.body, 0.06, 0.26, 0.6, 0.48, 0.1);
        polyline(g.body, {{0.72, 0.44}, {0.94, 0.3}, {0.94, 0.7}, {0.72, 0.56}}, true);
    }
    flashlight(add("flashlight.off"));
    {
        // Lit: rays leave the head.
        Glyph& g = add("flashlight.on");
        // Starts from the same torch as the unlit symbol and only adds to it, so a change of shape
        // reaches both.
        flashlight(g);
        segment(g.detail, 0.5, 0.06, 0.5, 0.18);
        segment(g.detail, 0.2, 0.1, 0.28, 0.2);
        segment(g.detail, 0.8, 0.1, 0.72, 0.2);
    }

    // Places, things and people.
    {
        Glyph& g = add("house");
        polyline(g.body, {{0.5, 0.16}, {0.8, 0.42}, {0.8, 0.88}, {0.2, 0.88}, {0.2, 0.42}}, true);
        // The roof is a line of its own that overhangs the walls on both sides.
        polyline(g.detail, {{0.1, 0.5}, {0.5, 0.14}, {0.9, 0.5}});
        polyline(g.cut, {{0.42, 0.88}, {0.42, 0.64}, {0.58, 0.64}, {0.58, 0.88}});
    }
    {
        Glyph& g = add("globe");
        circle(g.body, 0.5, 0.5, 0.4);
        // A narrow ellipse as high as the globe stands for two meridians at once, and the line
        // below is the equator.
        g.cut.addEllipse(QRectF(0.32, 0.1, 0.36, 0.8));
        segment(g.cut, 0.1, 0.5, 0.9, 0.5);
    }
    {
        Glyph& g = add("magnifyingglass");
        circle(g.body, 0.38, 0.38, 0.26);
        // The handle starts on the rim: at 45 degrees the circle reaches 0.38 + 0.26 * 0.707,
        // about 0.56.
        segment(g.detail, 0.56, 0.56, 0.86, 0.86);
    }
    {
        Glyph& g = add("trash");
        segment(g.detail, 0.14, 0.24, 0.86, 0.24);
        polyline(g.detail, {{0.38, 0.24}, {0.4, 0.12}, {0.6, 0.12}, {0.62, 0.24}});
        polyline(g.body, {{0.22, 0.24}, {0.28, 0.88}, {0.72, 0.88}, {0.78, 0.24}}, true);
    }
    {
        Glyph& g = add("star");
        // Ten corners 36 degrees apart, alternating between the outer and inner radius and
        // starting at the top. The centre is at 0.53 because the star reaches 0.42 up but only
        // about 0.34 down, which places it between 0.11 and 0.87.
        for (int i = 0; i < 10; ++i) {
            const double angle = -M_PI / 2 + i * M_PI / 5;
            const double radius = (i % 2 == 0 ? 0.42 : 0.18);
            const QPointF point(0.5 + radius * std::cos(angle), 0.53 + radius * std::sin(angle));
            i == 0 ? g.body.moveTo(point) : g.body.lineTo(point);
        }
        g.body.closeSubpath();
    }
    {
        Glyph& g = add("gearshape");
        const auto polar = [](double degrees, double radius) {
            return QPointF(0.5 + radius * std::cos(degrees * M_PI / 180),
                           0.5 + radius * std::sin(degrees * M_PI / 180));
        };
        // A tooth takes 45 degrees and four corners: up from the inner radius at -17, across the
        // top from -9 to 9, and down again at 17. The next starts at 45 - 17 = 28, so a valley of
        // 11 degrees lies between two teeth.
        for (int tooth = 0; tooth < 8; ++tooth) {
            const double a = tooth * 45;
            tooth == 0 ? g.body.moveTo(polar(a - 17, 0.32)) : g.body.lineTo(polar(a - 17, 0.32));
            g.body.lineTo(polar(a - 9, 0.43));
            g.body.lineTo(polar(a + 9, 0.43));
            g.body.lineTo(polar(a + 17, 0.32));
        }
        g.body.closeSubpath();
        circle(g.cut, 0.5, 0.5, 0.12);
    }
    {
        // A map pin: a round head narrowing to a point, with a hole.
        Glyph& g = add("mappin");
        // Starts at the point and goes clockwise up the left side; the right side mirrors it about
        // x = 0.5.
        g.body.moveTo(0.5, 0.94);
        g.body.cubicTo(0.36, 0.7, 0.2, 0.56, 0.2, 0.38);
        g.body.cubicTo(0.2, 0.2, 0.34, 0.06, 0.5, 0.06);
        g.body.cubicTo(0.66, 0.06, 0.8, 0.2, 0.8, 0.38);
        g.body.cubicTo(0.8, 0.56, 0.64, 0.7, 0.5, 0.94);
        g.body.closeSubpath();
        circle(g.cut, 0.5, 0.37, 0.1);
    }
    add("heart").body = heartShape();
    {
        Glyph& g = add("wallet.bifold");
        roundedBox(g.body, 0.08, 0.2, 0.84, 0.62, 0.1);
        // The clasp's flap begins and ends on the wallet's right edge at 0.92, so it looks
        // attached there.
        polyline(g.cut, {{0.92, 0.38}, {0.66, 0.38}, {0.58, 0.44}, {0.58, 0.58}, {0.66, 0.64}, {0.92, 0.64}});
        point(g.cut, 0.72, 0.51);
    }
    {
        Glyph& g = add("powerplug");
        g.body.moveTo(0.22, 0.3);
        g.body.lineTo(0.78, 0.3);
        g.body.lineTo(0.78, 0.46);
        g.body.cubicTo(0.78, 0.62, 0.64, 0.7, 0.5, 0.7);
        g.body.cubicTo(0.36, 0.7, 0.22, 0.62, 0.22, 0.46);
        g.body.closeSubpath();
        // The prongs end on the plug's upper edge at 0.3, and the cord leaves its lowest point at
        // 0.7.
        segment(g.detail, 0.38, 0.1, 0.38, 0.3);
        segment(g.detail, 0.62, 0.1, 0.62, 0.3);
        segment(g.detail, 0.5, 0.7, 0.5, 0.92);
    }
    {
        Glyph& g = add("icloud.slash");
        // Three circles and a box whose lower edges all lie at 0.74, for example 0.58 + 0.16 and
        // 0.56 + 0.18, so the cloud has a flat base.
        QPainterPath cloud;
        circle(cloud, 0.28, 0.58, 0.16);
        circle(cloud, 0.5, 0.44, 0.22);
        circle(cloud, 0.74, 0.57, 0.17);
        cloud.addRect(QRectF(0.28, 0.56, 0.46, 0.18));
        // The winding rule fills the overlaps, and simplified merges the shapes into one contour.
        // Without it the outlined cloud would show the arcs hidden inside.
        g.body = region(cloud).simplified();
        segment(g.slash, 0.16, 0.12, 0.84, 0.88);
    }
    {
        Glyph& g = add("gift");
        g.body.addRect(QRectF(0.1, 0.3, 0.8, 0.18));
        g.body.addRect(QRectF(0.16, 0.48, 0.68, 0.42));
        segment(g.cut, 0.5, 0.3, 0.5, 0.9);
        // Both loops of the bow start and end at the knot on top of the lid, (0.5, 0.3).
        g.detail.moveTo(0.5, 0.3);
        g.detail.cubicTo(0.38, 0.04, 0.14, 0.2, 0.5, 0.3);
        g.detail.cubicTo(0.86, 0.2, 0.62, 0.04, 0.5, 0.3);
    }
    {
        QPainterPath plane;
        polyline(plane,
                 {{0.5, 0.06},
                  {0.56, 0.14},
                  {0.56, 0.4},
                  {0.92, 0.6},
                  {0.92, 0.68},
                  {0.56, 0.58},
                  {0.56, 0.8},
                  {0.68, 0.88},
                  {0.68, 0.94},
                  {0.5, 0.9},
                  {0.32, 0.94},
                  {0.32, 0.88},
                  {0.44, 0.8},
                  {0.44, 0.58},
                  {0.08, 0.68},
                  {0.08, 0.6},
                  {0.44, 0.4},
                  {0.44, 0.14}},
                 true);
        // Solid in both forms: an outline of so narrow a shape blurs into spots at small sizes.
        Glyph& g = add("airplane");
        // The plane is drawn nose up, and a quarter turn clockwise moves the nose from (0.5, 0.06)
        // to (0.94, 0.5). Using the same path as detail and dot adds the pen's width around the
        // filled shape; the body stays empty.
        g.detail = g.dots = turned(plane, 90);
    }
    {
        Glyph& g = add("person");
        circle(g.body, 0.5, 0.27, 0.19);
        // The shoulders are a second closed shape in the body, so the filled variant fills them
        // along with the head.
        g.body.moveTo(0.1, 0.94);
        g.body.cubicTo(0.12, 0.5, 0.88, 0.5, 0.9, 0.94);
        g.body.closeSubpath();
    }
    {
        Glyph& g = add("person.crop.circle");
        circle(g.body, 0.5, 0.5, 0.42);
        circle(g.detail, 0.5, 0.4, 0.13);
        g.detail.moveTo(0.24, 0.8);
        g.detail.cubicTo(0.3, 0.58, 0.7, 0.58, 0.76, 0.8);
    }
    {
        Glyph& g = add("bell");
        g.body.moveTo(0.18, 0.74);
        g.body.lineTo(0.26, 0.6);
        g.body.lineTo(0.26, 0.42);
        g.body.cubicTo(0.26, 0.12, 0.74, 0.12, 0.74, 0.42);
        g.body.lineTo(0.74, 0.6);
        g.body.lineTo(0.82, 0.74);
        g.body.closeSubpath();
        // The lower half of a small circle hangs beneath the rim as the clapper.
        arc(g.detail, 0.5, 0.8, 0.09, 180, 180);
    }
    {
        Glyph& g = add("sparkle");
        g.body.moveTo(0.5, 0.08);
        // The control points sit close to the centre, which pulls the sides inwards between the
        // four tips.
        g.body.quadTo(0.56, 0.44, 0.92, 0.5);
        g.body.quadTo(0.56, 0.56, 0.5, 0.92);
        g.body.quadTo(0.44, 0.56, 0.08, 0.5);
        g.body.quadTo(0.44, 0.44, 0.5, 0.08);
        g.body.closeSubpath();
    }
    {
        Glyph& g = add("questionmark.circle");
        circle(g.body, 0.5, 0.5, 0.4);
        g.cut.moveTo(0.38, 0.38);
        // Two curves make the hook and the stem in one stroke, ending at 0.6 so that the dot at
        // 0.72 stays separate.
        g.cut.cubicTo(0.38, 0.22, 0.62, 0.22, 0.62, 0.38);
        g.cut.cubicTo(0.62, 0.48, 0.5, 0.5, 0.5, 0.6);
        point(g.cut, 0.5, 0.72);
    }
    {
        Glyph& g = add("play.circle");
        circle(g.body, 0.5, 0.5, 0.42);
        playMark(g.cut, 0.51, 0.5, 0.34);
    }
    {
        Glyph& g = add("stop.circle");
        circle(g.body, 0.5, 0.5, 0.42);
        roundedBox(g.cut, 0.37, 0.37, 0.26, 0.26, 0.03);
    }
    {
        // An eye: two arcs meeting at the corners, and the pupil.
        const auto eye = [](Glyph& g) {
            // A quadratic curve reaches only halfway to its control point: with the control at
            // 0.08 the lid peaks at 0.29. The eye is therefore open from 0.29 to 0.71, and the
            // pupil, from 0.37 to 0.63, fits inside.
            g.body.moveTo(0.08, 0.5);
            g.body.quadTo(0.5, 0.08, 0.92, 0.5);
            g.body.quadTo(0.5, 0.92, 0.08, 0.5);
            g.body.closeSubpath();
            circle(g.cut, 0.5, 0.5, 0.13);
        };
        // This entry is finished before the next add, so no reference to it is needed after the
        // insertion.
        eye(add("eye"));
        Glyph& slashed = add("eye.slash");
        eye(slashed);
        segment(slashed.slash, 0.16, 0.12, 0.84, 0.88);
    }
    {
        Glyph& g = add("lock.shield");
        // Left open on purpose: the curves below carry on from its last point, (0.86, 0.46), and
        // the outline is closed after the left side is done.
        polyline(g.body, {{0.5, 0.08}, {0.86, 0.2}, {0.86, 0.46}}, false);
        g.body.cubicTo(0.86, 0.7, 0.68, 0.86, 0.5, 0.94);
        g.body.cubicTo(0.32, 0.86, 0.14, 0.7, 0.14, 0.46);
        g.body.lineTo(0.14, 0.2);
        g.body.closeSubpath();
        // Body and shackle of the small lock are both cuts, so the whole lock shows as a gap in a
        // filled shield.
        roundedBox(g.cut, 0.37, 0.47, 0.26, 0.2, 0.03);
        g.cut.moveTo(0.42, 0.47);
        g.cut.lineTo(0.42, 0.4);
        g.cut.arcTo(QRectF(0.42, 0.32, 0.16, 0.16), 180, -180);
        g.cut.lineTo(0.58, 0.47);
    }
    {
        Glyph& g = add("xmark.circle");
        circle(g.body, 0.5, 0.5, 0.42);
        segment(g.cut, 0.36, 0.36, 0.64, 0.64);
        segment(g.cut, 0.64, 0.36, 0.36, 0.64);
    }
    {
        Glyph& g = add("checkmark.circle");
        circle(g.body, 0.5, 0.5, 0.42);
        polyline(g.cut, {{0.3, 0.52}, {0.45, 0.66}, {0.7, 0.36}});
    }
    {
        Glyph& g = add("plus.circle");
        circle(g.body, 0.5, 0.5, 0.42);
        plusMark(g.cut, 0.5, 0.5, 0.2);
    }
    {
        Glyph& g = add("qrcode");
        // Three finder squares. The inner block is 0.1 wide and starts 0.09 in, which centres it:
        // 0.09 + 0.1 + 0.09 = 0.28.
        for (const auto& [x, y] : {std::pair{0.1, 0.1}, std::pair{0.62, 0.1}, std::pair{0.1, 0.62}}) {
            roundedBox(g.detail, x, y, 0.28, 0.28, 0.03);
            roundedBox(g.dots, x + 0.09, y + 0.09, 0.1, 0.1, 0.01);
        }
        // Four small blocks in the remaining corner, less the upper right one. Comparing doubles
        // exactly works here because the values come from the same literals and are not computed.
        for (const auto& [x, y] :
             {std::pair{0.62, 0.62}, std::pair{0.8, 0.8}, std::pair{0.8, 0.62}, std::pair{0.62, 0.8}})
            if (!(x == 0.8 && y == 0.62))
                roundedBox(g.dots, x, y, 0.1, 0.1, 0.01);
    }
    {
        Glyph& g = add("safari");
        circle(g.body, 0.5, 0.5, 0.42);
        // The needle is a closed, slim rhombus that is symmetrical about the centre.
        polyline(g.cut, {{0.68, 0.32}, {0.56, 0.56}, {0.32, 0.68}, {0.44, 0.44}}, true);
    }
    {
        Glyph& g = add("wifi.exclamationmark");
        // Arcs from 50 to 130 degrees, centred on straight up and sharing the dot's centre, so the
        // waves spread evenly from it.
        arc(g.detail, 0.42, 0.62, 0.36, 50, 80);
        arc(g.detail, 0.42, 0.62, 0.22, 50, 80);
        circle(g.dots, 0.42, 0.62, 0.05);
        segment(g.detail, 0.84, 0.3, 0.84, 0.62);
        point(g.detail, 0.84, 0.8);
    }
    {
        // An open book: two pages from a shared spine.
        Glyph& g = add("book");
        polyline(g.body,
                 {{0.5, 0.24},
                  {0.34, 0.16},
                  {0.08, 0.16},
                  {0.08, 0.78},
                  {0.34, 0.78},
                  {0.5, 0.86},
                  {0.66, 0.78},
                  {0.92, 0.78},
                  {0.92, 0.16},
                  {0.66, 0.16}},
                 true);
        // The spine joins the dips in the middle of the upper and lower edges, at 0.24 and 0.86.
        segment(g.cut, 0.5, 0.24, 0.5, 0.86);
    }
    closedBook(add("book.closed"));
    {
        Glyph& g = add("text.book.closed");
        // Adds the lines of text to the same book as "book.closed", to the right of the spine at
        // 0.32.
        closedBook(g);
        segment(g.cut, 0.44, 0.3, 0.7, 0.3);
        segment(g.cut, 0.44, 0.44, 0.7, 0.44);
    }
    {
        // A large and a small letter A.
        Glyph& g = add("textformat");
        polyline(g.detail, {{0.06, 0.82}, {0.3, 0.2}, {0.54, 0.82}});
        segment(g.detail, 0.15, 0.6, 0.45, 0.6);
        polyline(g.detail, {{0.58, 0.82}, {0.74, 0.42}, {0.9, 0.82}});
        segment(g.detail, 0.64, 0.68, 0.84, 0.68);
    }
    {
        Glyph& g = add("laptopcomputer.and.iphone");
        roundedBox(g.body, 0.06, 0.2, 0.6, 0.42, 0.04);
        segment(g.detail, 0.0, 0.72, 0.72, 0.72);
        roundedBox(g.body, 0.74, 0.36, 0.22, 0.42, 0.05);
    }
    {
        Glyph& g = add("text.quote");
        segment(g.detail, 0.1, 0.3, 0.9, 0.3);
        segment(g.detail, 0.3, 0.5, 0.9, 0.5);
        segment(g.detail, 0.3, 0.7, 0.9, 0.7);
        segment(g.detail, 0.12, 0.46, 0.12, 0.74);
    }
    {
        Glyph& g = add("arrow.right");
        segment(g.detail, 0.16, 0.5, 0.84, 0.5);
        polyline(g.detail, {{0.58, 0.24}, {0.84, 0.5}, {0.58, 0.76}});
    }
    {
        // A box with an arrow leaving through its open top.
        Glyph& g = add("square.and.arrow.up");
        polyline(g.detail, {{0.34, 0.4}, {0.2, 0.4}, {0.2, 0.9}, {0.8, 0.9}, {0.8, 0.4}, {0.66, 0.4}});
        segment(g.detail, 0.5, 0.08, 0.5, 0.62);
        polyline(g.detail, {{0.32, 0.26}, {0.5, 0.08}, {0.68, 0.26}});
    }
    {
        Glyph& g = add("exclamationmark.circle");
        circle(g.body, 0.5, 0.5, 0.4);
        segment(g.cut, 0.5, 0.28, 0.5, 0.56);
        point(g.dots, 0.5, 0.7);
        circle(g.dots, 0.5, 0.7, 0.035);
    }
    {
        Glyph& g = add("info.circle");
        circle(g.body, 0.5, 0.5, 0.4);
        segment(g.cut, 0.5, 0.46, 0.5, 0.72);
        circle(g.dots, 0.5, 0.32, 0.035);
    }
    {
        Glyph& g = add("pause.circle");
        circle(g.body, 0.5, 0.5, 0.4);
        // The bars are cuts here, unlike in "pause", so that the filled circle shows them as gaps.
        segment(g.cut, 0.42, 0.36, 0.42, 0.64);
        segment(g.cut, 0.58, 0.36, 0.58, 0.64);
    }
    {
        // The clock with a round badge holding a check mark at its lower right.
        Glyph& g = add("clock.badge.checkmark");
        // The face and its hands all move into the behind part, so the clock gives way to the
        // badge at its lower right.
        Glyph face;
        circle(face.body, 0.44, 0.44, 0.36);
        g.behind = face.body;
        polyline(g.behind, {{0.44, 0.24}, {0.44, 0.44}, {0.58, 0.52}});
        circle(g.body, 0.74, 0.74, 0.2);
        polyline(g.cut, {{0.65, 0.74}, {0.71, 0.8}, {0.83, 0.67}});
    }
    {
        // A clock face inside an arrow that turns back on itself.
        Glyph& g = add("clock.arrow.circlepath");
        // Clockwise from 200 degrees round to 240, which leaves 40 degrees open at the lower left.
        // The arrowhead sits by the arc's first end, near (0.14, 0.6), so the arrow reads as
        // turning back.
        arc(g.detail, 0.5, 0.5, 0.38, 200, -320);
        polyline(g.detail, {{0.05, 0.42}, {0.14, 0.58}, {0.27, 0.45}});
        polyline(g.detail, {{0.5, 0.3}, {0.5, 0.5}, {0.64, 0.6}});
    }
    {
        Glyph& g = add("sun.max");
        circle(g.body, 0.5, 0.5, 0.17);
        for (int i = 0; i < 8; ++i) {
            const double a = i * M_PI / 4;
            // Eight rays 45 degrees apart, from 0.28 to 0.42 out from the centre; they start clear
            // of the disc, whose radius is 0.17.
            segment(g.detail, 0.5 + 0.28 * std::cos(a), 0.5 + 0.28 * std::sin(a), 0.5 + 0.42 * std::cos(a),
                    0.5 + 0.42 * std::sin(a));
        }
    }
    {
        // Lines of text under a magnifying glass.
        Glyph& g = add("text.magnifyingglass");
        segment(g.detail, 0.08, 0.2, 0.62, 0.2);
        // The second and third lines are shorter so that they stop before the lens, whose left
        // edge is at 0.64 - 0.16 = 0.48.
        segment(g.detail, 0.08, 0.38, 0.4, 0.38);
        segment(g.detail, 0.08, 0.56, 0.34, 0.56);
        circle(g.body, 0.64, 0.62, 0.16);
        segment(g.detail, 0.76, 0.74, 0.92, 0.9);
    }
    {
        // A shield with a check mark.
        Glyph& g = add("checkmark.shield");
        g.body.moveTo(0.5, 0.08);
        g.body.lineTo(0.84, 0.2);
        // The two lower curves mirror each other about x = 0.5 and meet in the shield's point.
        g.body.cubicTo(0.84, 0.56, 0.72, 0.78, 0.5, 0.92);
        g.body.cubicTo(0.28, 0.78, 0.16, 0.56, 0.16, 0.2);
        g.body.closeSubpath();
        polyline(g.cut, {{0.36, 0.5}, {0.46, 0.6}, {0.64, 0.38}});
    }

    // Money, keys and papers.
    {
        Glyph& g = add("creditcard");
        roundedBox(g.body, 0.06, 0.2, 0.88, 0.6, 0.1);
        segment(g.cut, 0.06, 0.38, 0.94, 0.38);
        segment(g.cut, 0.2, 0.64, 0.4, 0.64);
    }
    {
        // A key lying flat: the ring at the left, the bit at the right.
        Glyph& g = add("key");
        circle(g.body, 0.27, 0.5, 0.17);
        point(g.cut, 0.22, 0.5);
        // The shaft starts at the ring's right edge, 0.27 + 0.17 = 0.44, and the two teeth of the
        // bit hang from it.
        segment(g.detail, 0.44, 0.5, 0.92, 0.5);
        segment(g.detail, 0.8, 0.5, 0.8, 0.66);
        segment(g.detail, 0.66, 0.5, 0.66, 0.62);
    }
    {
        // The three waves of a wireless network over its dot.
        Glyph& g = add("wifi");
        // The arcs run from 45 to 135 degrees around the dot; the largest peaks at 0.76 - 0.5 =
        // 0.26.
        for (const double radius : {0.5, 0.34, 0.18})
            arc(g.detail, 0.5, 0.76, radius, 45, 90);
        circle(g.dots, 0.5, 0.76, 0.06);
    }
    {
        // Bars of two widths.
        Glyph& g = add("barcode");
        // The narrow bars are strokes and grow with the pen, while the wide ones are areas of
        // fixed width 0.09. Round caps add half a pen at both ends, so a pen of 0.08 brings the
        // strokes to the same 0.2 to 0.8.
        for (const double x : {0.14, 0.4, 0.62, 0.86})
            segment(g.detail, x, 0.24, x, 0.76);
        for (const double x : {0.22, 0.47, 0.7})
            g.dots.addRect(QRectF(x, 0.2, 0.09, 0.6));
    }
    {
        // An identity card: a person at the left, two lines of text at the right.
        Glyph& g = add("person.text.rectangle");
        roundedBox(g.body, 0.06, 0.2, 0.88, 0.6, 0.1);
        circle(g.detail, 0.3, 0.42, 0.08);
        // The upper half of a circle stands for the shoulders.
        arc(g.detail, 0.3, 0.7, 0.13, 0, 180);
        segment(g.detail, 0.52, 0.42, 0.8, 0.42);
        segment(g.detail, 0.52, 0.58, 0.72, 0.58);
    }
    {
        Glyph& g = add("bag");
        polyline(g.body, {{0.18, 0.34}, {0.82, 0.34}, {0.88, 0.9}, {0.12, 0.9}}, true);
        g.detail.moveTo(0.36, 0.44);
        g.detail.lineTo(0.36, 0.26);
        g.detail.arcTo(QRectF(0.36, 0.1, 0.28, 0.28), 180, -180);
        g.detail.lineTo(0.64, 0.44);
    }
    {
        // A bank: a pediment on columns over a step.
        Glyph& g = add("building.columns");
        polyline(g.body, {{0.5, 0.08}, {0.92, 0.3}, {0.08, 0.3}}, true);
        for (const double x : {0.2, 0.4, 0.6, 0.8})
            segment(g.detail, x, 0.42, x, 0.74);
        segment(g.detail, 0.08, 0.86, 0.92, 0.86);
    }
    {
        Glyph& g = add("lock.doc");
        page(g.body, 0.18, 0.06, 0.82, 0.94, 0.2);
        // The cut is passed as both body and shackle, so the whole padlock is drawn as a mark on
        // the page and is cut out of a filled one.
        padlock(g.cut, g.cut, 0.38, 0.54, 0.24);
    }
    {
        Glyph& g = add("doc.text.magnifyingglass");
        // Page and lines of text are all behind, so they stop short of the lens wherever it covers
        // them.
        page(g.behind, 0.12, 0.06, 0.72, 0.9, 0.18);
        segment(g.behind, 0.24, 0.36, 0.5, 0.36);
        segment(g.behind, 0.24, 0.5, 0.4, 0.5);
        circle(g.body, 0.64, 0.64, 0.17);
        segment(g.detail, 0.77, 0.77, 0.92, 0.92);
    }
    {
        Glyph& g = add("heart.text.square");
        roundedBox(g.body, 0.1, 0.1, 0.8, 0.8, 0.18);
        // The heart is shrunk to 0.28 and then moved; 0.36 + 0.14 = 0.5 keeps it in the middle,
        // with its tip at about 0.44, above the two lines.
        g.cut = QTransform::fromTranslate(0.36, 0.2).scale(0.28, 0.28).map(heartShape());
        segment(g.cut, 0.3, 0.6, 0.7, 0.6);
        segment(g.cut, 0.3, 0.74, 0.58, 0.74);
    }
    {
        Glyph& g = add("chart.xyaxis.line");
        polyline(g.detail, {{0.1, 0.1}, {0.1, 0.9}, {0.9, 0.9}});
        polyline(g.detail, {{0.24, 0.7}, {0.42, 0.46}, {0.6, 0.58}, {0.86, 0.24}});
    }

    // Rest and motion.
    {
        // A double bed from the side: the headboard, two pillows on the mattress, the foot.
        Glyph& g = add("bed.double");
        segment(g.detail, 0.08, 0.22, 0.08, 0.86);
        segment(g.detail, 0.92, 0.52, 0.92, 0.86);
        // Mattress and pillows are the body and fill together; the posts at the head and foot
        // remain strokes.
        roundedBox(g.body, 0.08, 0.52, 0.84, 0.18, 0.04);
        roundedBox(g.body, 0.18, 0.36, 0.28, 0.14, 0.06);
        roundedBox(g.body, 0.54, 0.36, 0.28, 0.14, 0.06);
    }
    {
        Glyph& g = add("figure.run");
        circle(g.dots, 0.62, 0.14, 0.09);
        // The trunk ends at the hip, (0.44, 0.58), where both legs begin; move the three together.
        segment(g.detail, 0.56, 0.32, 0.44, 0.58);
        polyline(g.detail, {{0.28, 0.42}, {0.5, 0.32}, {0.64, 0.46}, {0.8, 0.42}});
        polyline(g.detail, {{0.44, 0.58}, {0.64, 0.7}, {0.6, 0.92}});
        polyline(g.detail, {{0.44, 0.58}, {0.34, 0.76}, {0.14, 0.8}});
    }
    {
        // The person in a circle, with a round badge holding a plus at its lower right.
        Glyph& g = add("person.crop.circle.badge.plus");
        // The person and the circle around it are behind, so the badge clears a margin out of
        // both.
        circle(g.behind, 0.44, 0.44, 0.38);
        circle(g.behind, 0.44, 0.35, 0.12);
        g.behind.moveTo(0.2, 0.72);
        g.behind.cubicTo(0.26, 0.52, 0.62, 0.52, 0.68, 0.72);
        circle(g.body, 0.76, 0.76, 0.18);
        plusMark(g.cut, 0.76, 0.76, 0.08);
    }
    return all;
}

// Names the kit draws exactly as another.
QString drawnAs(const QString& base)
{
    // Applied after the ".fill" ending is removed, so "message.fill" becomes the filled
    // "bubble.left". Names without an alias come back unchanged.
    static const QHash<QString, QString> aliases{
        {QStringLiteral("message"), QStringLiteral("bubble.left")},
        {QStringLiteral("doc"), QStringLiteral("doc.text")},
        {QStringLiteral("key.horizontal"), QStringLiteral("key")},
    };
    return aliases.value(base, base);
}

const Glyph* drawing(const QString& base)
{
    // Built on the first call and constant from then on, so the pointer returned stays valid. Null
    // means the kit has no such drawing, and the caller falls back.
    static const QHash<QString, Glyph> all = drawings();
    const auto found = all.constFind(base);
    return found == all.constEnd() ? nullptr : &*found;
}

// Ink is worked out on a square this many units wide: curves are flattened to within half a unit.
constexpr double kInkUnits = 512;

// Everything a glyph inks, as one area on the ink square, for a pen `width` wide (as a share of the side).
QPainterPath ink(const Glyph& g, double width, bool filled)
{
    // Paths are enlarged before they are stroked. In the unit square the curves would be flattened
    // far too coarsely for the stroke.
    const QTransform scale = QTransform::fromScale(kInkUnits, kInkUnits);
    const auto pen = [](double w) {
        return QPen(Qt::black, w * kInkUnits, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    };
    // The gap pen is 2.8 times as wide, so it reaches 1.4 widths from a line's middle where the
    // line itself reaches 0.5. That leaves 0.9 of a width clear on either side: a pen of 0.09 is
    // about 46 units and the clear strip about 41.
    QPainterPathStroker lineStroker(pen(width)), gapStroker(pen(width * 2.8));
    const auto line = [&](const QPainterPath& p) { return lineStroker.createStroke(scale.map(p)); };
    const auto gap = [&](const QPainterPath& p) { return gapStroker.createStroke(scale.map(p)); };
    const auto area = [&](const QPainterPath& p) { return region(scale.map(p)); };

    QPainterPath body = line(g.body);
    // Filled, the outline stays so that both variants have the same outer size, and the marks are
    // taken away. A cut removes the stroke along its path and not the area inside it. Outlined,
    // the same marks are added as lines.
    if (filled)
        body = body.united(area(g.body)).subtracted(line(g.cut));
    else
        body = body.united(line(g.cut));
    // Added after the cuts, so a cut cannot take anything out of details or dots.
    QPainterPath all = body.united(line(g.detail)).united(area(g.dots));
    // The body's whole area is taken away even in the outlined variant, so nothing behind shows
    // through its empty middle.
    if (!g.behind.isEmpty())
        all = all.united(line(g.behind).subtracted(area(g.body).united(gap(g.body))));
    // Must come last: the gap has to go through everything drawn so far, and the slash is then put
    // back inside it.
    if (!g.slash.isEmpty())
        all = all.subtracted(gap(g.slash)).united(line(g.slash));
    return all;
}

// The ink is built once per name, variant and pen width; the cache stays small since sizes are few.
const QPainterPath& cachedInk(const QString& base, const Glyph& g, double width, bool filled)
{
    // One cache per thread, so no lock is needed.
    thread_local QHash<QString, QPainterPath> cache;
    // Widths are told apart to a thousandth of the side: "heart" filled with a pen of 0.09 has the
    // key "heart+90". The sign keeps the two variants from sharing an entry.
    const QString key = base + (filled ? u'+' : u'-') + QString::number(qRound(width * 1000));
    auto found = cache.find(key);
    if (found == cache.end()) {
        // A bound for callers that use ever-changing sizes: the cache is emptied as a whole and
        // fills up again.
        if (cache.size() > 512)
            cache.clear();
        found = cache.insert(key, ink(g, width, filled));
    }
    // The reference points into the cache and holds until a later call inserts or clears, so use
    // it at once or copy the path.
    return *found;
}

} // namespace

void SystemSymbol::paint(QPainter& painter, const QRectF& box, const QString& name, const QColor& colour, double points,
                         bool bold)
{
    const double s = side(points);
    // A square around the box's centre with its side taken from the point size alone; the box
    // neither scales nor clips it.
    const QRectF r(box.center().x() - s / 2, box.center().y() - s / 2, s, s);
    // Small symbols keep a pen of at least 1.2 so that their lines do not fade. The limit applies
    // below about 13.3 points, or below 10 when bold: at 10 points regular, 0.9 is raised to 1.2.
    const double width = std::max(1.2, points * (bold ? 0.12 : 0.09));
    const bool filled = name.endsWith(QStringLiteral(".fill"));
    // Five characters is the length of ".fill".
    const QString base = drawnAs(filled ? name.chopped(5) : name);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    if (const Glyph* g = drawing(base)) {
        painter.translate(r.topLeft());
        // Maps the 512-unit ink square onto the symbol's square, so the same cached path serves
        // symbols of different sizes.
        painter.scale(s / kInkUnits, s / kInkUnits);
        // The pen is handed over as a share of the side, because ink works in the unit square.
        painter.fillPath(cachedInk(base, *g, width / s, filled), colour);
    } else if (const QIcon icon = QIcon::fromTheme(base); !icon.isNull()) {
        // Monochrome: keep the icon's shape, paint it in the requested colour.
        QPixmap pm = icon.pixmap(QSize(int(s), int(s)), painter.device() ? painter.device()->devicePixelRatioF() : 1.0);
        QPainter tint(&pm);
        // SourceIn keeps the icon's own alpha and replaces its colours.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pm.rect(), colour);
        // The pixmap must not have an active painter when it is drawn below.
        tint.end();
        painter.drawPixmap(r.toRect(), pm);
    } else {
        // Unknown symbol: a neutral rounded mark keeps the layout and the colour visible.
        painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        if (filled)
            painter.setBrush(colour);
        painter.drawRoundedRect(r.adjusted(s * 0.15, s * 0.15, -s * 0.15, -s * 0.15), s * 0.2, s * 0.2);
    }
    painter.restore();
}

QIcon SystemSymbol::icon(const QString& name, const QColor& colour, double points)
{
    // Drawn at twice the size so it stays sharp on high-density screens.
    const int px = int(std::ceil(side(points) - 1e-6)); // a size made by points() stays whole
    QPixmap pm(px * 2, px * 2);
    // With the ratio set before painting, the painter works in logical pixels from 0 to px while
    // it fills twice as many real ones.
    pm.setDevicePixelRatio(2);
    // A new pixmap has undefined contents, so it is cleared before anything is drawn on it.
    pm.fill(Qt::transparent);
    QPainter painter(&pm);
    paint(painter, QRectF(0, 0, px, px), name, colour, points);
    painter.end();
    return QIcon(pm);
}

} // namespace tessary
