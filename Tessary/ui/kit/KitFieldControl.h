#pragma once

class QAbstractSpinBox;
class QComboBox;
class QFont;
class QWidget;

namespace tessary {

// A picker or a spin box in the look of the kit's framed text field: one rounded outline over the
// field's fill (the accent's while it has the focus), its text inside the field's padding, and the
// kit's chevrons in place of the platform's arrows. The kit's style draws the controls this was
// applied to. The text takes the text fields' font, or the one given to match the values beside it.
struct KitFieldControl {
    static void apply(QComboBox& picker);
    static void apply(QComboBox& picker, const QFont& font);
    static void apply(QAbstractSpinBox& field);
    static void apply(QAbstractSpinBox& field, const QFont& font);
    static bool isOne(const QWidget* widget);
};

} // namespace tessary
