/*
 * Stores an editing flag as a dynamic property and looks it up through the parents; the nearest
 * widget that has it decides, even when its value is false.
 */
#include "Tessary/ui/kit/MiniDesignEditing.h"

#include <QVariant>
#include <QWidget>

namespace tessary {

namespace {
constexpr const char* kProperty = "tessary.miniDesignEditing";
}

bool miniDesignEditing(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kProperty);
        if (v.isValid())
            return v.toBool();
    }
    return false;
}

void setMiniDesignEditing(QWidget* widget, bool editing)
{
    widget->setProperty(kProperty, editing);
}

} // namespace tessary
