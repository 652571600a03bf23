/*
 * Shows a minimised call as a bar with a way back, a mute button and an end button. The buttons
 * act on the voice object alone and change nothing in the bar themselves; its signals then lead to
 * sync(), which reads the whole state again and updates the widgets. A one-shot timer, armed anew
 * by sync(), keeps the running time moving. The assistant's name and colour come separately
 * through setAssistant().
 */
#include "Tessary/features/voice/ui/ConversationLiveCallBar.h"

#include "Tessary/features/voice/ConversationLiveVoice.h"
#include "Tessary/features/voice/LiveCallPresentation.h"
#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/MiniAppDetailPage.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "QuibbCharacter/QuibbAvatarView.h"
#include "Tessary/ui/kit/SystemSymbol.h"
#include "Tessary/ui/style/Metrics.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace tessary {

namespace {

constexpr double radius = 28;
constexpr int returnHeight = 52;
constexpr double chevronPoints = 12;
constexpr int chevronPadding = 8;

// "chevron.up": the call is above, a press away.
class ChevronUp : public QWidget {
public:
    explicit ChevronUp(QWidget* parent) : QWidget(parent)
    {
        // The symbol's side is fractional, so it is rounded up before the 8 points of padding on
        // each side are added; rounding down could clip the symbol.
        setFixedWidth(int(std::ceil(SystemSymbol::side(chevronPoints))) + 2 * chevronPadding);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double side = SystemSymbol::side(chevronPoints);
        SystemSymbol::paint(p, QRectF((width() - side) / 2, (height() - side) / 2, side, side),
                            QStringLiteral("chevron.up"), Palette::primaryText().current(), chevronPoints, true);
    }
};

} // namespace

ConversationLiveCallBar::ConversationLiveCallBar(ConversationLiveVoice& voice, QWidget* parent)
    : QWidget(parent), voice_(&voice)
{
    setObjectName(QStringLiteral("live-call-bar"));
    auto* row = paddedRow(this, {8, 8, 8, 8}, 4);

    // The way back: the avatar, who the call is with and how long it has run, and a chevron; the
    // whole face takes the press.
    auto* face = new QWidget;
    face->setMinimumHeight(returnHeight);
    auto* faceRow = flatRow(face, 4);
    avatar_ = new QuibbAvatarView(QuibbAvatarReaction::blink, false, false, color_, 0.5, false, face);
    faceRow->addWidget(avatar_);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    title_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::subheadline, QFont::DemiBold),
                                 Palette::primaryText(), face);
    status_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::caption), Palette::primaryText(), face);
    for (MiniDesignLabel* label : {title_, status_}) {
        // The title contains the assistant's name. Plain text shows any markup in it literally
        // instead of interpreting it.
        label->setTextFormat(Qt::PlainText);
        texts->addWidget(label);
    }
    texts->setAlignment(Qt::AlignVCenter);
    // The stretch gives the texts all spare width, which pushes the chevron to the far edge.
    faceRow->addLayout(texts, 1);
    faceRow->addWidget(new ChevronUp(face));
    auto* back = new KitRowButton(face, this);
    back->layout()->setContentsMargins(0, 0, 0, 0);
    back->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    back->setObjectName(QStringLiteral("live-call-return"));
    row->addWidget(back, 1);
    back_ = back;
    connect(back, &QAbstractButton::clicked, this, [this] {
        // The voice object is held by a guarded pointer, so a press after it has gone does
        // nothing, here and in the two buttons below.
        if (voice_)
            voice_->setMinimized(false);
    });

    auto* mute = new KitDiscButton(QStringLiteral("mic.fill"), 18, this);
    mute->setObjectName(QStringLiteral("live-call-mute"));
    connect(mute, &QAbstractButton::clicked, this, [this] {
        if (voice_)
            voice_->toggleMute();
    });
    row->addWidget(mute);
    mute_ = mute;
    auto* end = new KitDiscButton(QStringLiteral("phone.down.fill"), 18, this);
    end->setFace(QStringLiteral("phone.down.fill"), Palette::destructive(), KitDiscButton::fixed(Qt::white));
    end->setObjectName(QStringLiteral("live-call-end"));
    end->setAccessibleName(QStringLiteral("End voice conversation"));
    connect(end, &QAbstractButton::clicked, this, [this] {
        if (voice_)
            voice_->end(false);
    });
    row->addWidget(end);
    end_ = end;

    // The running time changes on each whole second of the call, only while a started call is shown.
    clock_.setSingleShot(true);
    // A coarse timer may be off by 5 % of its interval, which could make the seconds tick
    // unevenly.
    clock_.setTimerType(Qt::PreciseTimer);
    connect(&clock_, &QTimer::timeout, this, &ConversationLiveCallBar::sync);
    for (auto signal : {&ConversationLiveVoice::startedAtChanged, &ConversationLiveVoice::activityContentChanged})
        connect(&voice, signal, this, &ConversationLiveCallBar::sync);
    connect(&voice, &ConversationLiveVoice::stateChanged, this, &ConversationLiveCallBar::sync);
    connect(&voice, &ConversationLiveVoice::mutedChanged, this, &ConversationLiveCallBar::sync);
    // Fills in the state of a call that was already running when the bar was made, as no signal
    // will repeat it.
    sync();
}

void ConversationLiveCallBar::setAssistant(const QString& name, const QColor& color)
{
    // The mute button's disc is tinted with color_, and sync() paints it, so the new colour is
    // stored first and sync() runs only if it differs. The avatar and the texts are set
    // regardless.
    const bool recolour = color_ != color;
    color_ = color;
    if (recolour)
        sync();
    avatar_->setColor(color);
    title_->setText(QStringLiteral("Live with ") + name);
    back_->setAccessibleName(QStringLiteral("Return to Live with ") + name);
    update();
}

QString ConversationLiveCallBar::statusText() const
{
    return status_->text();
}

// May be called at any time and as often as wanted: it derives everything from the voice object's
// present state and keeps none of its own apart from the timer. Once the voice object has gone,
// the last face stays and the timer is not armed again.
void ConversationLiveCallBar::sync()
{
    if (!voice_)
        return;
    status_->setText(
        LiveCallPresentation::barStatus(voice_->state(), voice_->startedAt(), QDateTime::currentDateTimeUtc()));
    // A still pose of what the assistant does: the bar's avatar never moves.
    avatar_->setReaction(quibbAvatarReaction(voice_->activityContent().reaction).value_or(QuibbAvatarReaction::still));
    const bool muted = voice_->muted();
    // Muting is possible only in a live call, yet the face below is still updated in other states,
    // so the button shows the right symbol while disabled.
    mute_->setEnabled(voice_->state() == LiveVoice::State::live);
    // The assistant's colour is stronger while muted, 0.25 against 0.08, so the muted state stands
    // out beyond the change of symbol.
    mute_->setFace(muted ? QStringLiteral("mic.slash.fill") : QStringLiteral("mic.fill"),
                   KitDiscButton::fixed(KitPainting::faded(color_, muted ? 0.25 : 0.08)), Palette::primaryText());
    mute_->setAccessibleName(muted ? QStringLiteral("Unmute microphone") : QStringLiteral("Mute microphone"));
    mute_->setAccessibleDescription(muted ? QStringLiteral("Muted") : QStringLiteral("Unmuted"));
    // Disabled once the call is ending, so the end cannot be asked for twice; it stays usable
    // while a call is still connecting.
    end_->setEnabled(voice_->state() != LiveVoice::State::ending);
    if (const auto started = voice_->startedAt()) {
        // Starting a running timer replaces its deadline, so a sync() caused by a signal does not
        // add a second tick. The wait is worked out from the start time on every pass, so small
        // delays do not add up over a long call.
        clock_.start(LiveCallPresentation::msUntilNextSecond(*started, QDateTime::currentDateTimeUtc()));
    } else {
        // Without a start time there is nothing to count, and a tick left from an earlier call is
        // cancelled.
        clock_.stop();
    }
}

void ConversationLiveCallBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = rect();
    KitPainting::fill(p, bar, radius, Palette::background().current());
    // Laid over the background fill, since at 0.12 opacity the assistant's colour alone would let
    // the covered content show through.
    KitPainting::fill(p, bar, radius, KitPainting::faded(color_, 0.12));
}

} // namespace tessary
