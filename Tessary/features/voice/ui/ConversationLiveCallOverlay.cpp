#include "Tessary/features/voice/ui/ConversationLiveCallOverlay.h"

#include "Tessary/ui/kit/KitButtons.h"
#include "Tessary/ui/kit/KitPainting.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/features/voice/VoiceStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

namespace tessary {

namespace {
constexpr int barMargin = VoiceStyle::callBarMargin;
constexpr double barRadius = VoiceStyle::callBarRadius;
} // namespace

LiveCallOverlayPresentation LiveCallOverlayPresentation::make(ConversationLiveVoice::State state, bool enabled)
{
    using State = ConversationLiveVoice::State;
    if (!enabled || state == State::idle)
        return {};
    QString status;
    switch (state) {
    case State::idle: break;
    case State::permission: status = QStringLiteral("Starting…"); break;
    case State::finishingPrevious: status = QStringLiteral("Finishing previous call…"); break;
    case State::connecting: status = QStringLiteral("Connecting…"); break;
    case State::live: status = QStringLiteral("Live"); break;
    case State::ending: status = QStringLiteral("Ending…"); break;
    }
    return {true, status, state != State::ending};
}

ConversationLiveCallOverlay::ConversationLiveCallOverlay(QWidget* covered, ConversationLiveVoice& voice, bool enabled)
    : QWidget(covered), covered_(covered), voice_(&voice), enabled_(enabled)
{
    setObjectName(QStringLiteral("live-call-overlay"));
    setAccessibleName(QStringLiteral("Live call"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(barMargin + 16, 8, barMargin + 8, barMargin + 8);
    layout->setSpacing(12);
    status_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::body, QFont::DemiBold),
                                  Palette::primaryText(), this);
    layout->addWidget(status_, 1);
    auto* end = new KitTextButton(QStringLiteral("End"), MiniDesignText::font(TextStyle::body, QFont::DemiBold), 44, 64,
                                  this);
    end->setObjectName(QStringLiteral("live-call-end"));
    end->setAccessibleName(QStringLiteral("End"));
    end->setCursor(Qt::PointingHandCursor);
    connect(end, &QAbstractButton::clicked, this, &ConversationLiveCallOverlay::endCall);
    layout->addWidget(end);
    end_ = end;

    connect(&voice, &ConversationLiveVoice::stateChanged, this, &ConversationLiveCallOverlay::refresh);
    covered->installEventFilter(this);
    refresh();
}

void ConversationLiveCallOverlay::setCallEnabled(bool enabled)
{
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    refresh();
}

void ConversationLiveCallOverlay::refresh()
{
    const auto state = voice_ ? voice_->state() : ConversationLiveVoice::State::idle;
    presentation_ = LiveCallOverlayPresentation::make(state, enabled_);
    status_->setText(presentation_.status);
    end_->setEnabled(presentation_.endEnabled);
    setAttribute(Qt::WA_TransparentForMouseEvents, !presentation_.visible);
    setVisible(presentation_.visible);
    if (presentation_.visible) {
        place();
        raise();
    }
}

void ConversationLiveCallOverlay::place()
{
    if (!covered_)
        return;
    // A bar along the bottom edge, clear of the navigation bar and its close button.
    const int height = sizeHint().height();
    setGeometry(0, covered_->height() - height, covered_->width(), height);
}

bool ConversationLiveCallOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == covered_) {
        switch (event->type()) {
        case QEvent::Resize:
            place();
            break;
        case QEvent::ChildAdded:
            // Later children of the covered widget must not hide the call.
            if (QObject* child = static_cast<QChildEvent*>(event)->child(); child != this && child->isWidgetType())
                raise();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ConversationLiveCallOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bar = QRectF(rect()).adjusted(barMargin, 0, -barMargin, -barMargin);
    KitPainting::fill(p, bar, barRadius, Palette::elevatedSurface().current());
    KitPainting::strokeInside(p, bar, barRadius, Palette::separator().current());
}

void ConversationLiveCallOverlay::endCall()
{
    if (voice_)
        voice_->end(false);
}

} // namespace tessary
