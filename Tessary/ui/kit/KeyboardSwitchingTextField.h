#pragma once

#include <QLineEdit>

namespace tessary {

// A one-line text field that tells its owner when it gains or loses the keyboard focus; Return submits.
class KeyboardSwitchingTextField : public QLineEdit {
    Q_OBJECT
public:
    explicit KeyboardSwitchingTextField(const QString& placeholder, QWidget* parent = nullptr);

    // Takes or gives up the keyboard focus.
    void setFocused(bool focused);

signals:
    void focusChanged(bool focused);
    void submitted();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace tessary
