#include "Tessary/ui/kit/MiniDesignNotice.h"

#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/style/MiniDesign.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/SystemColours.h"
#include "Tessary/ui/kit/SystemSymbol.h"

#include <QHBoxLayout>
#include <QPainter>

namespace tessary {

namespace {

constexpr int kPadding = 16;
constexpr int kSpacing = 12;
constexpr int kSymbolTop = 2;

double symbolPoints() { return MiniDesignText::pointSize(TextStyle::body); }

} // namespace

MiniDesignNotice::MiniDesignNotice(const QString& title, const QString& message, const QString& symbol, QWidget* parent)
    : QWidget(parent),
      title_(new MiniDesignLabel(title, MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold),
                                 SystemColours::label())),
      message_(new MiniDesignLabel(message, MiniDesignText::font(TextStyle::footnote), SystemColours::secondaryLabel())),
      symbol_(symbol)
{
    const int glyph = int(std::ceil(SystemSymbol::side(symbolPoints())));
    auto* column = new QVBoxLayout;
    column->setSpacing(6);
    column->addWidget(title_);
    column->addWidget(message_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPadding + glyph + kSpacing, kPadding, kPadding, kPadding);
    row->addLayout(column, 1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(title + QStringLiteral(", ") + message);
}

void MiniDesignNotice::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    KitPainting::fill(p, rect(), 16, MiniDesign::canvasColour().current());
    const double side = SystemSymbol::side(symbolPoints());
    SystemSymbol::paint(p, QRectF(kPadding, kPadding + kSymbolTop, side, side), symbol_, MiniDesign::colour().current(),
                        symbolPoints());
}

} // namespace tessary
