/*
 * Keeps the widget a fixed square and reads the artwork source and theme afresh at each paint.
 */
#include "Tessary/ui/kit/MiniAppIcon.h"

#include "Tessary/ui/kit/MiniAppIconArt.h"

#include <QPainter>

namespace tessary {

MiniAppIcon::MiniAppIcon(QString id, int side, std::optional<QString> provider, QWidget* parent)
    : QWidget(parent), id_(std::move(id)), side_(side), provider_(std::move(provider))
{
    setFixedSize(side_, side_);
    setAccessibleName(QString());
    // Connects to the source installed at this moment, so set the source before building icons
    // that must follow its changes.
    if (MiniAppArtworkSource* source = MiniAppIconArt::source())
        connect(source, &MiniAppArtworkSource::changed, this, qOverload<>(&QWidget::update));
}

void MiniAppIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    MiniAppIconArt::paint(p, QRectF(rect()), id_, provider_, MiniAppIconArt::source(), Theme::traits());
}

} // namespace tessary
