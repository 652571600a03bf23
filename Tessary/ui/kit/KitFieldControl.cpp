/*
 * Marks a picker or spin box with a dynamic property and sets its font, that of the line edits
 * unless one is given; isOne() reads the mark back.
 */
#include "Tessary/ui/kit/KitFieldControl.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QVariant>

namespace tessary {

namespace {

constexpr const char* key = "kitFieldControl";

void mark(QWidget& control, const QFont& font)
{
    control.setProperty(key, true);
    control.setFont(font);
    control.updateGeometry();
    control.update();
}

} // namespace

void KitFieldControl::apply(QComboBox& picker)
{
    // The text fields' own font, not the one the platform gives pickers.
    apply(picker, QApplication::font("QLineEdit"));
}

void KitFieldControl::apply(QComboBox& picker, const QFont& font)
{
    mark(picker, font);
}

void KitFieldControl::apply(QAbstractSpinBox& field)
{
    apply(field, QApplication::font("QLineEdit"));
}

void KitFieldControl::apply(QAbstractSpinBox& field, const QFont& font)
{
    field.setFrame(true);
    mark(field, font);
}

bool KitFieldControl::isOne(const QWidget* widget)
{
    // A widget never marked has no such property, and the invalid QVariant it returns reads as
    // false.
    return widget && widget->property(key).toBool();
}

} // namespace tessary
