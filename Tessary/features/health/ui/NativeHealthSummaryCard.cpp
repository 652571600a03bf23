/*
 * Reduces a metric's points to either a value with unit, caption and optional bars, or one line of
 * state, and paints that as a rounded card. setState works out the strings and the chart's time
 * range up front, and paintEvent only reads them, so new content has to come through setState,
 * which also renews the accessible name and asks for a repaint. A filled state_ switches the
 * painting to the one-line layout.
 */
#include "Tessary/features/health/ui/NativeHealthSummaryCard.h"

#include "Tessary/features/health/ui/HealthParts.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/health/HealthReader.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace tessary {

NativeHealthSummaryCard::NativeHealthSummaryCard(NativeHealthCatalogEntry metric, QWidget* parent)
    : QAbstractButton(parent), metric_(std::move(metric))
{
    setCursor(Qt::PointingHandCursor);
    setState({}, std::nullopt, true, false);
}

void NativeHealthSummaryCard::setState(const std::vector<NativeHealthPoint>& points, std::optional<QString> timezone,
                                       bool loading, bool failed)
{
    // The text and the bars both work on this selection, not on the caller's list. Its last
    // element is taken as the latest day, so the points must run oldest first.
    points_ = HealthCard::cardPoints(points, metric_.identifier);
    timezone_ = std::move(timezone);
    // Each branch below fills only its own fields. A leftover state_ would hide a new value, and a
    // leftover domain_ would chart points it was not computed for.
    value_.clear();
    unit_.clear();
    caption_.clear();
    state_.clear();
    domain_.reset();
    const NativeHealthPoint* latest = points_.empty() ? nullptr : &points_.back();
    // A reading outranks both flags, so a card with data keeps its value during a reload or after
    // a failed one. If the last point has no reading, the state line shows even when earlier days
    // have some.
    if (latest && latest->reading()) {
        value_ = NativeHealthDisplay::summary(*latest->reading(), metric_.identifier);
        unit_ = NativeHealthDisplay::unit(latest->unit, metric_.identifier);
        caption_ = NativeHealthDisplay::dayHeading(latest->date, timezone_)
                   + (latest->partial ? QStringLiteral(" · Partial") : QString());
        // The bars share one scale, so incompatible points get no chart; domain_ then stays empty
        // and the caption moves up under the unit.
        if (NativeHealthPeriod::compatible(points_))
            domain_ = HealthCard::domain(points_, timezone_);
    } else if (loading) {
        state_ = QStringLiteral("Loading");
    } else {
        state_ = failed ? QStringLiteral("Couldn’t load") : QStringLiteral("Not recorded");
    }
    const QString name = NativeHealthDisplay::shortName(metric_.identifier);
    setAccessibleName(state_.isEmpty()
                          ? name + QStringLiteral(", ") + value_ + u' ' + unit_ + QStringLiteral(", ") + caption_
                          : name + QStringLiteral(", ") + state_);
    update();
}

void NativeHealthSummaryCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath card;
    card.addRoundedRect(frame, 20, 20);
    p.fillPath(card, Palette::softFill().current());
    if (hasFocus()) {
        p.setPen(QPen(Palette::accent().current(), 2));
        p.drawPath(card);
    }
    const QColor tint = HealthParts::cardTint(metric_.identifier);
    const QRectF inner = frame.adjusted(16, 16, -16, -16);
    HealthParts::paintSymbol(p, QRectF(inner.left(), inner.top(), 20, 20),
                             NativeHealthDisplay::symbol(metric_.identifier), tint, 15);
    p.setPen(Palette::primaryText().current());
    p.setFont(MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold));
    // The text starts 26 in, past the 20 wide symbol, and ends 18 short of the right edge, leaving
    // 4 before the 14 wide chevron.
    p.drawText(QRectF(inner.left() + 26, inner.top(), inner.width() - 44, 40),
               Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, NativeHealthDisplay::shortName(metric_.identifier));
    SystemSymbol::paint(p, QRectF(inner.right() - 14, inner.top() + 2, 14, 14), QStringLiteral("chevron.right"),
                        Palette::tertiaryText().current(), 10, true);
    // Rows are stacked by hand from here: 46 for the header, 30 value, 20 unit, 52 chart and 16
    // caption make 164, and a card 200 high has 167 inside its margins.
    double y = inner.top() + 46;
    if (!state_.isEmpty()) {
        p.setPen(Palette::secondaryText().current());
        p.setFont(MiniDesignText::font(TextStyle::subheadline));
        p.drawText(QRectF(inner.left(), y, inner.width(), 24), Qt::AlignLeft | Qt::AlignVCenter, state_);
        return;
    }
    QFont big = MiniDesignText::font(TextStyle::title2, QFont::DemiBold);
    p.setFont(big);
    p.setPen(Palette::primaryText().current());
    p.drawText(QRectF(inner.left(), y, inner.width(), 30), Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(value_, Qt::ElideRight, int(inner.width())));
    y += 30;
    p.setFont(MiniDesignText::font(TextStyle::caption));
    p.setPen(Palette::secondaryText().current());
    p.drawText(QRectF(inner.left(), y, inner.width(), 16), Qt::AlignLeft | Qt::AlignVCenter, unit_);
    y += 20;
    if (domain_) {
        const QRectF chart(inner.left(), y, inner.width(), 48);
        const double span = double(domain_->first.msecsTo(domain_->second));
        // Over a seven-day range on a card 220 wide, the chart is 187 wide and a day takes about
        // 26.7, of which the bar fills the middle 70%.
        const double dayWidth = span > 0 ? chart.width() * 86400000.0 / span : chart.width();
        double top = 0;
        // Starting at zero keeps the bars on a zero baseline. If no reading is above zero, top
        // stays 0 and the height calculation below avoids dividing by it.
        for (const NativeHealthPoint& point : points_)
            if (point.reading())
                top = std::max(top, *point.reading());
        for (const NativeHealthPoint& point : points_) {
            const auto date = point.chartDate(u"daily", timezone_);
            if (!date || !point.reading() || span <= 0)
                continue;
            // Placed by date rather than by index, so a skipped day leaves a gap instead of
            // shifting the later bars.
            const double x = chart.left() + chart.width() * double(domain_->first.msecsTo(*date)) / span;
            // With a top of 10000, a reading of 5000 gives a bar 24 high out of 48; negative
            // readings are drawn with no height.
            const double h = top > 0 ? chart.height() * std::max(0.0, *point.reading()) / top : 0;
            QColor fill = tint;
            fill.setAlphaF(point.partial ? 0.4f : 0.85f);
            QPainterPath bar;
            bar.addRoundedRect(QRectF(x + dayWidth * 0.15, chart.bottom() - h, dayWidth * 0.7, h), 3, 3);
            p.fillPath(bar, fill);
        }
        y += 52;
    }
    p.setFont(MiniDesignText::font(TextStyle::caption));
    p.setPen(Palette::secondaryText().current());
    p.drawText(QRectF(inner.left(), y, inner.width(), 16), Qt::AlignLeft | Qt::AlignVCenter, caption_);
}

} // namespace tessary
