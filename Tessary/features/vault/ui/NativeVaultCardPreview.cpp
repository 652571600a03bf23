/*
 * Paints a vault item as a payment card. Face::of() settles the texts and the mark's asset once,
 * at construction, so a later change to the item does not reach a preview already made. The
 * constructor loads the mark from that asset, and paintEvent() falls back on the network's name
 * when there is no image. heightForWidth() and paintEvent() share the same constants and fonts and
 * have to stack the same rows, or the lowest row no longer fits.
 */
#include "Tessary/features/vault/ui/NativeVaultCardPreview.h"

#include "Tessary/ui/kit/MiniDesignText.h"
#include "TessaryCore/vault/NativeVaultCard.h"

#include <QPainter>
#include <QPainterPath>

namespace tessary {

namespace {

constexpr int cardPadding = 24;
constexpr int cardSpacing = 24;
constexpr int markHeight = 40;

QColor cardWhite(double opacity)
{
    QColor c(Qt::white);
    c.setAlphaF(float(opacity));
    return c;
}

// A letterSpacing of 0 leaves the spacing of the base font untouched. The style hint matters only
// when neither named family is installed: Qt then looks for some other fixed-width font.
QFont cardFont(double points, QFont::Weight weight, bool monospaced, double letterSpacing = 0)
{
    QFont font = MiniDesignText::font(TextStyle::body);
    if (monospaced) {
        font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Monospace")});
        font.setStyleHint(QFont::Monospace);
    }
    font.setPointSizeF(points);
    font.setWeight(weight);
    if (letterSpacing != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

QFont numberFont()
{
    return cardFont(21, QFont::Medium, true);
}
QFont holderFont()
{
    return cardFont(10, QFont::Medium, true, 1.8);
}

} // namespace

NativeVaultCardPreview::Face NativeVaultCardPreview::Face::of(const NativeVaultItem& item)
{
    Face face;
    const QString number = item.cardValue(NativeVaultCard::number);
    const QString network = item.cardValue(NativeVaultCard::network);
    if (!number.isEmpty())
        face.networkName = NativeVaultCard::brand(number);
    else if (!network.isEmpty())
        face.networkName = network;
    else
        face.networkName = QStringLiteral("Card");
    const QString digits = NativeVaultCard::digits(number);
    // Fewer than four digits are not shown as an ending. Digits "5500001234" give "1234", while a
    // half-typed "123" falls back on the stored last four.
    face.lastFour = digits.size() >= 4 ? digits.right(4) : item.cardValue(NativeVaultCard::lastFour);
    const QString name = item.cardValue(NativeVaultCard::name);
    face.name = name.isEmpty() ? QStringLiteral("YOUR CARD") : name.toUpper();
    const QString expiry = item.cardValue(NativeVaultCard::expiry);
    face.expiry = expiry.isEmpty() ? QStringLiteral("MM/YY") : expiry;
    face.asset = NativeVaultCard::networkAsset(face.networkName);
    face.accessibleLabel = face.networkName + QStringLiteral(", ending in ")
                           + (face.lastFour.isEmpty() ? QStringLiteral("not entered") : face.lastFour);
    return face;
}

NativeVaultCardPreview::NativeVaultCardPreview(const NativeVaultItem& item, QWidget* parent)
    : QWidget(parent), face_(Face::of(item))
{
    // An unknown network has no asset and a picture that does not load gives a null image. Both
    // leave mark_ null, which paintEvent() takes as the sign to write the name instead.
    if (face_.asset)
        mark_ = QImage(QStringLiteral(":/assets/") + *face_.asset + QStringLiteral(".png"));
    setAccessibleName(face_.accessibleLabel);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setMinimumWidth(240);
}

// The width is ignored because the rows never wrap. With a number line of 30 and a holder line of
// 14 the height is 48 + 40 + 24 + 30 + 24 + 14 = 180. A row added to paintEvent() has to be added
// here too.
int NativeVaultCardPreview::heightForWidth(int) const
{
    return cardPadding * 2 + markHeight + cardSpacing + QFontMetrics(numberFont()).height() + cardSpacing
           + QFontMetrics(holderFont()).height();
}

QSize NativeVaultCardPreview::sizeHint() const
{
    return QSize(360, heightForWidth(360));
}

void NativeVaultCardPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The half-pixel inset keeps the one-pixel edge, which is centred on its path, inside the
    // widget.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(card, 22, 22);

    // The clip holds for the ground and the rings only. Restoring before the edge is drawn
    // matters, since the clip would cut off the outer half of that line.
    p.save();
    p.setClipPath(shape);
    QLinearGradient fill(card.topLeft(), card.bottomRight());
    fill.setColorAt(0, QColor::fromRgbF(0.14f, 0.29f, 0.23f));
    fill.setColorAt(1, QColor::fromRgbF(0.065f, 0.14f, 0.12f));
    p.fillRect(card, fill);
    // The rings are meant to run off the card: on one of 360 by 180 the centre falls at (340, 0),
    // so just part of each circle is inside the clip.
    const QPointF centre = card.center() + QPointF(160, -90);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(cardWhite(0.045), 34));
    p.drawEllipse(centre, 140, 140);
    p.setPen(QPen(cardWhite(0.04), 1));
    p.drawEllipse(centre, 180, 180);
    p.restore();

    QLinearGradient edge(card.topLeft(), card.bottomRight());
    edge.setColorAt(0, cardWhite(0.23));
    edge.setColorAt(1, cardWhite(0.025));
    p.setPen(QPen(QBrush(edge), 1));
    p.drawPath(shape);

    const QRectF inner = card.adjusted(cardPadding, cardPadding, -cardPadding, -cardPadding);
    // The mark, at the trailing end of its row.
    const QRectF markRow(inner.left(), inner.top(), inner.width(), markHeight);
    if (!mark_.isNull()) {
        // The picture keeps its proportions within 62 by 40. One of 124 by 40 becomes 62 by 20 and
        // is centred in the row's height.
        const QSizeF fitted = QSizeF(mark_.size()).scaled(QSizeF(62, 40), Qt::KeepAspectRatio);
        p.drawImage(QRectF(markRow.right() - fitted.width(), markRow.center().y() - fitted.height() / 2, fitted.width(),
                           fitted.height()),
                    mark_);
    } else {
        p.setPen(cardWhite(0.7));
        p.setFont(cardFont(12, QFont::DemiBold, false, 2));
        p.drawText(markRow, Qt::AlignRight | Qt::AlignVCenter, face_.networkName.toUpper());
    }

    // The number: three masked groups and the last four, shrunk to fit down to 70 %.
    QFont number = numberFont();
    const QString masked = QStringLiteral("••••  ••••  ••••");
    const QString last = face_.lastFour.isEmpty() ? QStringLiteral("••••") : face_.lastFour;
    const double numberTop = markRow.bottom() + cardSpacing;
    const auto rowWidth = [&](const QFont& f) {
        const QFontMetricsF m(f);
        return m.horizontalAdvance(masked) + 12 + m.horizontalAdvance(last);
    };
    // With 311 points of room, a row 400 wide gives a factor of 0.78 and a font of about 16.3
    // points. A row 500 wide would need 0.62, so the floor of 0.7 applies and the font is 14.7
    // points.
    if (const double wide = rowWidth(number); wide > inner.width())
        number.setPointSizeF(21 * std::max(0.7, inner.width() / wide));
    const QFontMetricsF numberMetrics(number);
    p.setFont(number);
    p.setPen(cardWhite(0.46));
    // The row keeps the height of the unshrunk font, as heightForWidth() counts it, so the
    // holder's row does not move when the number shrinks.
    const QRectF numberRow(inner.left(), numberTop, inner.width(), QFontMetrics(numberFont()).height());
    p.drawText(numberRow, Qt::AlignLeft | Qt::AlignVCenter, masked);
    p.setPen(Qt::white);
    p.drawText(numberRow.adjusted(numberMetrics.horizontalAdvance(masked) + 12, 0, 0, 0),
               Qt::AlignLeft | Qt::AlignVCenter, last);

    // The holder and the expiry, at least 12 points apart; a long name is cut.
    const QFont holder = holderFont();
    const QFontMetricsF holderMetrics(holder);
    p.setFont(holder);
    p.setPen(cardWhite(0.65));
    const QRectF holderRow(inner.left(), numberRow.bottom() + cardSpacing, inner.width(), holderMetrics.height());
    const double expiryWidth = holderMetrics.horizontalAdvance(face_.expiry);
    p.drawText(holderRow, Qt::AlignRight | Qt::AlignVCenter, face_.expiry);
    // The expiry is measured first and the name gets the rest: a row of 311 with an expiry of 35
    // leaves 264. The lower bound of 0 keeps a very narrow card from asking for a negative width.
    const double nameWidth = std::max(0.0, holderRow.width() - expiryWidth - 12);
    p.drawText(QRectF(holderRow.left(), holderRow.top(), nameWidth, holderRow.height()),
               Qt::AlignLeft | Qt::AlignVCenter, holderMetrics.elidedText(face_.name, Qt::ElideRight, nameWidth));
}

} // namespace tessary
