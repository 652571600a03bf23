#include "Tessary/ui/kit/BoxedFieldLook.h"

#include <QLineEdit>

namespace tessary {

void BoxedFieldLook::applyTo(QLineEdit& field) const
{
    field.setStyleSheet(QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: %3px; "
                                       "padding: 0 %4px; color: %5; }")
                            .arg(fill.name(), outline.name())
                            .arg(radius)
                            .arg(horizontalPadding)
                            .arg(text.name()));
}

} // namespace tessary
