/*
 * Holds the drawing and label helpers that the Health pages share: colours for records and cards,
 * symbols painted by hand, styled text and the report of a load's outcome. The functions keep no
 * state; what they need comes in as arguments. Symbols are described in a unit square and scaled
 * to the wanted size, and names without a drawing here go on to SystemSymbol.
 */
#include "Tessary/features/health/ui/HealthParts.h"

#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/analytics/MiniAppLoadRecorder.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tessary::HealthParts {

QColor pink()
{
    return QColor(0xFF, 0x2D, 0x55);
}

DynamicColour tint(HealthRecordTint tint)
{
    // There is no default case, so a compiler can point out a tint added later. The accent comes
    // from the palette, unlike the fixed colours above it.
    switch (tint) {
    case HealthRecordTint::indigo: return KitDiscButton::fixed(QColor(0x58, 0x56, 0xD6));
    case HealthRecordTint::pink: return KitDiscButton::fixed(pink());
    case HealthRecordTint::orange: return KitDiscButton::fixed(QColor(0xFF, 0x95, 0x00));
    case HealthRecordTint::accent: break;
    }
    return Palette::accent();
}

// Looks for words anywhere in the identifier, ignoring case. The first match wins: one with both
// "heart" and "step" is red, and one with none of the words is pink.
QColor cardTint(QStringView identifier)
{
    if (identifier.contains(u"heart", Qt::CaseInsensitive))
        return QColor(0xFF, 0x3B, 0x30);
    if (identifier.contains(u"step", Qt::CaseInsensitive) || identifier.contains(u"energy", Qt::CaseInsensitive))
        return QColor(0xFF, 0x95, 0x00);
    if (identifier.contains(u"distance", Qt::CaseInsensitive))
        return QColor(0x00, 0x7A, 0xFF);
    if (identifier.contains(u"respiratory", Qt::CaseInsensitive))
        return QColor(0x58, 0x56, 0xD6);
    return pink();
}

void paintSymbol(QPainter& p, const QRectF& box, const QString& name, const QColor& colour, double points)
{
    // The symbol is a square of this side centred in the box, whatever the box's own shape.
    const double side = SystemSymbol::side(points);
    const QRectF r(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    // Maps unit coordinates into that square, with y going down: for a side of 20 centred on (50,
    // 50), at(0.5, 0.3) is (50, 46).
    const auto at = [&r](double x, double y) { return QPointF(r.left() + x * r.width(), r.top() + y * r.height()); };
    // Pairs with the restore at the end, so the caller gets back its own pen, brush and render
    // hints.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The line grows with the symbol but stays at 1.5 or more: a side of 20 gives 2.2, while a
    // side of 10 would give 1.1 and is raised.
    QPen pen(colour, std::max(1.5, side * 0.11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Every name with this prefix gets the same figure: a filled head, then lines for the body and
    // legs and for the arms.
    if (name.startsWith(u"figure.")) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(at(0.55, 0.13), side * 0.1, side * 0.1);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF{at(0.5, 0.3), at(0.42, 0.62), at(0.28, 0.92)});
        p.drawPolyline(QPolygonF{at(0.42, 0.62), at(0.62, 0.74), at(0.66, 0.94)});
        p.drawPolyline(QPolygonF{at(0.24, 0.48), at(0.5, 0.3), at(0.74, 0.5)});
    } else if (name == u"flame.fill") {
        QPainterPath flame(at(0.5, 0.06));
        flame.cubicTo(at(0.95, 0.45), at(0.85, 0.95), at(0.5, 0.95));
        flame.cubicTo(at(0.15, 0.95), at(0.05, 0.6), at(0.35, 0.35));
        flame.cubicTo(at(0.38, 0.55), at(0.5, 0.55), at(0.5, 0.06));
        p.fillPath(flame, colour);
    } else if (name == u"bed.double.fill") {
        QPainterPath moon;
        moon.addEllipse(QRectF(at(0.12, 0.12), at(0.88, 0.88)));
        QPainterPath bite;
        bite.addEllipse(QRectF(at(0.36, 0.02), at(1.04, 0.7)));
        // The crescent is one disc with a second, shifted up and to the right, cut out of it.
        p.fillPath(moon.subtracted(bite), colour);
    } else if (name == u"scalemass.fill") {
        QPainterPath weight;
        weight.moveTo(at(0.26, 0.3));
        weight.lineTo(at(0.74, 0.3));
        weight.lineTo(at(0.92, 0.9));
        weight.lineTo(at(0.08, 0.9));
        weight.closeSubpath();
        p.fillPath(weight, colour);
        p.setPen(pen);
        p.drawEllipse(at(0.5, 0.18), side * 0.1, side * 0.1);
    } else if (name == u"waveform.path.ecg") {
        p.setPen(pen);
        p.drawPolyline(QPolygonF{at(0.02, 0.55), at(0.3, 0.55), at(0.4, 0.2), at(0.52, 0.88), at(0.62, 0.42),
                                 at(0.7, 0.55), at(0.98, 0.55)});
    } else {
        // Gets the original box and point size, not the square, since SystemSymbol does its own
        // placing.
        SystemSymbol::paint(p, box, name, colour, points);
    }
    p.restore();
}

QLabel* text(const QString& content, int style, const DynamicColour& colour, QWidget* parent, bool bold)
{
    // The style arrives as an int and must be a TextStyle value. A null parent is fine if a layout
    // or box adopts the label later.
    return new MiniDesignLabel(content, MiniDesignText::font(TextStyle(style), bold ? QFont::DemiBold : QFont::Normal),
                               colour, parent);
}

void reportOutcome(const QWidget* screen, std::optional<int> outcome)
{
    if (!outcome)
        return;
    // A screen without a recorder reports nothing. The number must be a MiniAppLoadVisit::Outcome,
    // as it is cast back without a check.
    if (MiniAppLoadRecorder* recorder = MiniAppLoadRecorder::of(screen))
        recorder->record(MiniAppLoadVisit::Outcome(*outcome));
}

} // namespace tessary::HealthParts
