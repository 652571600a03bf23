/*
 * Shows the state of a dictation session in a small floating pill and passes its button clicks
 * back to the model. Each changed signal from the model runs sync, which reads the whole state
 * again, resets texts and visibility, and then hands the levels to the waveform. A click changes
 * no widget itself; it calls the model, whose next signal brings the new look. Showing, hiding and
 * placing the window is separate work done by refresh, which nothing here connects to the signal.
 * The model is held as a plain pointer and must outlive the panel.
 */
#include "QuibbDictation/ui/RecordingPanel.h"

#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/ui/kit/KitSurface.h"
#include "QuibbDictation/ui/QuilletLogo.h"
#include "Tessary/ui/style/Theme.h"

#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace tessary {

namespace {

using Phase = RecordingPresentation::Phase;

const QColor fill(24, 47, 58);
const QColor stroke(184, 214, 163);
const QColor barColour(221, 244, 229);

// The capsule behind the pill's row.
void paintPillBody(QPainter& painter, const QRect& rect)
{
    // A one-pixel pen is centred on its path, so without the half-pixel inset half of the edge
    // would fall outside the rect. A rect 56 high gives a path 55 high with end radii of 27.5.
    const QRectF r = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(r, r.height() / 2, r.height() / 2);
    QColor body = fill;
    body.setAlphaF(0.97f);
    painter.fillPath(path, body);
    QColor edge = stroke;
    edge.setAlphaF(0.35f);
    painter.setPen(QPen(edge, 1));
    painter.drawPath(path);
}

// An indeterminate spinner that animates only while it is shown.
class Spinner : public QWidget {
public:
    explicit Spinner(QWidget* parent) : QWidget(parent)
    {
        setFixedSize(16, 16);
        timer_.setInterval(80);
        connect(&timer_, &QTimer::timeout, this, [this] {
            // Twelve steps of 30 degrees at 80 ms make one turn in 0.96 s.
            angle_ = (angle_ + 30) % 360;
            update();
        });
    }

protected:
    // Qt sends these events to a child when its window is shown or hidden too, so the timer also
    // rests while the whole panel is away.
    void showEvent(QShowEvent*) override { timer_.start(); }
    void hideEvent(QHideEvent*) override { timer_.stop(); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
        // Angles are in sixteenths of a degree and grow anticlockwise, so the minus sign turns the
        // arc clockwise. The sweep of 270 degrees leaves a quarter open, which makes the turning
        // visible.
        painter.drawArc(QRectF(2, 2, 12, 12), -angle_ * 16, 270 * 16);
    }

private:
    QTimer timer_;
    int angle_ = 0;
};

QToolButton* iconButton(const QString& glyph, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(glyph);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(22, 26);
    button->setStyleSheet(QStringLiteral("QToolButton { color: white; border: none; font-size: 13px; }"));
    return button;
}

} // namespace

// Members are initialised in the order they are declared, so shown_ is filled before target_
// copies it. As both start at the model's levels, the first follow does nothing unless the levels
// have changed since.
PillWaveform::PillWaveform(const RecordingPresentation* model, QWidget* parent)
    : QWidget(parent), model_(model), shown_(model->levels()), target_(shown_)
{
    setFixedSize(168, 28);
    setAccessibleName(QStringLiteral("Recording"));
    ease_.setDuration(90);
    ease_.setEasingCurve(QEasingCurve::OutQuad);
    ease_.setStartValue(0.0);
    ease_.setEndValue(1.0);
    // Relies on from_, shown_ and target_ having one length, which follow ensures before it starts
    // the animation. The curve is fast at first: after 45 of the 90 ms t is 0.75, so a bar going
    // from 0.2 to 0.6 stands at 0.5.
    connect(&ease_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        const double t = value.toDouble();
        for (size_t i = 0; i < shown_.size(); ++i)
            shown_[i] = from_[i] + (target_[i] - from_[i]) * t;
        update();
    });
}

// Levels outside 0 to 1 are clamped, so a bar stays between 3 and 25 pixels and fits the widget's
// 28: 0.5 gives 14, and 1.4 gives 25.
double PillWaveform::barHeight(double level)
{
    return std::clamp(level, 0.0, 1.0) * 22 + 3;
}

void PillWaveform::follow()
{
    const auto& levels = model_->levels();
    // The panel calls this on every model change, also when just the time or phase moved.
    // Comparing with the target, not with what is drawn, lets a running ease finish instead of
    // starting over.
    if (levels == target_)
        return;
    target_ = levels;
    // Off screen, or with reduced motion, the bars jump: no animation runs.
    if (Theme::traits().reduceMotion || !isVisible()) {
        // isVisible is also false while the panel around the waveform is hidden, so levels that
        // arrive then are taken at once.
        ease_.stop();
        shown_ = target_;
        update();
        return;
    }
    // Each bar eases from where it is drawn now; a new bar grows from silence.
    from_ = shown_;
    // Resizing also cuts: when the new set is shorter, the surplus bars at the end vanish at once
    // instead of shrinking.
    from_.resize(target_.size(), 0.0);
    shown_ = from_;
    // Starting an animation that is already running has no effect, so it must be stopped first to
    // run again from zero towards the new target.
    ease_.stop();
    ease_.start();
}

// Completes an interrupted ease. Otherwise the bars could reappear half-way and stay there,
// because follow ignores levels equal to the target.
void PillWaveform::hideEvent(QHideEvent*)
{
    ease_.stop();
    shown_ = target_;
}

void PillWaveform::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(barColour);
    // Each bar takes 3 pixels and a gap of 3, with no gap after the last. 28 bars need 165 pixels,
    // so the first starts at 1.5; more than 28 would run over the edges.
    const double total = static_cast<double>(shown_.size()) * 6 - 3;
    double x = (width() - total) / 2;
    for (const double level : shown_) {
        const double h = barHeight(level);
        painter.drawRoundedRect(QRectF(x, (height() - h) / 2, 3, h), 1.5, 1.5);
        x += 6;
    }
}

QString pillElapsedText(double seconds)
{
    // Infinity must be caught before the cast, since converting it to an integer is undefined; NaN
    // and negative values fail the first test and show as 0:00. Minutes don't roll over into
    // hours: 65.9 gives 1:05 and 3725 gives 62:05.
    const qint64 whole = seconds > 0 && std::isfinite(seconds) ? static_cast<qint64>(seconds) : 0;
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

// Adds the area's own origin, so the result is right on a second screen too. For a 1920 × 1040
// area at 0,0 and the 440 × 76 panel it is 740,948.
QPoint pillOrigin(const QRect& available, const QSize& panel)
{
    return {available.x() + available.width() / 2 - panel.width() / 2,
            available.y() + available.height() - 16 - panel.height()};
}

bool RecordingPanel::placedByCompositor()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Creates the widgets for all phases once; sync later just switches them on and off. The window
// has no parent, so its creator owns it.
RecordingPanel::RecordingPanel(RecordingPresentation* model)
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      model_(model)
{
    // The window flag refuses focus on later clicks, while this attribute keeps show itself from
    // activating the window.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // The window keeps a fixed size larger than the pill, so the area around the pill must be
    // see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(panelWidth, panelHeight);
    setWindowTitle(QStringLiteral("Quibb Dictation"));

    // Dark inside the pill whatever the desktop's scheme.
    QPalette dark = palette();
    dark.setColor(QPalette::WindowText, QColor(240, 240, 240));
    dark.setColor(QPalette::ButtonText, Qt::white);
    dark.setColor(QPalette::Text, QColor(240, 240, 240));
    setPalette(dark);
    QFont font = this->font();
    font.setPixelSize(13);
    font.setWeight(QFont::Medium);
    setFont(font);

    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);
    pill_ = new KitSurface(paintPillBody, this);
    pill_->setFixedHeight(56);
    outer->addWidget(pill_, 0, Qt::AlignCenter);

    auto* row = paddedRow(pill_, {16, 0, 16, 0}, 12);
    auto* logo = new QLabel(pill_);
    logo->setPixmap(QuilletLogo::artwork(28));
    logo->setFixedSize(28, 28);
    logo->setScaledContents(true);
    logo->setAccessibleName(QStringLiteral("Quibb Dictation"));
    row->addWidget(logo);

    waveform_ = new PillWaveform(model, pill_);
    row->addWidget(waveform_);
    spinner_ = new Spinner(pill_);
    row->addWidget(spinner_);
    time_ = new QLabel(pill_);
    time_->setStyleSheet(QStringLiteral("color: rgb(170,170,170);"));
    time_->setFont(QFont(QStringLiteral("monospace"), 11));
    row->addWidget(time_);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new QLabel(pill_);
    // Title and subtitle can carry the model's message; plain text keeps a message that looks like
    // markup from being rendered as such.
    title_->setTextFormat(Qt::PlainText);
    title_->setStyleSheet(QStringLiteral("color: white;"));
    subtitle_ = new QLabel(pill_);
    subtitle_->setTextFormat(Qt::PlainText);
    subtitle_->setStyleSheet(QStringLiteral("color: rgb(170,170,170); font-size: 11px;"));
    texts->addWidget(title_);
    texts->addWidget(subtitle_);
    row->addLayout(texts);

    stop_ = iconButton(QStringLiteral("■"), pill_);
    stop_->setAccessibleName(QStringLiteral("Stop recording"));
    stop_->setToolTip(QStringLiteral("Stop recording"));
    row->addWidget(stop_);
    action_ = new QPushButton(pill_);
    action_->setFlat(true);
    action_->setFocusPolicy(Qt::NoFocus);
    action_->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; font-weight: 600; }"));
    row->addWidget(action_);
    close_ = iconButton(QStringLiteral("✕"), pill_);
    row->addWidget(close_);

    connect(stop_, &QToolButton::clicked, this, [this] { model_->stop(); });
    connect(close_, &QToolButton::clicked, this, [this] {
        // The phase is read at the time of the click because one button serves both purposes; the
        // test must match the one sync uses to name the button.
        const Phase phase = model_->phase();
        if (phase == Phase::recording || phase == Phase::transcribing)
            model_->cancel();
        else
            model_->dismiss();
    });
    connect(action_, &QPushButton::clicked, this, [this] {
        // sync offers this button in two cases, ready and an error that can be retried, so any
        // other phase here means retry.
        if (model_->phase() == Phase::ready)
            model_->copy();
        else
            model_->retry();
    });
    connect(model, &RecordingPresentation::changed, this, &RecordingPanel::sync);
    // The signal reports later changes only, so the present state is applied by hand, once all the
    // widgets sync touches exist.
    sync();
}

void RecordingPanel::sync()
{
    const Phase phase = model_->phase();
    const bool recording = phase == Phase::recording;
    const bool wrapping = phase == Phase::ready || phase == Phase::error;
    waveform_->setVisible(recording);
    time_->setVisible(recording);
    time_->setText(pillElapsedText(model_->seconds()));
    spinner_->setVisible(phase == Phase::transcribing);
    stop_->setVisible(recording && model_->handsFree());

    QString title;
    QString subtitle;
    QString action;
    switch (phase) {
    case Phase::idle:
    case Phase::recording: break;
    case Phase::transcribing: title = QStringLiteral("Transcribing…"); break;
    case Phase::ready:
        title = QStringLiteral("Couldn’t insert your words");
        subtitle = QStringLiteral("Copy, then paste where you want to type.");
        action = QStringLiteral("Copy");
        break;
    case Phase::error:
        // Without a recording to retry, the message moves up into the title and no action button
        // appears, leaving just the close button.
        if (model_->canRetryRecording()) {
            title = QStringLiteral("Couldn’t transcribe");
            subtitle = model_->message();
            action = QStringLiteral("Try Again");
        } else {
            title = model_->message();
        }
        break;
    case Phase::copied: title = QStringLiteral("Copied · Paste with Ctrl+V"); break;
    }
    title_->setText(title);
    title_->setVisible(!title.isEmpty());
    title_->setWordWrap(wrapping);
    subtitle_->setText(subtitle);
    subtitle_->setVisible(!subtitle.isEmpty());
    subtitle_->setWordWrap(wrapping);
    action_->setText(action);
    action_->setVisible(!action.isEmpty());
    const bool cancels = recording || phase == Phase::transcribing;
    close_->setAccessibleName(cancels ? QStringLiteral("Cancel dictation") : QStringLiteral("Dismiss"));
    close_->setToolTip(close_->accessibleName());
    // 420 is the panel's 440 less its two margins of 10, so a long message wraps inside the
    // window. Other phases lift the cap again. The cap, texts and visibility must all be set
    // before adjustSize measures the pill.
    pill_->setMaximumWidth(wrapping ? 420 : QWIDGETSIZE_MAX);
    pill_->adjustSize();
    // Comes after setVisible above, because follow looks at the waveform's visibility to choose
    // between easing and jumping.
    waveform_->follow();
}

void RecordingPanel::refresh(const RecordingPresentation& model)
{
    if (model.phase() == Phase::idle) {
        hide();
        return;
    }
    // A pill already on screen stays put, even when the pointer has moved to another screen since.
    if (isVisible())
        return;
    // Wayland lets no program place its windows or read the pointer: the compositor puts the pill
    // where it puts a small window of its own that takes no focus.
    if (!placedByCompositor()) {
        // There may be no screen at the pointer's position, hence the fallback; with no screen at
        // all the window is shown unplaced.
        QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen)
            move(pillOrigin(screen->availableGeometry(), size()));
    }
    show();
}

QString RecordingPanel::titleText() const
{
    // isVisibleTo asks whether the label would show if the panel did, so the answer holds while
    // the panel itself is hidden.
    return title_->isVisibleTo(this) ? title_->text() : QString();
}

QString RecordingPanel::subtitleText() const
{
    return subtitle_->isVisibleTo(this) ? subtitle_->text() : QString();
}

QStringList RecordingPanel::buttonLabels() const
{
    QStringList labels;
    if (stop_->isVisibleTo(this))
        labels << stop_->accessibleName();
    if (action_->isVisibleTo(this))
        labels << action_->text();
    // Added without a test, as sync never hides the close button.
    labels << close_->accessibleName();
    return labels;
}

} // namespace tessary
