#include "Tessary/features/money/ui/NativeMoneyKeypad.h"

#include "Tessary/features/money/NaturalMoneySheet.h"
#include "Tessary/platform/HapticFeedback.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Metrics.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/style/Theme.h"
#include "TessaryCore/money/NaturalMoneyMovement.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tessary {

namespace {

constexpr double kDigitDefault = 32;
constexpr double kDigitLargest = 46;

QFont amountFont(double points)
{
    QFont font = MiniDesignText::systemFont(points, QFont::Medium);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// The amount's font: `points`, shrunk (down to 35%) until the text fits the width.
QFont amountFont(const QString& text, int width, double points)
{
    QFont font = amountFont(points);
    for (double p = points; p > points * 0.35; p -= 2) {
        font.setPointSizeF(p);
        if (QFontMetricsF(font).horizontalAdvance(text) <= width)
            break;
    }
    return font;
}

// The keypad's own decimal key, whichever it types where the layout is set ("." or ","), or nothing. A
// comma of the main keyboard is no point.
bool isKeypadDecimal(const QKeyEvent& event)
{
    return (event.modifiers() & Qt::KeypadModifier) && (event.key() == Qt::Key_Period || event.key() == Qt::Key_Comma);
}

// The colour `colour` at `opacity` over `under`, made opaque.
QColor over(const QColor& colour, const QColor& under, double opacity)
{
    const auto mix = [opacity](int top, int bottom) { return int(std::lround(bottom + (top - bottom) * opacity)); };
    return QColor(mix(colour.red(), under.red()), mix(colour.green(), under.green()), mix(colour.blue(), under.blue()));
}

// The choice capsule: white with black text in the dark scheme, black with white text in the light one.
// Dimmed as the kit's actions are, towards the page's own black or white and not the wash over it, so
// that it stays black and white and its label stays legible on any accent.
class NaturalCapsuleButton : public QPushButton {
public:
    using QPushButton::QPushButton;

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return QSize(metrics.horizontalAdvance(text()) + 40, metrics.height() + 36);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool dark = Theme::traits().dark;
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const QColor page = dark ? Qt::black : Qt::white;
        const double opacity = isEnabled() ? 1.0 : Metrics::disabledOpacity;
        KitPainting::fill(p, r, r.height() / 2, over(dark ? Qt::white : Qt::black, page, opacity));
        if (isDown())
            KitPainting::fill(p, r, r.height() / 2, KitPainting::faded(dark ? Qt::black : Qt::white, 0.15));
        p.setPen(over(dark ? Qt::black : Qt::white, page, opacity));
        p.setFont(font());
        p.drawText(r, Qt::AlignCenter, QFontMetrics(font()).elidedText(text(), Qt::ElideRight, int(r.width()) - 16));
        if (hasFocus()) {
            p.setPen(QPen(Palette::accent().current(), 2));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(2, 2, -2, -2), r.height() / 2 - 2, r.height() / 2 - 2);
        }
    }
};

} // namespace

// ---- one key ----

NaturalMoneyKey::NaturalMoneyKey(QString key, int height, QWidget* parent)
    : QAbstractButton(parent), key_(std::move(key)), height_(height)
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(NativeMoneyKeypadRules::accessibleLabel(key_));
    setMinimumSize(10, height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(height);
    press_.setStartValue(0.0);
    press_.setEndValue(1.0);
    press_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&press_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        progress_ = v.toDouble();
        update();
    });
    connect(this, &QAbstractButton::pressed, this, [this] {
        const NaturalMoneyKeyStyle style{Theme::traits().reduceMotion};
        press_.stop();
        if (style.animationMs() == 0) {
            progress_ = 1;
            update();
            return;
        }
        press_.setDirection(QAbstractAnimation::Forward);
        press_.setDuration(style.animationMs());
        press_.start();
    });
    connect(this, &QAbstractButton::released, this, [this] {
        const NaturalMoneyKeyStyle style{Theme::traits().reduceMotion};
        press_.stop();
        if (style.animationMs() == 0) {
            progress_ = 0;
            update();
            return;
        }
        press_.setDirection(QAbstractAnimation::Backward);
        press_.setDuration(style.animationMs());
        press_.start();
    });
}

void NaturalMoneyKey::setKeyHeight(int height)
{
    height_ = height;
    setFixedHeight(height);
}

double NaturalMoneyKey::digitPoints() const
{
    // The body text's size relative to its default follows the user's text size.
    const double scale = font().pointSizeF() > 0 ? font().pointSizeF() / QFont().pointSizeF() : 1.0;
    return std::min(kDigitDefault * scale, kDigitLargest);
}

QSize NaturalMoneyKey::sizeHint() const
{
    return QSize(96, height_);
}

void NaturalMoneyKey::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const NaturalMoneyKeyStyle style{Theme::traits().reduceMotion};
    const double scale = 1.0 - (1.0 - style.scale(true)) * progress_;
    const QPointF centre = QRectF(rect()).center();
    p.translate(centre);
    p.scale(scale, scale);
    p.translate(-centre);
    const QColor ink = Palette::primaryText().current();
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    if (progress_ > 0)
        KitPainting::fill(p, r, 24, KitPainting::faded(ink, style.fillOpacity(true) * progress_));
    if (hasFocus())
        KitPainting::strokeInside(p, r, 24, Palette::accent().current());
    if (key_ == u"delete") {
        SystemSymbol::paint(p, r, QStringLiteral("delete.left"), ink, 25);
        return;
    }
    QFont digit = MiniDesignText::systemFont(digitPoints(), QFont::Medium);
    p.setFont(digit);
    p.setPen(ink);
    p.drawText(r, Qt::AlignCenter, key_);
}

// ---- the grid ----

NativeMoneyKeypad::NativeMoneyKeypad(KitBinding<QString> amount, bool allowsDecimal, int keyHeight,
                                     HapticFeedback& haptics, QWidget* parent)
    : QWidget(parent), amount_(std::move(amount)), haptics_(haptics)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(8);
    const auto keys = NativeMoneyKeypadRules::keys(allowsDecimal);
    for (int i = 0; i < 12; ++i) {
        const QString& text = keys[size_t(i)];
        if (text.isEmpty()) {
            // Keeps the fourth row full: a clear cell without action, unseen by assistive technologies.
            blank_ = new QWidget(this);
            blank_->setFixedHeight(keyHeight);
            blank_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            blank_->setFocusPolicy(Qt::NoFocus);
            grid->addWidget(blank_, i / 3, i % 3);
            continue;
        }
        auto* key = new NaturalMoneyKey(text, keyHeight, this);
        connect(key, &QAbstractButton::clicked, this, [this, text] { press(text); });
        grid->addWidget(key, i / 3, i % 3);
        keys_.push_back(key);
    }
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);
}

void NativeMoneyKeypad::setKeyHeight(int height)
{
    for (NaturalMoneyKey* k : keys_)
        k->setKeyHeight(height);
    if (blank_)
        blank_->setFixedHeight(height);
}

NaturalMoneyKey* NativeMoneyKeypad::key(const QString& text) const
{
    for (NaturalMoneyKey* k : keys_)
        if (k->key() == text)
            return k;
    return nullptr;
}

QString NativeMoneyKeypad::keyFor(const QKeyEvent& event) const
{
    // Shortcuts stay shortcuts.
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return {};
    QString text;
    if (event.key() == Qt::Key_Backspace)
        text = QStringLiteral("delete");
    else if (event.text() == u"." || isKeypadDecimal(event))
        text = QStringLiteral(".");
    else if (event.text().size() == 1 && event.text()[0] >= u'0' && event.text()[0] <= u'9')
        text = event.text();
    return key(text) ? text : QString();
}

void NativeMoneyKeypad::keyPressEvent(QKeyEvent* event)
{
    const QString typed = keyFor(*event);
    if (typed.isEmpty()) {
        QWidget::keyPressEvent(event);
        return;
    }
    press(typed);
    event->accept();
}

void NativeMoneyKeypad::press(const QString& key)
{
    const QString current = amount_.get ? amount_.get() : QString();
    const QString next = NaturalMoneyDraft::append(key, current);
    if (next == current)
        return;
    if (amount_.set)
        amount_.set(next);
    ++feedback_;
    haptics_.impact(0.6);
    emit amountChanged();
}

// ---- the amount page ----

namespace {

// The page's sizes.
struct KeypadFit {
    int key; // the keys' height
    double amount; // the amount's points
    int spacing; // between the currency, the amount and the keys
    int margin; // above and below the column
    int top; // the least space above the currency
    int gap; // the least space between the amount and the keys
    int pinnedTop; // above and below the choice row
    int pinnedBottom;
};

// As designed, and the closest a short sheet draws it: keys a pointer still finds at once.
constexpr KeypadFit kRoomy{68, 76, 20, 24, 20, 24, 16, 24};
constexpr KeypadFit kClose{44, 40, 6, 10, 0, 4, 8, 10};
constexpr int kFitSteps = 8;

KeypadFit between(double t)
{
    const auto round = [t](int close, int roomy) { return int(std::lround(close + (roomy - close) * t)); };
    return {round(kClose.key, kRoomy.key),
            kClose.amount + (kRoomy.amount - kClose.amount) * t,
            round(kClose.spacing, kRoomy.spacing),
            round(kClose.margin, kRoomy.margin),
            round(kClose.top, kRoomy.top),
            round(kClose.gap, kRoomy.gap),
            round(kClose.pinnedTop, kRoomy.pinnedTop),
            round(kClose.pinnedBottom, kRoomy.pinnedBottom)};
}

} // namespace

NaturalMoneyKeypad::NaturalMoneyKeypad(KitBinding<QString> amount, QColor accent,
                                       std::function<void(const QString& kind)> onChoose, HapticFeedback& haptics,
                                       QWidget* parent)
    : QWidget(parent), binding_(amount), accent_(std::move(accent)), onChoose_(std::move(onChoose))
{
    // Takes the focus when it shows, so that the keyboard types the amount.
    setFocusPolicy(Qt::ClickFocus);
    auto* outer = flatColumn(this, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The tinted page shows through the scrolling column.
    QPalette clear = scroll->palette();
    clear.setColor(QPalette::Window, Qt::transparent);
    clear.setColor(QPalette::Base, Qt::transparent);
    scroll->setPalette(clear);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    column_ = new QVBoxLayout(content);
    QVBoxLayout* column = column_;
    top_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    column->addSpacerItem(top_);
    column->addStretch(1);
    currency_ = new QLabel(QStringLiteral("USD"), content);
    currency_->setTextFormat(Qt::PlainText);
    currency_->setAlignment(Qt::AlignCenter);
    currency_->setFont(MiniDesignText::font(TextStyle::subheadline, QFont::Medium));
    column->addWidget(currency_);
    amount_ = new QLabel(content);
    amount_->setTextFormat(Qt::PlainText);
    amount_->setAlignment(Qt::AlignCenter);
    amount_->setMinimumWidth(40);
    column->addWidget(amount_);
    gap_ = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    column->addSpacerItem(gap_);
    column->addStretch(1);
    grid_ = new NativeMoneyKeypad(std::move(amount), true, 68, haptics, content);
    connect(grid_, &NativeMoneyKeypad::amountChanged, this, &NaturalMoneyKeypad::refresh);
    column->addWidget(grid_);
    column->addStretch(1);
    // "Send" and "Request" stay in reach under the scrolling amount and keys, however short the sheet.
    choices_ = new QWidget(this);
    auto* row = flatRow(choices_, 12);
    send_ = new NaturalCapsuleButton(QStringLiteral("Send"), choices_);
    request_ = new NaturalCapsuleButton(QStringLiteral("Request"), choices_);
    for (QPushButton* b : {send_, request_}) {
        b->setFont(MiniDesignText::font(TextStyle::body, QFont::DemiBold));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(b, 1);
    }
    connect(send_, &QPushButton::clicked, this, [this] {
        if (onChoose_)
            onChoose_(QStringLiteral("send"));
    });
    connect(request_, &QPushButton::clicked, this, [this] {
        if (onChoose_)
            onChoose_(QStringLiteral("request"));
    });
    pinned_ = new QVBoxLayout;
    pinned_->addWidget(choices_);
    outer->addLayout(pinned_);
    apply(1);
    // Black or white against the keypad's own fill, white or black by the appearance.
    const DynamicColour ink{Qt::black, Qt::white, Qt::black, Qt::white};
    setPaletteColour(amount_, QPalette::WindowText, ink);
    setPaletteColour(currency_, QPalette::WindowText, KitPainting::faded(ink, 0.7));
    refresh();
}

void NaturalMoneyKeypad::apply(double roominess)
{
    const KeypadFit fit = between(roominess);
    grid_->setKeyHeight(fit.key);
    column_->setSpacing(fit.spacing);
    column_->setContentsMargins(24, fit.margin, 24, fit.margin);
    top_->changeSize(0, fit.top, QSizePolicy::Minimum, QSizePolicy::Fixed);
    gap_->changeSize(0, fit.gap, QSizePolicy::Minimum, QSizePolicy::Fixed);
    pinned_->setContentsMargins(24, fit.pinnedTop, 24, fit.pinnedBottom);
    amountPoints_ = fit.amount;
    // As tall as the amount at its full size: a long amount shrinks in it, moving nothing below.
    amount_->setFixedHeight(QFontMetrics(amountFont(amountPoints_)).height());
    column_->invalidate();
    pinned_->invalidate();
}

void NaturalMoneyKeypad::fit()
{
    // The roomiest sizes with which the column and the choice row fit the page, unless even the
    // closest do not: then the column scrolls.
    for (int step = kFitSteps; step >= 0; --step) {
        apply(double(step) / kFitSteps);
        if (column_->minimumSize().height() + pinned_->minimumSize().height() <= height())
            return;
    }
}

double NaturalMoneyKeypad::choiceOpacity() const
{
    return NativeMoneyKeypadRules::valid(binding_.get ? binding_.get() : QString()) ? 1.0 : Metrics::disabledOpacity;
}

void NaturalMoneyKeypad::refresh()
{
    const QString amount = binding_.get ? binding_.get() : QString();
    const QString text = NativeMoneyKeypadRules::amountText(amount);
    amount_->setText(text);
    amount_->setAccessibleName(NativeMoneyKeypadRules::amountAccessibleText(amount));
    amount_->setFont(amountFont(text, std::max(40, width() - 48), amountPoints_));
    // Dimmed, each capsule by itself, while the amount is not valid.
    choices_->setEnabled(NativeMoneyKeypadRules::valid(amount));
    update();
}

bool NaturalMoneyKeypad::typeKey(QKeyEvent* event)
{
    if (const QString typed = grid_->keyFor(*event); !typed.isEmpty()) {
        grid_->press(typed);
        return true;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    // The choice that has the focus, else "Send"; as the dimmed buttons, nothing until the amount is valid.
    QPushButton* chosen = window()->focusWidget() == request_ ? request_ : send_;
    if (chosen->isEnabled() && choices_->isEnabled())
        chosen->click();
    return true;
}

void NaturalMoneyKeypad::keyPressEvent(QKeyEvent* event)
{
    if (typeKey(event))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

void NaturalMoneyKeypad::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const bool dark = Theme::traits().dark;
    p.fillRect(rect(), dark ? Qt::black : Qt::white);
    p.fillRect(rect(), KitPainting::faded(accent_, dark ? 0.25 : 0.65));
}

void NaturalMoneyKeypad::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (event->size().height() != event->oldSize().height())
        fit();
    refresh();
}

void NaturalMoneyKeypad::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        update();
}

} // namespace tessary
