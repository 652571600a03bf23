#pragma once

#include "Tessary/ui/kit/KitBinding.h"

#include <QLineEdit>

#include <functional>
#include <optional>

namespace tessary {

// The keyboards a field can ask the input method for.
enum class KeyboardType { standard, emailAddress, url, numberPad, phonePad, decimalPad };

// A one-line field whose keyboard may change while it is edited, with an autofill content type, a
// placeholder in the theme's colour, focus bound both ways and an action on Return. Every write of
// the focus binding, and every focus change made for it, waits for a later turn of the event loop,
// so neither happens while the owner is updating the field.
class KeyboardSwitchingTextField : public QLineEdit {
    Q_OBJECT
public:
    struct Fields {
        QString placeholder;
        KitBinding<QString> text;
        KeyboardType keyboardType = KeyboardType::standard;
        std::optional<QString> textContentType;
        std::function<void()> onSubmit;
        KitBinding<bool> isFocused;
    };

    explicit KeyboardSwitchingTextField(Fields fields, QWidget* parent = nullptr);
    // A field whose owner follows it through the signals below rather than bindings.
    KeyboardSwitchingTextField(const QString& placeholder, QWidget* parent);

    // Takes or gives up the keyboard focus at once.
    void setFocused(bool focused);

    // Brings the field in line with new fields (and the bound values as they are now).
    void update(Fields fields);
    void update() { update(fields_); }

    KeyboardType keyboardType() const { return keyboardType_; }
    const std::optional<QString>& textContentType() const { return textContentType_; }
    // How often the input method was asked to switch the keyboard of a focused field.
    int keyboardReloads() const { return keyboardReloads_; }

    static Qt::InputMethodHints hints(KeyboardType type);
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

signals:
    void focusChanged(bool focused);
    // Return was pressed.
    void submitted();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void applyColours();
    void later(std::function<void()> work);

    Fields fields_;
    KeyboardType keyboardType_ = KeyboardType::standard;
    bool keyboardSet_ = false;
    std::optional<QString> textContentType_;
    int keyboardReloads_ = 0;
};

} // namespace tessary
