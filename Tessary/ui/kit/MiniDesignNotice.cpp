/*
 * Shows a heading and a message on a rounded panel with a symbol at the left. The two texts are
 * child labels in a layout, while the widget paints the panel and symbol itself, so the
 * constructor has to leave a left margin for the symbol. Both places take the symbol's size from
 * one helper, which keeps margin and drawing in step.
 */
#include "Tessary/ui/kit/MiniDesignNotice.h"

#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Metrics.h"

#include <QHBoxLayout>
#include <QPainter>

namespace tessary {

namespace {

constexpr int kPadding = Metrics::contentPadding;
constexpr int kNoticeSpacing = Metrics::groupSpacing;
constexpr int kSymbolTop = 2;

double symbolPoints()
{
    return MiniDesignText::pointSize(TextStyle::body);
}

} // namespace

MiniDesignNotice::MiniDesignNotice(const QString& title, const QString& message, const QString& symbol, QWidget* parent)
    : QWidget(parent), title_(new MiniDesignLabel(title, MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold),
                                                  Palette::label())),
      message_(new MiniDesignLabel(message, MiniDesignText::font(TextStyle::footnote), Palette::secondaryLabel())),
      symbol_(symbol)
{
    // Margins are whole numbers, so a side of 20.3 reserves 21, not less than is painted.
    const int glyph = int(std::ceil(SystemSymbol::side(symbolPoints())));
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    column->addWidget(title_);
    column->addWidget(message_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPadding + glyph + kNoticeSpacing, kPadding, kPadding, kPadding);
    row->addLayout(column, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(title + QStringLiteral(", ") + message);
}

void MiniDesignNotice::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // A parent paints before its children, so the panel ends up beneath the labels.
    KitPainting::fill(p, rect(), 16, Palette::kitCanvas().current());
    const double side = SystemSymbol::side(symbolPoints());
    SystemSymbol::paint(p, QRectF(kPadding, kPadding + kSymbolTop, side, side), symbol_, Palette::kitInk().current(),
                        symbolPoints());
}

} // namespace tessary
