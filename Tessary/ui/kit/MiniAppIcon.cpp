#include "Tessary/ui/kit/MiniAppIcon.h"

#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "TessaryCore/connectors/NativeConnector.h"

#include <QPainter>

namespace tessary {

MiniAppIcon::MiniAppIcon(QString id, int side, std::optional<QString> provider, QWidget* parent)
    : QWidget(parent), id_(std::move(id)), side_(side), provider_(std::move(provider))
{
    setFixedSize(side_, side_);
    setAccessibleName(QString());
}

void MiniAppIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    KitPainting::fill(p, rect(), side_ * 0.225, Palette::softFill().current());
    const QColor ink = Palette::kitInk().current();
    // Connected services carry the generic "app" symbol; their initial tells them apart better.
    if (const auto connector = NativeConnector::find(id_);
        connector && !connector->symbol.isEmpty() && connector->symbol != u"app") {
        SystemSymbol::paint(p, rect(), connector->symbol, ink, side_ * 0.5);
        return;
    }
    // Unknown apps show the first letter of their identifier.
    p.setPen(ink);
    p.setFont(MiniDesignText::systemFont(side_ * 0.5, QFont::DemiBold));
    p.drawText(rect(), Qt::AlignCenter, id_.left(1).toUpper());
}

} // namespace tessary
