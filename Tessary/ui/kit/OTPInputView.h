#pragma once

#include "TessaryCore/account/OneTimeCode.h"

#include <QWidget>

#include <optional>

class QLineEdit;

namespace tessary {

// The one-time-code field: a row of boxes, one per digit, over one hidden text field that takes the typing,
// pasting and filling in. The text it keeps is the owner's code: digits only, at most `length` of them.
class OTPInputView : public QWidget {
    Q_OBJECT
public:
    static constexpr int boxSpacing = 10;
    static constexpr int boxMaxWidth = 48;
    static constexpr int boxHeight = 58;
    static constexpr double cornerRadius = 12;

    explicit OTPInputView(int length = oneTimeCodeLength, QWidget* parent = nullptr);

    const QString& code() const { return code_; }
    // The owner's code; it goes through the same filter as typing.
    void setCode(const QString& code);
    int length() const { return length_; }
    // The box the next digit fills, while the field has the focus and the code is not complete.
    std::optional<int> activeIndex() const;
    QLineEdit* input() const { return input_; }
    QRect boxRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void codeChanged(const QString& code);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void inputEdited(const QString& text);

    int length_;
    QString code_;
    QLineEdit* input_ = nullptr;
};

} // namespace tessary
