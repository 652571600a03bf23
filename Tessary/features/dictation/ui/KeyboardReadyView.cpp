/*
 * Shows the notice that the microphone is on and how to swipe back. Two paths keep it current:
 * size changes and shows run relayout, which derives the scale, gaps and bottom layer from the
 * height available, while model changes, shows and a timer run refresh, which picks the
 * instruction for the present moment. The close button only clears a flag on the model; the view
 * does not hide itself.
 */
#include "Tessary/features/dictation/ui/KeyboardReadyView.h"

#include "Tessary/features/dictation/QuilletModel.h"
#include "Tessary/features/dictation/ui/QuilletActivationIllustration.h"
#include "Tessary/ui/kit/KitSurface.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QResizeEvent>
#include <QPainter>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tessary {

namespace {

// The swipe illustration, scaled about its centre inside a frame of 340 × scale points.
class ScaledIllustration : public QWidget {
public:
    explicit ScaledIllustration(QWidget* parent = nullptr) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Only the height is fixed; the width is left to the layout, and painting centres the picture
    // in it. The explicit update covers a scale change too small to alter the rounded height.
    void setScale(double scale)
    {
        scale_ = scale;
        setFixedHeight(qRound(SwipeBackIllustration::naturalSize.height() * scale));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The order matters: the origin moves to the widget's centre, then the scale applies, then
        // the picture is drawn from minus half its natural size. Its middle thus stays at the
        // centre at any scale.
        painter.translate(QRectF(rect()).center());
        painter.scale(scale_, scale_);
        SwipeBackIllustration::paint(painter,
                                     QPointF(-SwipeBackIllustration::naturalSize.width() / 2.0,
                                             -SwipeBackIllustration::naturalSize.height() / 2.0),
                                     palette());
    }

private:
    double scale_ = 1;
};

// The accent wash along the bottom edge, under the cue.
void paintBottomWash(QPainter& painter, const QRect& rect)
{
    // Both stops share one colour and differ in alpha alone, from 0 at the top to 0.18 at the
    // bottom, so about 0.09 halfway down.
    QLinearGradient wash(0, 0, 0, rect.height());
    QColor accent = Palette::kitInk().current();
    accent.setAlphaF(0);
    wash.setColorAt(0, accent);
    accent.setAlphaF(0.18);
    wash.setColorAt(1, accent);
    painter.fillRect(rect, wash);
}

QString accentHex()
{
    return Palette::kitInk().current().name();
}

} // namespace

double KeyboardReadyPresentation::illustrationScale(double height)
{
    // Grows linearly between two limits: a height of 580 or more gives 1, 410 gives 0.5, and 308
    // or less stays at 0.2.
    return std::clamp((height - 240) / 340, 0.2, 1.0);
}

QString KeyboardReadyPresentation::instruction(const std::optional<DictationSession>& current, ReferenceTime at)
{
    // No session and a session whose window has closed lead to the same text, which asks for the
    // extra tap.
    if (current && current->activationWindowIsOpen(at))
        return QStringLiteral("Swipe right here to return to your app and dictate.");
    return QStringLiteral("Swipe right here to return to your app, then tap Start Dictation.");
}

// `model` may be null: the view then shows the text for no session, and the close button does
// nothing.
KeyboardReadyView::KeyboardReadyView(QuilletModel* model, QWidget* parent) : QWidget(parent), model_(model)
{
    setObjectName(QStringLiteral("keyboard.ready"));
    setAutoFillBackground(true);
    auto* outer = flatColumn(this, 0);
    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll_, 1);
    // Keeps the scrolled content clear of the cue.
    auto* inset = new QWidget;
    // The cue's top edge lies 32 above the bottom of the view (28 high, 4 off the edge), so 36
    // leaves 4 free between it and the scroll area.
    inset->setFixedHeight(36);
    outer->addWidget(inset);

    auto* content = new QWidget;
    auto* centring = new QHBoxLayout(content);
    centring->setContentsMargins(0, 0, 0, 0);
    auto* column = new QWidget;
    column->setMaximumWidth(480);
    centring->addWidget(column);
    stack_ = new QVBoxLayout(column);
    stack_->setContentsMargins(24, 0, 24, 12);

    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("keyboard.ready.close"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setAutoRaise(true);
    close->setFixedSize(44, 44);
    setSymbolIcon(close, QStringLiteral("xmark"), Palette::secondaryText(), 17);
    close->setIconSize(QSize(20, 20));
    close_ = close;
    closeRow->addWidget(close);
    stack_->addLayout(closeRow);
    // This stretch and the one below the illustration share the spare height, which holds the
    // title and picture in between and pushes the instruction to the bottom.
    stack_->addStretch();

    auto* title = new QLabel(QStringLiteral("Microphone <span style=\"color:%1\">activated</span>").arg(accentHex()));
    title->setTextFormat(Qt::RichText);
    title->setObjectName(QStringLiteral("keyboard.ready.title"));
    title->setFont(MiniDesignText::serifFont(TextStyle::largeTitle));
    title->setAlignment(Qt::AlignHCenter);
    title->setWordWrap(true);
    stack_->addWidget(title);
    auto* illustration = new ScaledIllustration;
    // Kept as a plain QWidget because its class is local to this file. relayout casts it back, so
    // nothing but a ScaledIllustration may be stored here.
    illustration_ = illustration;
    stack_->addWidget(illustration_);
    lowerSpace_ = new QWidget;
    stack_->addWidget(lowerSpace_);
    stack_->addStretch();
    instruction_ = new QLabel;
    instruction_->setObjectName(QStringLiteral("keyboard.returnInstruction"));
    instruction_->setFont(MiniDesignText::serifFont(TextStyle::title2));
    instruction_->setAlignment(Qt::AlignHCenter);
    instruction_->setWordWrap(true);
    stack_->addWidget(instruction_);
    scroll_->setWidget(content);

    // The bottom layer takes no clicks: they reach what lies beneath.
    bottom_ = new KitSurface(paintBottomWash, this, {});
    bottom_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The cue is a child of the bottom layer, which is in no layout; relayout places both by hand.
    cue_ = new BottomEdgeSwipeCue(120, 28, Palette::kitInk(), bottom_);

    connect(close_, &QAbstractButton::clicked, this, [this] {
        if (model_)
            model_->setShowKeyboardReturnHint(false);
    });
    // The window closes through the passing of time, which need not come with a model change. The
    // tick notices it within about a quarter of a second.
    tick_.setInterval(250);
    connect(&tick_, &QTimer::timeout, this, &KeyboardReadyView::refresh);
    if (model_)
        connect(model_, &QuilletModel::changed, this, &KeyboardReadyView::refresh);
    refresh();
}

void KeyboardReadyView::refresh()
{
    const auto current = model_ ? model_->current() : std::nullopt;
    // Read once, so the text and the decision about the timer rest on the same moment.
    const ReferenceTime now = ReferenceTime::fromDateTime(QDateTime::currentDateTimeUtc());
    instruction_->setText(KeyboardReadyPresentation::instruction(current, now));
    // The quarter-second tick runs only while the activation window can still close.
    const bool open = current && current->activationWindowIsOpen(now);
    // An active timer is not started again, as that would restart its interval on each model
    // change. The tick that finds the window closed has already set the new text when it stops the
    // timer.
    if (open && isVisible() && !tick_.isActive())
        tick_.start();
    else if ((!open || !isVisible()) && tick_.isActive())
        tick_.stop();
}

// Works from the scroll viewport's height. At 410 the scale is 0.5, the spacing 12 and the lower
// gap 0; at 620 they are 1, 24 and 24.
void KeyboardReadyView::relayout()
{
    const double height = scroll_->viewport()->height();
    scale_ = KeyboardReadyPresentation::illustrationScale(height);
    static_cast<ScaledIllustration*>(illustration_)->setScale(scale_);
    stack_->setSpacing(KeyboardReadyPresentation::spacing(height));
    lowerSpace_->setFixedHeight(KeyboardReadyPresentation::compact(height) ? 0 : 24);
    // Makes the content at least as tall as the viewport, so its stretches have room to work;
    // taller content scrolls.
    scroll_->widget()->setMinimumHeight(int(height));
    // The local `height` is the viewport's, so the view's own height needs `this->`. The layer
    // covers the lowest 100, and the cue takes 68 to 96 within it.
    bottom_->setGeometry(0, this->height() - 100, width(), 100);
    cue_->setGeometry(0, 100 - 28 - 4, width(), 28);
    bottom_->raise();
}

void KeyboardReadyView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void KeyboardReadyView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    relayout();
    // The timer does not run while the view is hidden, so the text may be out of date; this
    // corrects it and starts the tick again if the window is open.
    refresh();
}

void KeyboardReadyView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    tick_.stop();
}

} // namespace tessary
