/*
 * Turns the state of the startup presentation into widgets: an avatar, an ellipsis label and a
 * slow-start hint with a sign-out button. Changes of the presentation or of scene activity go
 * through sync(), which sets visibility and starts or stops the frame timer. The timer and resizes
 * go through layoutFrame(), which only places the children. The presentation decides what shows
 * and when; this view also runs the delayed wake-ups it asks for.
 */
#include "Tessary/shell/StartupCoverView.h"

#include "Tessary/shell/QuibbAvatarGlyph.h"
#include "Tessary/shell/Theme.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace tessary {

StartupCoverView::StartupCoverView(QuibbStartupPresentation* presentation, std::function<void()> signOut,
                                   QWidget* parent)
    : QWidget(parent), presentation_(presentation), signOut_(std::move(signOut))
{
    setAccessibleName(QStringLiteral("Opening your chat"));
    avatar_ = new QuibbAvatarGlyph(QColor(0x75, 0xF0, 0x6F), 1.55, this);
    progress_ = new QLabel(QStringLiteral("\u2026"), this);
    progress_->setAlignment(Qt::AlignCenter);

    hint_ = new QWidget(this);
    auto* layout = new QVBoxLayout(hint_);
    layout->setSpacing(16);
    auto* text = new QLabel(QStringLiteral("Opening your chat\u2026"), hint_);
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::secondaryText().current().name()));
    auto* button = new QPushButton(QStringLiteral("Sign out"), hint_);
    button->setFlat(true);
    button->setMinimumHeight(44);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; }").arg(Theme::secondaryText().current().name()));
    connect(button, &QPushButton::clicked, this, [this] {
        if (signOut_)
            signOut_();
    });
    layout->addWidget(text);
    layout->addWidget(button, 0, Qt::AlignHCenter);

    // Integer division gives 16 ms, so the timer aims at about 62 ticks a second.
    frameTimer_.setInterval(1000 / 60);
    connect(&frameTimer_, &QTimer::timeout, this, &StartupCoverView::layoutFrame);
    // Has to run before the sync() below, because layoutFrame() reads the elapsed time.
    started_.start();
    connect(presentation_, &QuibbStartupPresentation::changed, this, &StartupCoverView::sync);
    // The presentation is the timer's context, so a pending wake is dropped if the presentation is
    // destroyed first. The generation goes back to it unchanged.
    connect(presentation_, &QuibbStartupPresentation::wakeRequested, this, [this](int ms, quint64 generation) {
        QTimer::singleShot(ms, presentation_, [p = presentation_, generation] { p->wake(generation); });
    });
    sync();
}

void StartupCoverView::setAvatarColor(QColor color) { avatar_->setColor(color); }

void StartupCoverView::setSceneActive(bool active)
{
    sceneActive_ = active;
    sync();
}

void StartupCoverView::sync()
{
    const bool visible = presentation_->isVisible();
    setVisible(visible);
    // During docking clicks reach the chat below.
    setAttribute(Qt::WA_TransparentForMouseEvents, presentation_->docking());
    if (visible)
        raise();
    const bool avatar = presentation_->showsAvatar();
    // With reduced motion the avatar is hidden as soon as docking starts instead of being shown on
    // its way to the destination.
    avatar_->setVisible(avatar && !(presentation_->inputs().reduceMotion && presentation_->docking()));
    avatar_->setMoving(!presentation_->inputs().reduceMotion && sceneActive_);
    progress_->setVisible(!avatar && !presentation_->docking());
    hint_->setVisible(presentation_->showSlowHint());
    const bool animating = visible && (sceneActive_ && !presentation_->inputs().reduceMotion);
    // Starting a running QTimer restarts its interval, so frequent changes could otherwise keep
    // delaying the next frame.
    if (animating && !frameTimer_.isActive())
        frameTimer_.start();
    else if (!animating)
        frameTimer_.stop();
    // Runs even when the timer is stopped, so a still cover is laid out too.
    layoutFrame();
    update();
}

void StartupCoverView::layoutFrame()
{
    const QSizeF size = this->size();
    const QPointF origin = QuibbStartupPresentation::origin(size);
    // Stays empty until docking has begun; afterwards it holds seconds, so 250 ms since the start
    // become 0.25.
    std::optional<double> sinceDocking;
    if (const auto startedAt = presentation_->dockingStartedAt())
        sinceDocking = (presentation_->nowMs() - *startedAt) / 1000.0;
    const auto frame = QuibbStartupAvatar::frame(started_.elapsed() / 1000.0, sinceDocking,
                                                 presentation_->inputs().reduceMotion, sceneActive_, origin,
                                                 presentation_->destination(size));
    avatar_->setScale(frame.scale);
    // move() takes the top-left corner, so half the size is subtracted: a centre of (480, 300) and
    // a 100 by 100 glyph give (430, 250). The scale is set first because the size is read here.
    avatar_->move((frame.centre - QPointF(avatar_->width() / 2.0, avatar_->height() / 2.0)).toPoint());
    progress_->adjustSize();
    progress_->move((origin - QPointF(progress_->width() / 2.0, progress_->height() / 2.0)).toPoint());
    hint_->adjustSize();
    const QPointF hintCentre = QuibbStartupPresentation::hintCentre(size);
    hint_->move((hintCentre - QPointF(hint_->width() / 2.0, hint_->height() / 2.0)).toPoint());
}

void StartupCoverView::resizeEvent(QResizeEvent*) { layoutFrame(); }

void StartupCoverView::paintEvent(QPaintEvent*)
{
    // Nothing is filled while docking, so the screen below shows through around the avatar.
    if (presentation_->docking())
        return;
    QPainter painter(this);
    painter.fillRect(rect(), Theme::background().current());
}

} // namespace tessary
