#include "Tessary/ui/kit/KeyboardSwitchingTextField.h"

namespace tessary {

KeyboardSwitchingTextField::KeyboardSwitchingTextField(const QString& placeholder, QWidget* parent) : QLineEdit(parent)
{
    setPlaceholderText(placeholder);
    connect(this, &QLineEdit::returnPressed, this, &KeyboardSwitchingTextField::submitted);
}

void KeyboardSwitchingTextField::setFocused(bool focused)
{
    if (focused && !hasFocus())
        setFocus(Qt::OtherFocusReason);
    else if (!focused && hasFocus())
        clearFocus();
}

void KeyboardSwitchingTextField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    emit focusChanged(true);
}

void KeyboardSwitchingTextField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    emit focusChanged(false);
}

} // namespace tessary
