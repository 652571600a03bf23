/*
 * Keeps a line edit and its owner's bindings in step. Typing and Return go out through the text
 * setter and onSubmit, and update() brings the bound values, placeholder and keyboard back in.
 * Focus travels both ways: update() follows the binding, and the focus events write it only when
 * it disagrees, which keeps the two from answering each other endlessly. Deferred focus work goes
 * through later().
 */
#include "Tessary/ui/kit/KeyboardSwitchingTextField.h"

#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QPointer>
#include <QTimer>

namespace tessary {

KeyboardSwitchingTextField::KeyboardSwitchingTextField(Fields fields, QWidget* parent)
    : QLineEdit(parent), fields_(std::move(fields))
{
    setFont(MiniDesignText::systemFont(16, QFont::Normal));
    applyColours();
    // textEdited fires for the user's edits but not for setText(), so a value brought in by
    // update() is not written back to the binding.
    connect(this, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (fields_.text.set)
            fields_.text.set(text);
    });
    connect(this, &QLineEdit::returnPressed, this, [this] {
        if (fields_.onSubmit)
            fields_.onSubmit();
        emit submitted();
    });
    update(fields_);
}

KeyboardSwitchingTextField::KeyboardSwitchingTextField(const QString& placeholder, QWidget* parent)
    : KeyboardSwitchingTextField(Fields{.placeholder = placeholder}, parent)
{
}

void KeyboardSwitchingTextField::setFocused(bool focused)
{
    if (focused && !hasFocus())
        setFocus(Qt::OtherFocusReason);
    else if (!focused && hasFocus())
        clearFocus();
}

// The result adds one restriction to the two common flags: emailAddress gives no automatic
// capitals, no prediction and email characters only.
Qt::InputMethodHints KeyboardSwitchingTextField::hints(KeyboardType type)
{
    // Autocorrection and automatic capitals stay off whatever the keyboard.
    Qt::InputMethodHints h = Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText;
    switch (type) {
    case KeyboardType::standard: break;
    case KeyboardType::emailAddress: h |= Qt::ImhEmailCharactersOnly; break;
    case KeyboardType::url: h |= Qt::ImhUrlCharactersOnly; break;
    case KeyboardType::numberPad: h |= Qt::ImhDigitsOnly; break;
    case KeyboardType::phonePad: h |= Qt::ImhDialableCharactersOnly; break;
    case KeyboardType::decimalPad: h |= Qt::ImhFormattedNumbersOnly; break;
    }
    return h;
}

// Hides QWidget::update(): called on this type, update() reads the bindings again, while through a
// QWidget pointer it still schedules a repaint.
void KeyboardSwitchingTextField::update(Fields fields)
{
    fields_ = std::move(fields);
    const QString bound = fields_.text.get ? fields_.text.get() : QString();
    // An equal text is left alone so the caret and selection stay.
    if (text().isEmpty() || text() != bound)
        setText(bound);
    applyColours();
    setPlaceholderText(fields_.placeholder);
    textContentType_ = fields_.textContentType;
    // The first call must set the hints even for the standard keyboard, which equals the member's
    // initial value; keyboardSet_ tells that call apart, and it counts no reload.
    if (!keyboardSet_ || keyboardType_ != fields_.keyboardType) {
        const bool changed = keyboardSet_;
        keyboardSet_ = true;
        keyboardType_ = fields_.keyboardType;
        setInputMethodHints(hints(keyboardType_));
        // A focused field switches its keyboard at once; otherwise the next edit shows it.
        if (changed && hasFocus()) {
            ++keyboardReloads_;
            QGuiApplication::inputMethod()->update(Qt::ImHints);
        }
    }

    // An unset getter reads as not wanted.
    const bool wanted = fields_.isFocused.get && fields_.isFocused.get();
    if (wanted && !hasFocus()) {
        // The binding and the focus may both change before the timer fires, so both are checked
        // again there.
        later([this] {
            if (fields_.isFocused.get && fields_.isFocused.get() && !hasFocus())
                setFocus(Qt::OtherFocusReason);
        });
    } else if (!wanted && hasFocus()) {
        later([this] {
            if (!(fields_.isFocused.get && fields_.isFocused.get()) && hasFocus())
                clearFocus();
        });
    }
}

QVariant KeyboardSwitchingTextField::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Asks an on-screen keyboard to label its Return key as Next.
    if (query == Qt::ImEnterKeyType)
        return Qt::EnterKeyNext;
    return QLineEdit::inputMethodQuery(query);
}

void KeyboardSwitchingTextField::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    emit focusChanged(true);
    // Focus taken because the binding asked for it finds the binding already true and writes
    // nothing.
    if (!(fields_.isFocused.get && fields_.isFocused.get())) {
        later([this] {
            if (fields_.isFocused.set)
                fields_.isFocused.set(true);
        });
    }
}

void KeyboardSwitchingTextField::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    emit focusChanged(false);
    if (fields_.isFocused.get && fields_.isFocused.get()) {
        later([this] {
            if (fields_.isFocused.set)
                fields_.isFocused.set(false);
        });
    }
}

void KeyboardSwitchingTextField::applyColours()
{
    setPaletteColour(this, QPalette::Text, Palette::primaryText());
    setPaletteColour(this, QPalette::Highlight, Palette::accent());
    setPaletteColour(this, QPalette::PlaceholderText, Palette::tertiaryText());
}

void KeyboardSwitchingTextField::later(std::function<void()> work)
{
    // With this as the timer's context, work still pending when the field is destroyed is dropped,
    // so the lambdas can capture this.
    QTimer::singleShot(0, this, std::move(work));
}

} // namespace tessary
