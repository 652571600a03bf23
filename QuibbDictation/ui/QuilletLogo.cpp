#include "QuibbDictation/ui/QuilletLogo.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>

namespace tessary::QuilletLogo {

namespace {

// Five bars of a waveform on a rounded square.
QPixmap drawn(int size, bool filled)
{
    QPixmap pixmap(size * 2, size * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, size, size);
    if (filled) {
        QPainterPath path;
        path.addRoundedRect(box, size * 0.22, size * 0.22);
        painter.fillPath(path, QColor(24, 47, 58));
    }
    const QColor bar = filled ? QColor(221, 244, 229) : QColor(255, 255, 255);
    const double heights[] = {0.3, 0.6, 0.85, 0.55, 0.35};
    const double width = size / 11.0;
    for (int i = 0; i < 5; ++i) {
        const double h = size * 0.7 * heights[i];
        const QRectF r(size * 0.5 + (i - 2) * width * 1.8 - width / 2, (size - h) / 2, width, h);
        painter.setPen(Qt::NoPen);
        painter.setBrush(bar);
        painter.drawRoundedRect(r, width / 2, width / 2);
    }
    return pixmap;
}

} // namespace

QPixmap artwork(int size)
{
    QPixmap mark;
    if (QFile::exists(QStringLiteral(":/QuibbMark.png")) && mark.load(QStringLiteral(":/QuibbMark.png")))
        return mark.scaled(size * 2, size * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return drawn(size, true);
}

QIcon menuBarImage()
{
    static const QIcon icon = [] {
        QIcon made;
        for (int size : {16, 22, 24, 32, 48})
            made.addPixmap(drawn(size, true));
        return made;
    }();
    return icon;
}

} // namespace tessary::QuilletLogo
