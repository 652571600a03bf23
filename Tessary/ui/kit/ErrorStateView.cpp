/*
 * Lays out a title, a message and a retry button in a card, and paints the card's surface, outline
 * and error badge behind them. The layout only reserves room for the badge; paintEvent() places it
 * from the labels' geometry, so the layout and the painting must agree on the padding and badge
 * size. Colours are looked up at each paint.
 */
#include "Tessary/ui/kit/ErrorStateView.h"

#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Palette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace tessary {

namespace {

constexpr int kPadding = 16;
constexpr int kErrorSpacing = 12;
// Used both for the space reserved in the row and for the painted disc, so the two change
// together.
constexpr int kBadge = 36;
constexpr double kRadius = 14;

} // namespace

ErrorStateView::ErrorStateView(const QString& title, const QString& message, std::function<void()> onRetry,
                               QWidget* parent)
    : QWidget(parent), title_(new MiniDesignLabel(title, MiniDesignText::serifFont(TextStyle::body, QFont::DemiBold),
                                                  Palette::primaryText())),
      message_(new MiniDesignLabel(message, MiniDesignText::font(TextStyle::footnote), Palette::secondaryText())),
      retry_(new MiniDesignAction(tr("Try Again"), std::nullopt, MiniDesignActionKind::secondary, false, std::nullopt,
                                  std::nullopt, std::move(onRetry)))
{
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(title_);
    texts->addWidget(message_);
    auto* row = new QHBoxLayout;
    row->setSpacing(kErrorSpacing);
    // The badge is painted; this keeps its place.
    row->addSpacing(kBadge);
    row->addLayout(texts, 1);
    auto* column = paddedColumn(this, {kPadding, kPadding, kPadding, kPadding}, kErrorSpacing);
    column->addLayout(row);
    column->addWidget(retry_);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Taken once from the constructor's texts; changing a label through titleView() or
    // messageView() does not change what a screen reader is told.
    setAccessibleName(title);
    setAccessibleDescription(message);
}

void ErrorStateView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor destructive = Palette::destructive().current();
    KitPainting::fill(p, rect(), kRadius, Palette::surface().current());
    KitPainting::strokeInside(p, rect(), kRadius, KitPainting::faded(destructive, 0.18));

    // The badge sits centred against the texts' column.
    const QRect texts = title_->geometry().united(message_->geometry());
    // With texts from y 16 and 40 high, the integer centre is 35, so the badge runs from 17 to 53.
    const QRectF badge(kPadding, texts.center().y() - kBadge / 2.0, kBadge, kBadge);
    // Drops the pen so that the disc gets no outline of its own.
    p.setPen(Qt::NoPen);
    p.setBrush(KitPainting::faded(destructive, 0.10));
    p.drawEllipse(badge);
    SystemSymbol::paint(p, badge, QStringLiteral("exclamationmark.circle.fill"), destructive, 18);
}

} // namespace tessary
