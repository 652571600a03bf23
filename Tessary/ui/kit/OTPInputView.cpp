/*
 * Shows a one-time code as a row of boxes while a hidden one-pixel line edit does the actual text
 * entry. Each change to that field passes through inputEdited, which filters it, stores it in
 * code_, repaints and emits codeChanged. Painting reads code_ and the field's focus, never the
 * field's text. Clicks and focus given to this widget are passed on to the field.
 */
#include "Tessary/ui/kit/OTPInputView.h"

#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"

#include <QEvent>
#include <QLineEdit>
#include <QPainter>

#include <algorithm>

namespace tessary {

OTPInputView::OTPInputView(int length, QWidget* parent) : QWidget(parent), length_(std::max(0, length))
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    input_ = new QLineEdit(this);
    // Invisible but still able to take the focus, the keys and pasted text.
    input_->setGeometry(0, 0, 1, 1);
    input_->setFrame(false);
    // Clear in every appearance: no colour of the moment to keep, so a palette rather than a sheet.
    QPalette clear = input_->palette();
    for (QPalette::ColorRole role :
         {QPalette::Base, QPalette::Text, QPalette::Highlight, QPalette::HighlightedText, QPalette::PlaceholderText})
        clear.setColor(role, Qt::transparent);
    input_->setPalette(clear);
    input_->setInputMethodHints(Qt::ImhDigitsOnly | Qt::ImhNoPredictiveText | Qt::ImhSensitiveData);
    // Focus lands on the field rather than on this widget, so its focus events must be watched
    // from here.
    input_->installEventFilter(this);
    setFocusProxy(input_);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    connect(input_, &QLineEdit::textChanged, this, &OTPInputView::inputEdited);
}

// setText already triggers inputEdited when the text differs. The direct call is harmless then,
// because a code equal to code_ returns before any signal.
void OTPInputView::setCode(const QString& code)
{
    input_->setText(code);
    inputEdited(input_->text());
}

void OTPInputView::inputEdited(const QString& text)
{
    const QString filtered = filteredOneTimeCode(text, length_);
    if (filtered != text) {
        // Writing back the filtered text runs this once more with text that passes unchanged.
        input_->setText(filtered);
        // The nested call has already stored and announced the code, so going on would only repeat
        // it. This relies on the filter leaving its own output unchanged.
        return;
    }
    // The cursor is kept at the end so that typing appends, which matches the highlight on the
    // next empty box.
    input_->setCursorPosition(static_cast<int>(filtered.size()));
    if (filtered == code_)
        return;
    code_ = filtered;
    update();
    emit codeChanged(code_);
}

// The next box to fill has the index of the code's length: two characters make box 2, the third,
// active. A full code or a field without focus has none.
std::optional<int> OTPInputView::activeIndex() const
{
    if (!input_->hasFocus() || code_.size() >= length_)
        return std::nullopt;
    return static_cast<int>(code_.size());
}

QRect OTPInputView::boxRect(int index) const
{
    if (length_ <= 0)
        return {};
    // Six boxes have five gaps between them; what remains is shared equally, then held between 1
    // and boxMaxWidth. Any width left over is split on both sides, so the row stays centred.
    const int available = (width() - boxSpacing * (length_ - 1)) / length_;
    const int w = std::clamp(available, 1, boxMaxWidth);
    const int total = w * length_ + boxSpacing * (length_ - 1);
    const int left = (width() - total) / 2;
    const int top = (height() - boxHeight) / 2;
    return QRect(left + index * (w + boxSpacing), top, w, boxHeight);
}

QSize OTPInputView::sizeHint() const
{
    return QSize(boxMaxWidth * length_ + boxSpacing * std::max(0, length_ - 1), boxHeight);
}

QSize OTPInputView::minimumSizeHint() const
{
    // Boxes may shrink to 24 each, while the gaps keep their full size.
    return QSize(length_ * 24 + boxSpacing * std::max(0, length_ - 1), boxHeight);
}

void OTPInputView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Read once, so that every box in a pass is drawn for the same appearance.
    const ThemeTraits traits = Theme::traits();
    const std::optional<int> active = activeIndex();
    QFont digitFont = MiniDesignText::systemFont(24, QFont::DemiBold);
    digitFont.setFamilies({QStringLiteral("monospace")});
    digitFont.setStyleHint(QFont::Monospace);
    painter.setFont(digitFont);
    for (int i = 0; i < length_; ++i) {
        const QRectF box = boxRect(i);
        KitPainting::fill(painter, box, cornerRadius, Palette::surface().resolved(traits));
        // An empty optional equals no index, so no box is highlighted when none is active.
        const bool isActive = active == i;
        const double line = isActive ? 1.5 : 1.0;
        painter.setPen(
            QPen(isActive ? Palette::accent().resolved(traits) : Palette::controlOutline().resolved(traits), line));
        painter.setBrush(Qt::NoBrush);
        // A pen straddles its path. Moving the path in by half the line, 0.75 for the active box,
        // keeps the stroke inside the box, and the radius shrinks to match.
        const double inset = line / 2;
        painter.drawPath(KitPainting::continuousRect(box.adjusted(inset, inset, -inset, -inset), cornerRadius - inset));
        if (i < code_.size()) {
            painter.setPen(Palette::primaryText().resolved(traits));
            painter.drawText(box, Qt::AlignCenter, QString(code_[i]));
        }
    }
}

void OTPInputView::mousePressEvent(QMouseEvent*)
{
    input_->setFocus(Qt::MouseFocusReason);
}

// Showing the view puts the focus in the field, so a code can be typed without a click.
void OTPInputView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    input_->setFocus(Qt::OtherFocusReason);
}

bool OTPInputView::eventFilter(QObject* watched, QEvent* event)
{
    // The active box follows the hidden field's focus.
    if (watched == input_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
}

} // namespace tessary
