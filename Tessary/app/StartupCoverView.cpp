/*
 * Paints the startup cover and shows an avatar or a spinner on it, plus a late hint with a
 * sign-out button. A borrowed presentation object holds the state. Its changes, the scene flag and
 * finished avatar or spinner fades lead to sync(), which chooses visibility and fade targets, and
 * then layoutFrame() places the children for the current moment. The frame timer repeats just
 * layoutFrame(), and runs only while the cover is visible, the scene active and motion not
 * reduced.
 */
#include "Tessary/app/StartupCoverView.h"

#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/ProgressSpinner.h"
#include "QuibbCharacter/QuibbAvatarView.h"
#include "Tessary/ui/style/Palette.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace tessary {

namespace {
// The platform's regular indeterminate indicator.
constexpr int kProgressSide = 32;
} // namespace

StartupCoverView::StartupCoverView(QuibbStartupPresentation* presentation, std::function<void()> signOut,
                                   QWidget* parent)
    : QWidget(parent), presentation_(presentation), signOut_(std::move(signOut))
{
    setAccessibleName(QStringLiteral("Opening your chat"));
    avatar_ =
        new QuibbAvatarView(QuibbAvatarReaction::blink, false, false, QColor(0x75, 0xF0, 0x6F), 1.55, false, this);
    progress_ = new ProgressSpinner(kProgressSide, Palette::secondaryText(), this);
    avatarEffect_ = new QGraphicsOpacityEffect(avatar_);
    avatar_->setGraphicsEffect(avatarEffect_);
    progressEffect_ = new QGraphicsOpacityEffect(progress_);
    progress_->setGraphicsEffect(progressEffect_);
    avatarFade_ = new QPropertyAnimation(avatarEffect_, "opacity", this);
    progressFade_ = new QPropertyAnimation(progressEffect_, "opacity", this);
    // The background is painted by this widget and has no effect object to animate, so a plain
    // variant animation feeds backgroundOpacity_ and asks for a repaint at each step.
    backgroundFade_ = new QVariantAnimation(this);
    connect(backgroundFade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        backgroundOpacity_ = value.toReal();
        update();
    });
    // Primed before the first sync(), so that a look already known at construction is not taken
    // for a change and cross-faded.
    showedAvatar_ = presentation_->showsAvatar();
    // A finished fade-out hides what it faded.
    connect(avatarFade_, &QAbstractAnimation::finished, this, &StartupCoverView::sync);
    connect(progressFade_, &QAbstractAnimation::finished, this, &StartupCoverView::sync);

    hint_ = new QWidget(this);
    auto* layout = new QVBoxLayout(hint_);
    layout->setSpacing(16);
    // Kit widgets, not style sheets: their ink follows the appearance, and no sheet brings Qt's style-sheet style.
    auto* text =
        new MiniDesignLabel(QStringLiteral("Opening your chat\u2026"), font(), Palette::secondaryText(), hint_);
    text->setWordWrap(false);
    text->setAlignment(Qt::AlignCenter);
    auto* button = new KitTextButton(QStringLiteral("Sign out"), font(), 44, 0, hint_);
    button->setInk(Palette::secondaryText());
    button->setPadding(QMargins(12, 0, 12, 0));
    button->setAlignment(Qt::AlignCenter);
    connect(button, &QAbstractButton::clicked, this, [this] {
        if (signOut_)
            signOut_();
    });
    layout->addWidget(text);
    layout->addWidget(button, 0, Qt::AlignHCenter);

    // Integer division gives 16 ms, a little over 60 frames a second.
    frameTimer_.setInterval(1000 / 60);
    connect(&frameTimer_, &QTimer::timeout, this, &StartupCoverView::layoutFrame);
    started_.start();
    connect(presentation_, &QuibbStartupPresentation::changed, this, &StartupCoverView::sync);
    // The presentation has no timer of its own here: it asks for a wake-up and gets its generation
    // number back unchanged. With the presentation as context, a shot still pending when it is
    // destroyed does not fire.
    connect(presentation_, &QuibbStartupPresentation::wakeRequested, this, [this](int ms, quint64 generation) {
        QTimer::singleShot(ms, presentation_, [p = presentation_, generation] { p->wake(generation); });
    });
    // Has to come last, because it touches both fades, the hint and the frame timer.
    sync();
}

void StartupCoverView::setAvatarColor(QColor color)
{
    avatar_->setColor(color);
}

void StartupCoverView::setSceneActive(bool active)
{
    sceneActive_ = active;
    sync();
}

// Compares the presentation with showedAvatar_ and wasDocking_ to tell a new change from a repeat.
// A second call in the middle of docking therefore starts no fade and leaves the running ones
// alone.
void StartupCoverView::sync()
{
    const bool visible = presentation_->isVisible();
    setVisible(visible);
    // During docking clicks reach the chat below.
    setAttribute(Qt::WA_TransparentForMouseEvents, presentation_->docking());
    if (visible)
        raise();
    const bool avatar = presentation_->showsAvatar();
    const bool reduceMotion = presentation_->inputs().reduceMotion;
    const bool docking = presentation_->docking();
    avatar_->setMoving(!reduceMotion && sceneActive_);
    // With normal motion the avatar stays at 1 while docking, since it travels to its destination.
    // With reduced motion it has no flight, so its target becomes 0 and it fades with the cover.
    const qreal avatarTarget = avatar && !(reduceMotion && docking) ? 1 : 0;
    const qreal progressTarget = !avatar && !docking ? 1 : 0;
    if (avatar != showedAvatar_) {
        // The avatar takes the progress indicator's place once the assistant's look is known.
        const int ms = reduceMotion || !visible ? 0 : crossFadeMs;
        // A duration of 0 makes fade() set the end value at once, which suits a hidden cover as
        // well as reduced motion.
        fade(avatarFade_, avatarTarget, ms, QEasingCurve::InOutQuad);
        fade(progressFade_, progressTarget, ms, QEasingCurve::InOutQuad);
    } else if (docking && !wasDocking_) {
        // The cover fades away while the avatar flies into the header (or, with reduced motion, fades too).
        const int ms = reduceMotion ? QuibbStartupPresentation::reducedDockMs : QuibbStartupPresentation::dockMs;
        fade(backgroundFade_, 0, ms, QEasingCurve::OutCubic);
        fade(progressFade_, progressTarget, ms, QEasingCurve::OutCubic);
        fade(avatarFade_, avatarTarget, ms, QEasingCurve::OutCubic);
    } else if (!docking) {
        // Outside docking the cover is fully opaque again, also when it returns after an earlier
        // docking. The two checks below leave a running cross-fade alone; without them any sync()
        // during those 200 ms would cut it short.
        fade(backgroundFade_, 1, 0, QEasingCurve::Linear);
        if (avatarFade_->state() != QAbstractAnimation::Running)
            fade(avatarFade_, avatarTarget, 0, QEasingCurve::Linear);
        if (progressFade_->state() != QAbstractAnimation::Running)
            fade(progressFade_, progressTarget, 0, QEasingCurve::Linear);
    }
    showedAvatar_ = avatar;
    wasDocking_ = docking;
    // The outgoing widget stays visible until its fade ends. The finished signal then calls sync()
    // again, which finds the animation stopped and hides the widget.
    avatar_->setVisible(avatar || avatarFade_->state() == QAbstractAnimation::Running);
    progress_->setVisible(!avatar || progressFade_->state() == QAbstractAnimation::Running);
    hint_->setVisible(presentation_->showSlowHint());
    const bool animating = visible && (sceneActive_ && !presentation_->inputs().reduceMotion);
    if (animating && !frameTimer_.isActive())
        frameTimer_.start();
    else if (!animating)
        frameTimer_.stop();
    layoutFrame();
    update();
}

// Shared by the three fades. It starts from the opacity of this moment, so a fade interrupted at
// 0.4 goes on from 0.4 without a jump.
void StartupCoverView::fade(QVariantAnimation* animation, qreal to, int ms, QEasingCurve::Type curve)
{
    animation->stop();
    if (ms <= 0) {
        if (animation == backgroundFade_) {
            backgroundOpacity_ = to;
            update();
        } else {
            // The cast holds because the background, the one fade that is not a property
            // animation, was handled in the branch above.
            auto* property = static_cast<QPropertyAnimation*>(animation);
            property->targetObject()->setProperty(property->propertyName(), to);
        }
        return;
    }
    animation->setStartValue(animation == backgroundFade_ ? backgroundOpacity_
                             : animation == avatarFade_   ? avatarEffect_->opacity()
                                                          : progressEffect_->opacity());
    animation->setEndValue(to);
    animation->setDuration(ms);
    animation->setEasingCurve(curve);
    animation->start();
}

// isVisibleTo() asks whether the avatar would show if the cover did, so the answer does not depend
// on the window being on screen.
qreal StartupCoverView::avatarOpacity() const
{
    return avatar_->isVisibleTo(this) ? avatarEffect_->opacity() : 0;
}
qreal StartupCoverView::progressOpacity() const
{
    return progress_->isVisibleTo(this) ? progressEffect_->opacity() : 0;
}

QList<QAbstractAnimation*> StartupCoverView::runningFades() const
{
    QList<QAbstractAnimation*> running;
    for (QAbstractAnimation* a :
         {static_cast<QAbstractAnimation*>(avatarFade_), static_cast<QAbstractAnimation*>(progressFade_),
          static_cast<QAbstractAnimation*>(backgroundFade_)})
        if (a->state() == QAbstractAnimation::Running)
            running << a;
    return running;
}

void StartupCoverView::layoutFrame()
{
    // Places the children by hand, as the cover has no layout. Time since docking is in seconds: a
    // start at 1000 ms read at 1250 ms gives 0.25, and it stays empty before docking.
    const QSizeF size = this->size();
    const QPointF origin = QuibbStartupPresentation::origin(size);
    std::optional<double> sinceDocking;
    if (const auto startedAt = presentation_->dockingStartedAt())
        sinceDocking = (presentation_->nowMs() - *startedAt) / 1000.0;
    const auto frame =
        QuibbStartupAvatar::frame(started_.elapsed() / 1000.0, sinceDocking, presentation_->inputs().reduceMotion,
                                  sceneActive_, origin, presentation_->destination(size));
    avatar_->setScale(frame.scale);
    // The frame gives a centre but move() takes the top left corner: a centre at x 200 and a width
    // of 80 give 160.
    avatar_->move((frame.centre - QPointF(avatar_->width() / 2.0, avatar_->height() / 2.0)).toPoint());
    progress_->move((origin - QPointF(progress_->width() / 2.0, progress_->height() / 2.0)).toPoint());
    // The hint must take its natural size first, because centring it below uses its width and
    // height.
    hint_->adjustSize();
    const QPointF hintCentre = QuibbStartupPresentation::hintCentre(size);
    hint_->move((hintCentre - QPointF(hint_->width() / 2.0, hint_->height() / 2.0)).toPoint());
}

void StartupCoverView::resizeEvent(QResizeEvent*)
{
    layoutFrame();
}

void StartupCoverView::paintEvent(QPaintEvent*)
{
    // Once the fade has reached 0 nothing is painted, and the screen below shows through around
    // the avatar.
    if (backgroundOpacity_ <= 0)
        return;
    QPainter painter(this);
    painter.setOpacity(backgroundOpacity_);
    painter.fillRect(rect(), Palette::background().current());
}

} // namespace tessary
