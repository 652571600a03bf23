#include "Tessary/features/travel/ui/NativeTripCardDelegate.h"

#include "Tessary/ui/kit/KitRowPainter.h"
#include "Tessary/features/travel/TripsRows.h"
#include "Tessary/platform/media/ConnectorArtworkCache.h"
#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Palette.h"
#include "TessaryCore/connectors/NativeFinanceFormat.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace tessary {

namespace {

constexpr int cardMargin = 20;
constexpr int cardPad = 16;
constexpr int photoHeight = 170;
constexpr int itineraryHeight = 112;

QColor tintColour(TripTint tint)
{
    switch (tint) {
    case TripTint::ink: return Palette::kitInk().current();
    case TripTint::destructive: return Palette::systemRed().current();
    case TripTint::secondary: break;
    }
    return Palette::secondaryText().current();
}

int lineHeight(TextStyle style)
{
    return QFontMetrics(MiniDesignText::font(style)).height();
}

bool hotelPhoto(const NativeTripDetail* detail)
{
    return detail && !detail->items.empty() && detail->items.front().kind == u"hotel"
           && NativeFinanceFormat::secureURL(detail->items.front().photoUrl, std::nullopt);
}

void tripSymbol(QPainter& p, const QRectF& box, const QString& name, const QColor& colour)
{
    SystemSymbol::paint(p, box, name, colour, SystemSymbol::points(box.height()));
}

// What the trips list's rows are painted from: the rows' texts, each booking's loaded detail, and the
// logos' and photos' fetcher.
struct TripCardLook {
    const TripsRows& model;
    std::function<const NativeTripDetail*(int row)> detailOf;
    ConnectorArtworkCache* artwork;

    QSize rowSize(const QModelIndex& index) const;
    void paintRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
};

QSize TripCardLook::rowSize(const QModelIndex& index) const
{
    const auto kind = TripsRows::Kind(index.data(TripsRows::kindRole).toInt());
    switch (kind) {
    case TripsRows::Kind::header: return {0, lineHeight(TextStyle::subheadline) + 22};
    case TripsRows::Kind::footnote: return {0, lineHeight(TextStyle::caption) + 16};
    case TripsRows::Kind::paging: return {0, lineHeight(TextStyle::subheadline) + 28};
    case TripsRows::Kind::booking: break;
    }
    const NativeTripCardText card = model.card(index.row());
    int h = 6 + 10 + 2 * cardPad + std::max(36, lineHeight(TextStyle::subheadline) * 2);
    if (card.flight)
        h += 16 + itineraryHeight;
    for (int i = 0; i < card.lines.size(); ++i)
        h += 16
             + (i == 0 && !card.flight && card.badge ? lineHeight(TextStyle::title2)
                                                     : lineHeight(TextStyle::subheadline));
    h += int(card.captions.size()) * (16 + lineHeight(TextStyle::caption));
    if (hotelPhoto(detailOf(index.row())))
        h += photoHeight;
    return {0, h};
}

void TripCardLook::paintRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QPainter& p = *painter;
    const QColor secondary = Palette::secondaryText().current();
    const QColor primary = Palette::primaryText().current();
    const auto kind = TripsRows::Kind(index.data(TripsRows::kindRole).toInt());
    const QRect row = option.rect;
    if (kind != TripsRows::Kind::booking) {
        const bool header = kind == TripsRows::Kind::header;
        p.setFont(MiniDesignText::font(header ? TextStyle::subheadline : TextStyle::caption,
                                       header ? QFont::DemiBold : QFont::Normal));
        p.setPen(secondary);
        p.drawText(row.adjusted(cardMargin, 0, -cardMargin, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   index.data(Qt::DisplayRole).toString());
        return;
    }

    const NativeTripCardText card = model.card(index.row());
    const NativeTripDetail* detail = detailOf(index.row());
    QRectF box = QRectF(row).adjusted(cardMargin, 6, -cardMargin, -10);
    QPainterPath shape;
    shape.addRoundedRect(box, 16, 16);
    p.fillPath(shape, Palette::surface().current());
    QColor border = Palette::border().current();
    border.setAlphaF(0.6f);
    p.setPen(QPen(border, 1));
    p.drawPath(shape);
    p.setClipPath(shape);

    double y = box.top();
    if (hotelPhoto(detail) && artwork) {
        const QUrl url = *NativeFinanceFormat::secureURL(detail->items.front().photoUrl, std::nullopt);
        const QImage photo = artwork->image(url, tripPhotoSide);
        const QRectF frame(box.left(), y, box.width(), photoHeight);
        if (photo.isNull()) {
            QColor wash = secondary;
            wash.setAlphaF(0.05f);
            p.fillRect(frame, wash);
        } else {
            paintTripPhoto(p, frame, photo);
        }
        y += photoHeight;
    }
    const double left = box.left() + cardPad;
    const double width = box.width() - 2 * cardPad;
    y += cardPad;

    // Header: kind or carrier, then the badge at the trailing side.
    const QFont sub = MiniDesignText::font(TextStyle::subheadline, QFont::Medium);
    const QFont caption = MiniDesignText::font(TextStyle::caption);
    double x = left;
    if (card.kindSymbol.isEmpty()) {
        const QRectF tile(left, y, 36, 36);
        QPainterPath tilePath;
        tilePath.addRoundedRect(tile, 12, 12);
        p.fillPath(tilePath, Qt::white);
        const auto logo = NativeFinanceFormat::secureURL(card.logoUrl, std::nullopt);
        const QImage image = logo && artwork ? artwork->image(*logo, 52) : QImage();
        if (image.isNull())
            tripSymbol(p, tile.adjusted(8, 8, -8, -8), QStringLiteral("airplane"), secondary);
        else
            p.drawImage(tile.adjusted(5, 5, -5, -5), image);
        x = tile.right() + 10;
        p.setPen(primary);
        p.setFont(MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold));
        p.drawText(QRectF(x, y, width * 0.55, 20), Qt::AlignLeft | Qt::TextSingleLine, card.kindLabel);
        if (card.flightNumber) {
            p.setPen(secondary);
            p.setFont(caption);
            p.drawText(QRectF(x, y + 20, width * 0.55, 18), Qt::AlignLeft | Qt::TextSingleLine, *card.flightNumber);
        }
    } else {
        tripSymbol(p, QRectF(left, y + 2, 16, 16), card.kindSymbol, primary);
        p.setPen(primary);
        p.setFont(sub);
        p.drawText(QRectF(left + 22, y, width * 0.55, 20), Qt::AlignLeft | Qt::TextSingleLine, card.kindLabel);
    }
    if (card.badge) {
        const QColor tint = tintColour(card.badgeTint);
        p.setFont(MiniDesignText::font(TextStyle::caption, QFont::Medium));
        const int textWidth = QFontMetrics(p.font()).horizontalAdvance(*card.badge);
        const double bx = box.right() - cardPad - 16 - textWidth - 18;
        tripSymbol(p, QRectF(bx, y + 2, 14, 14), card.badgeSymbol, tint);
        p.setPen(tint);
        p.drawText(QRectF(bx + 18, y, textWidth + 2, 20), Qt::AlignLeft | Qt::TextSingleLine, *card.badge);
    }
    tripSymbol(p, QRectF(box.right() - cardPad - 10, y + 4, 10, 10), QStringLiteral("chevron.right"),
               Palette::tertiaryText().current());
    y += std::max(36, lineHeight(TextStyle::subheadline) * 2);

    if (card.flight && detail && !detail->items.empty()) {
        y += 16;
        const NativeTripJourney j = detail->items.front().firstJourney();
        const auto column = [&](double cx, const std::optional<QString>& code, const std::optional<QString>& city,
                                const std::optional<QString>& time, const QString& fallback) {
            double cy = y;
            p.setPen(primary);
            p.setFont(MiniDesignText::font(TextStyle::title2, QFont::DemiBold));
            p.drawText(QRectF(cx, cy, width * 0.42, 30), Qt::AlignLeft | Qt::TextSingleLine, code.value_or(fallback));
            cy += 30;
            p.setPen(secondary);
            p.setFont(caption);
            if (city)
                p.drawText(QRectF(cx, cy, width * 0.42, 18), Qt::AlignLeft | Qt::TextSingleLine, *city);
            cy += 18;
            if (time) {
                const auto [date, clock] = tripDateParts(*time);
                if (clock) {
                    p.setPen(primary);
                    p.setFont(MiniDesignText::font(TextStyle::body, QFont::DemiBold));
                    p.drawText(QRectF(cx, cy + 4, width * 0.42, 22), Qt::AlignLeft | Qt::TextSingleLine, *clock);
                }
                p.setPen(secondary);
                p.setFont(caption);
                p.drawText(QRectF(cx, cy + 26, width * 0.42, 18), Qt::AlignLeft | Qt::TextSingleLine, date);
            }
        };
        if (j.from || j.to) {
            column(left, j.from, j.departureCity, j.departure, QStringLiteral("Departure"));
            tripSymbol(p, QRectF(left + width / 2 - 8, y + 8, 16, 16), QStringLiteral("airplane"), secondary);
            column(left + width * 0.58, j.to, j.arrivalCity, j.arrival, QStringLiteral("Arrival"));
        } else {
            p.setPen(primary);
            p.setFont(MiniDesignText::font(TextStyle::body, QFont::DemiBold));
            p.drawText(QRectF(left, y, width, 24), Qt::AlignLeft | Qt::TextSingleLine, detail->items.front().title);
        }
        const QString summary = tripJourneySummary(j);
        p.setPen(secondary);
        p.setFont(caption);
        p.drawText(QRectF(left, y + itineraryHeight - 18, width, 18), Qt::AlignLeft | Qt::TextSingleLine, summary);
        y += itineraryHeight;
    }
    for (int i = 0; i < card.lines.size(); ++i) {
        y += 16;
        const bool title = i == 0 && card.badge;
        const QFont font = title ? MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold)
                                 : MiniDesignText::font(TextStyle::subheadline);
        const int h = title ? lineHeight(TextStyle::title2) : lineHeight(TextStyle::subheadline);
        p.setFont(font);
        p.setPen(title ? primary : secondary);
        p.drawText(QRectF(left, y, width, h), Qt::AlignLeft | Qt::TextSingleLine,
                   QFontMetrics(font).elidedText(card.lines[i], Qt::ElideRight, int(width)));
        y += h;
    }
    p.setFont(caption);
    p.setPen(secondary);
    for (const QString& line : card.captions) {
        y += 16;
        p.drawText(QRectF(left, y, width, lineHeight(TextStyle::caption)), Qt::AlignLeft | Qt::TextSingleLine, line);
        y += lineHeight(TextStyle::caption);
    }
    if (option.state & QStyle::State_HasFocus) {
        p.setClipping(false);
        p.setPen(QPen(Palette::accent().current(), 2));
        p.drawPath(shape);
    }
}

} // namespace

void paintTripPhoto(QPainter& painter, const QRectF& frame, const QImage& photo)
{
    if (photo.isNull() || frame.isEmpty())
        return;
    const QSizeF covered = QSizeF(photo.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
    painter.save();
    painter.setClipRect(frame, Qt::IntersectClip);
    // A photo is shown smaller or larger than it was taken: sampled, never picked pixel by pixel.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(frame.center().x() - covered.width() / 2, frame.center().y() - covered.height() / 2,
                             covered.width(), covered.height()),
                      photo);
    painter.restore();
}

QAbstractItemDelegate* tripCardPainter(const TripsRows& model, std::function<const NativeTripDetail*(int row)> detailOf,
                                       ConnectorArtworkCache* artwork, QObject* parent)
{
    const TripCardLook look{model, std::move(detailOf), artwork};
    auto size = [look](const QStyleOptionViewItem&, const QModelIndex& index) { return look.rowSize(index); };
    auto paint = [look](QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) {
        look.paintRow(painter, option, index);
    };
    return new KitRowPainter(std::move(size), std::move(paint), parent,
                             QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
}

} // namespace tessary
