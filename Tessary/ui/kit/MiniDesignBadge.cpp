/*
 * Paints a short text beside a dot inside a capsule and sizes itself to that text. textRect wraps
 * the text for a given width, and both heightForWidth and paintEvent rely on it. The same
 * paddings, dot size and gap appear in the measuring and the painting code, so they have to change
 * together.
 */
#include "Tessary/ui/kit/MiniDesignBadge.h"

#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"

#include <QPainter>

namespace tessary {

namespace {

constexpr double kDot = 6;
constexpr double kBadgeSpacing = 6;
constexpr double kPadX = 10;
constexpr double kPadY = 6;
constexpr int kFlags = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;

QFont badgeFont()
{
    return MiniDesignText::font(TextStyle::caption, QFont::Medium);
}

} // namespace

MiniDesignBadge::MiniDesignBadge(QString text, DynamicColour color, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), color_(std::move(color))
{
    // Maximum makes the hinted width an upper limit, so a layout can narrow the badge but not
    // stretch it.
    QSizePolicy policy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(text_);
}

QColor MiniDesignBadge::capsuleColour(const QColor& color)
{
    return KitPainting::faded(color, 0.1);
}

QRectF MiniDesignBadge::textRect(int width) const
{
    // A width of 126 leaves 126 - 20 - 6 - 6 = 94 for the text.
    const double available = std::max(1.0, width - 2 * kPadX - kDot - kBadgeSpacing);
    const QFontMetricsF fm(badgeFont());
    QRectF r = fm.boundingRect(QRectF(0, 0, available, 1e6), kFlags, text_);
    // Empty text still gets the height of one line.
    r.setHeight(std::max(r.height(), fm.height()));
    return r;
}

int MiniDesignBadge::heightForWidth(int width) const
{
    return int(std::ceil(std::max(textRect(width).height(), kDot) + 2 * kPadY));
}

QSize MiniDesignBadge::sizeHint() const
{
    const QFontMetricsF fm(badgeFont());
    // Rounding up and adding 1 keeps the text from wrapping at its own hint: an advance of 50.2
    // gives 84, which leaves 52 for it.
    const int width = int(std::ceil(fm.horizontalAdvance(text_) + 2 * kPadX + kDot + kBadgeSpacing)) + 1;
    return QSize(width, heightForWidth(width));
}

QSize MiniDesignBadge::minimumSizeHint() const
{
    const int width = int(2 * kPadX + kDot + kBadgeSpacing) + 1;
    // The height belongs to the hinted width, not to this minimum width of 33, where wrapped text
    // would stand taller.
    return QSize(width, heightForWidth(sizeHint().width()));
}

void MiniDesignBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colour = color_.current();
    const QRectF bounds = rect();
    // A radius of half the height makes the ends round.
    KitPainting::fill(p, bounds, bounds.height() / 2, capsuleColour(colour));
    const double cy = bounds.center().y();
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(QRectF(kPadX, cy - kDot / 2, kDot, kDot));
    const QRectF text = textRect(width());
    p.setFont(badgeFont());
    p.setPen(Palette::label().current());
    p.drawText(QRectF(kPadX + kDot + kBadgeSpacing, cy - text.height() / 2, width() - 2 * kPadX - kDot - kBadgeSpacing,
                      text.height()),
               kFlags, text_);
}

} // namespace tessary
