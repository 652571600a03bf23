/*
 * Builds the full call view: status, name and retry on top, the avatar with the shared results
 * over it in the middle, and the controls below. sync() turns the session's state into what is
 * shown. It is run by the session's signals, by setPending() and by a one-shot clock that it arms
 * again itself while the call has a start time. Retry, end and minimize leave through optional
 * callbacks, while the shared-items button changes the session's results directly. Paddings follow
 * the height and are set in resizeEvent().
 */
#include "Tessary/features/voice/ui/ConversationVoiceScreen.h"

#include "Tessary/ui/kit/KitLayout.h"
#include "Tessary/features/voice/ConversationLiveVoice.h"
#include "Tessary/features/voice/LiveCallPresentation.h"
#include "Tessary/features/voice/ui/ConversationLiveResultsView.h"
#include "Tessary/features/voice/ui/ConversationVoiceControls.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "QuibbCharacter/QuibbAvatarView.h"
#include "Tessary/ui/kit/WatercolorCanvas.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/style/Theme.h"

#include <QPainter>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace tessary {

ConversationVoiceScreen::ConversationVoiceScreen(ConversationLiveVoice& voice, Actions actions, QWidget* parent)
    : QWidget(parent), voice_(&voice), actions_(std::move(actions))
{
    setObjectName(QStringLiteral("live-voice-screen"));
    auto* column = paddedColumn(this, {24, 0, 24, 0}, 16);

    header_ = new QWidget(this);
    auto* header = new QVBoxLayout(header_);
    header->setSpacing(8);
    status_ =
        new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::title2), Palette::secondaryText(), header_);
    status_->setObjectName(QStringLiteral("live-voice-status"));
    status_->setAlignment(Qt::AlignCenter);
    status_->setTextFormat(Qt::PlainText);
    name_ =
        new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::largeTitle), Palette::primaryText(), header_);
    name_->setAlignment(Qt::AlignCenter);
    // The name is shown as typed, even if it contains tags.
    name_->setTextFormat(Qt::PlainText);
    name_->setWordWrap(true);
    auto* retry = new QPushButton(QStringLiteral("Retry"), header_);
    connect(retry, &QAbstractButton::clicked, this, [this] {
        // An action may be left unset; the button then does nothing.
        if (actions_.onRetry)
            actions_.onRetry();
    });
    retry_ = retry;
    header->addWidget(status_);
    header->addWidget(name_);
    header->addWidget(retry_, 0, Qt::AlignHCenter);
    column->addWidget(header_);

    // The stage: the avatar, and the shared results drawn over it.
    auto* stage = new QWidget(this);
    stage->setMinimumHeight(148);
    auto* layers = new QStackedLayout(stage);
    // The default mode shows one layer at a time; this one keeps both up, and sync() decides
    // whether the avatar is visible.
    layers->setStackingMode(QStackedLayout::StackAll);
    avatar_ = new QuibbAvatarView(QuibbAvatarReaction::blink, false, false, QColor(), 2.3, false, stage);
    auto* avatarBox = new QWidget(stage);
    auto* centred = new QVBoxLayout(avatarBox);
    centred->addWidget(avatar_, 0, Qt::AlignCenter);
    // Takes the callbacks from actions_, because the parameter was moved from in the initializer
    // list.
    results_ = new ConversationLiveResultsView(voice, actions_.openFile, actions_.openLink, stage);
    layers->addWidget(avatarBox);
    layers->addWidget(results_);
    // In this mode the layout puts its current widget, the avatar's box, on top. Raising the
    // results puts them above it, where their cards can be clicked.
    results_->raise();
    column->addWidget(stage, 1);

    auto* shared = new KitTextButton(QString(), MiniDesignText::font(TextStyle::subheadline), 44, 0, this);
    connect(shared, &QAbstractButton::clicked, this, [this] {
        if (!voice_)
            return;
        ConversationLiveResults results = voice_->results();
        // Undoes the collapse() of the results view; both set the same flag in the session.
        results.collapsed = false;
        voice_->setResults(results);
    });
    shared_ = shared;
    column->addWidget(shared_, 0, Qt::AlignHCenter);

    // The null audio session makes the controls attach to the shared one when they first need it.
    // They end the voice session themselves after this callback returns.
    controls_ = new ConversationVoiceControls(
        voice,
        [this] {
            if (actions_.onEnd)
                actions_.onEnd();
        },
        nullptr, this);
    column->addWidget(controls_);

    // Not added to the column: it floats over the header and gets its place in resizeEvent().
    auto* minimize =
        new KitSymbolButton(QStringLiteral("chevron.down"), TextStyle::body, Palette::primaryText(), 44, this);
    minimize->setObjectName(QStringLiteral("live-call-minimize"));
    minimize->setAccessibleName(QStringLiteral("Minimize call"));
    connect(minimize, &QAbstractButton::clicked, this, [this] {
        if (actions_.onMinimize)
            actions_.onMinimize();
    });
    minimize_ = minimize;

    // The running time changes on each whole second of the call, only while a started call is shown.
    clock_.setSingleShot(true);
    // A coarse timer may be several percent off, which would show as seconds changing early or
    // late.
    clock_.setTimerType(Qt::PreciseTimer);
    connect(&clock_, &QTimer::timeout, this, &ConversationVoiceScreen::sync);
    connect(&voice, &ConversationLiveVoice::stateChanged, this, &ConversationVoiceScreen::sync);
    connect(&voice, &ConversationLiveVoice::startedAtChanged, this, &ConversationVoiceScreen::sync);
    connect(&voice, &ConversationLiveVoice::speakingChanged, this, &ConversationVoiceScreen::sync);
    connect(&voice, &ConversationLiveVoice::resultsChanged, this, &ConversationVoiceScreen::sync);
    connect(&voice, &ConversationLiveVoice::activityContentChanged, this, &ConversationVoiceScreen::sync);
    // Runs sync(), so it comes after all widgets are made.
    setPending(QStringLiteral("Connecting\u2026"), false);
}

void ConversationVoiceScreen::setAssistant(const QString& name, const QColor& color)
{
    name_->setText(name);
    avatar_->setColor(color);
}

void ConversationVoiceScreen::setPending(const QString& pendingStatus, bool canRetry)
{
    // Stored, not shown directly: sync() passes it to screenStatus() along with the state and
    // start time. The retry button is set here alone, so session signals do not change it.
    pendingStatus_ = pendingStatus;
    retry_->setVisible(canRetry);
    sync();
}

void ConversationVoiceScreen::sync()
{
    // With the session gone the clock is not armed again, so the ticks end by themselves.
    if (!voice_)
        return;
    status_->setText(LiveCallPresentation::screenStatus(voice_->state(), voice_->startedAt(),
                                                        QDateTime::currentDateTimeUtc(), pendingStatus_));
    // A bare running time says little when read aloud. Before the start the name is empty and the
    // label's own text serves.
    status_->setAccessibleName(voice_->startedAt() ? QStringLiteral("Call duration") : QString());
    const QString shared = LiveCallPresentation::sharedResultsButton(voice_->results());
    shared_->setText(shared);
    shared_->setVisible(!shared.isEmpty());
    // The avatar gives way to the results while they show; it moves unless motion is reduced.
    avatar_->setVisible(!voice_->results().visible());
    // A reaction the avatar does not know falls back to still.
    avatar_->setReaction(quibbAvatarReaction(voice_->activityContent().reaction).value_or(QuibbAvatarReaction::still));
    // Waiting for permission looks the same as connecting.
    avatar_->setConnecting(voice_->state() == LiveVoice::State::connecting
                           || voice_->state() == LiveVoice::State::permission);
    // Window activity is read here and not watched, so a change is picked up at the next sync();
    // in a started call the clock brings one within about a second.
    avatar_->setMoving(!Theme::traits().reduceMotion && isActiveWindow());
    if (const auto started = voice_->startedAt())
        clock_.start(LiveCallPresentation::msUntilNextSecond(*started, QDateTime::currentDateTimeUtc()));
    else
        clock_.stop();
}

QString ConversationVoiceScreen::statusText() const
{
    return status_->text();
}

QString ConversationVoiceScreen::sharedButtonText() const
{
    // isHidden() looks at the button's own flag, so the answer holds even while the whole screen
    // is not shown; isVisible() would be false then.
    return shared_->isHidden() ? QString() : shared_->text();
}

bool ConversationVoiceScreen::retryShown() const
{
    return !retry_->isHidden();
}

void ConversationVoiceScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const double h = height();
    // The top padding goes into the header's own layout and the bottom one into the outer column,
    // whose side margins of 24 must match the constructor.
    header_->layout()->setContentsMargins(0, int(LiveCallPresentation::headerTopPadding(h)), 0, 0);
    layout()->setContentsMargins(24, 0, 24, int(LiveCallPresentation::controlsBottomPadding(h)));
    minimize_->setGeometry(16, 8, 44, 44);
    // The button covers x 16 to 59 and y 8 to 51, which overlaps the header starting at x = 24, so
    // it has to stay on top to get its clicks.
    minimize_->raise();
}

void ConversationVoiceScreen::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Painted before the child widgets, so it lies behind them. The traits are read on each paint,
    // so a repaint picks up a changed theme.
    WatercolorCanvas::paint(p, rect(), true, Theme::traits());
}

} // namespace tessary
