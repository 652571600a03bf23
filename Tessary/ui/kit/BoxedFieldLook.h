#pragma once

#include "Tessary/ui/style/Theme.h"

#include <optional>

class QLineEdit;
class QWidget;

namespace tessary {

// A text field drawn as a box: its fill, a 1-point outline, the corner radius, the inner margin on both
// sides and the text colour. The kit's style draws it from what `applyTo` leaves on the field, in the
// appearance it is drawn in.
struct BoxedFieldLook {
    DynamicColour fill;
    DynamicColour outline;
    double radius = 12;
    int horizontalPadding = 16;
    DynamicColour text;

    void applyTo(QLineEdit& field) const;
    // The look last applied to a field, if any.
    static std::optional<BoxedFieldLook> of(const QWidget* field);
};

} // namespace tessary
