#pragma once

#include "Tessary/ui/kit/KitStyle.h"

#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QStyleFactory>
#include <QToolButton>

namespace tessary::test {

// The application drawn with the kit's style for a scope, as the app is; the platform's style again after.
class ScopedKitStyle {
public:
    ScopedKitStyle() : previous_(QApplication::style()->name()) { QApplication::setStyle(new KitStyle); }
    ~ScopedKitStyle() { QApplication::setStyle(QStyleFactory::create(previous_)); }
    ScopedKitStyle(const ScopedKitStyle&) = delete;
    ScopedKitStyle& operator=(const ScopedKitStyle&) = delete;

private:
    QString previous_;
};

// Whether a tool button draws anything for having a menu (the platform's arrow in a corner): its pixels
// with the menu against its pixels without.
inline bool drawsMenuArrow(QToolButton* button)
{
    QMenu* menu = button->menu();
    const QImage with = button->grab().toImage();
    button->setMenu(nullptr);
    const QImage without = button->grab().toImage();
    button->setMenu(menu);
    return with != without;
}

} // namespace tessary::test
