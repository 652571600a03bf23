#pragma once

#include <QColor>

class QLineEdit;

namespace tessary {

// A text field drawn as a box: its fill, a 1-point outline, the corner radius, the inner margin on both
// sides and the text colour.
struct BoxedFieldLook {
    QColor fill;
    QColor outline;
    double radius = 12;
    int horizontalPadding = 16;
    QColor text;

    void applyTo(QLineEdit& field) const;
};

} // namespace tessary
