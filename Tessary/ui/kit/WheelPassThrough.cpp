#include "Tessary/ui/kit/WheelPassThrough.h"

#include <QEvent>
#include <QWidget>

namespace tessary {

namespace {

class WheelPassThrough : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel)
            return false;
        const auto* field = static_cast<QWidget*>(watched);
        if (field->hasFocus())
            return false;
        // Unaccepted, the application hands the wheel on to the field's parents: the scroll area.
        event->ignore();
        return true;
    }
};

} // namespace

void passWheelUnlessFocused(QWidget* field)
{
    // The style asks again at every polish: one filter a field.
    const QString name = QStringLiteral("tessary-wheel-pass-through");
    if (field->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return;
    // No focus from the wheel itself, or the first turn would focus the field and the next change it.
    if (field->focusPolicy() == Qt::WheelFocus)
        field->setFocusPolicy(Qt::StrongFocus);
    auto* filter = new WheelPassThrough(field);
    filter->setObjectName(name);
    field->installEventFilter(filter);
}

} // namespace tessary
