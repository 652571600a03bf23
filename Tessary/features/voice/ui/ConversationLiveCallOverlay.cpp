/*
 * Lays a running call over another widget, as a full screen or as a bar along the bottom edge.
 * Changes in the voice session or the call object lead to refresh(), which computes one
 * presentation value, hands it to both children and lets place() set the geometry. For the bar,
 * place() also has inset() reserve room in the covered widget's bottom margin. Shared items take
 * their own path through collectSharedItems() into the session's results, while user actions in
 * the full screen come back as callbacks on the call object.
 */
#include "Tessary/features/voice/ui/ConversationLiveCallOverlay.h"

#include "Tessary/features/voice/LiveCallScreen.h"
#include "Tessary/features/voice/ui/ConversationLiveCallBar.h"
#include "Tessary/features/voice/ui/ConversationVoiceScreen.h"
#include "Tessary/ui/kit/KitAlert.h"

#include <QApplication>
#include <QEvent>

namespace tessary {

namespace {
constexpr int barMaxWidth = 820;
constexpr int barSideMargin = 12;
constexpr int barVerticalMargin = 8;
} // namespace

ConversationLiveCallOverlay::ConversationLiveCallOverlay(QWidget* covered, ConversationLiveVoice& voice,
                                                         LiveCallScreen* call, bool enabled)
    : QWidget(covered), covered_(covered), voice_(&voice), call_(call), enabled_(enabled)
{
    // Parenting makes the overlay the owner. Children are deleted after the destructor body, so
    // the destructor can still use call_.
    call_->setParent(this);
    setObjectName(QStringLiteral("live-call-overlay"));
    setAccessibleName(QStringLiteral("Live call"));

    ConversationVoiceScreen::Actions actions;
    actions.onRetry = [this] { call_->retry(); };
    actions.openFile = [this](const ConversationFile& file) { openFile(file); };
    actions.openLink = [this](const QUrl& url) { openLink(url); };
    actions.onEnd = [this] { call_->end(); };
    actions.onMinimize = [this] { call_->minimize(); };
    screen_ = new ConversationVoiceScreen(voice, std::move(actions), this);
    bar_ = new ConversationLiveCallBar(voice, this);

    connect(&voice, &ConversationLiveVoice::stateChanged, this, &ConversationLiveCallOverlay::refresh);
    connect(&voice, &ConversationLiveVoice::minimizedChanged, this, &ConversationLiveCallOverlay::refresh);
    connect(&voice, &ConversationLiveVoice::sharedItemsChanged, this, &ConversationLiveCallOverlay::collectSharedItems);
    connect(call_, &LiveCallScreen::changed, this, &ConversationLiveCallOverlay::refresh);
    connect(call_, &LiveCallScreen::contentReset, this, &ConversationLiveCallOverlay::closeAlerts);
    connect(call_, &LiveCallScreen::fileFailed, this, &ConversationLiveCallOverlay::showFileError);
    connect(call_, &LiveCallScreen::fileOpened, this, &ConversationLiveCallOverlay::fileOpened);
    // Both children exist by now, which refresh() and place() rely on when the filter calls them.
    // The two direct calls below pick up state and items that were there before the signals were
    // connected.
    covered->installEventFilter(this);
    refresh();
    collectSharedItems();
}

ConversationLiveCallOverlay::~ConversationLiveCallOverlay()
{
    call_->resetCallContent();
    // Hands back the margin the bar had taken; does nothing if the covered widget is already gone.
    inset(0);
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
    call_->follow();
    // Kept before the value is overwritten, so that focus is cleared on the switch to full screen
    // and not on later refreshes.
    const bool wasFullScreen = presentation_.fullScreen;
    const auto voiceState = voice_ ? voice_->state() : LiveVoice::State::idle;
    // The cast assigns just the base part; visible belongs to the derived struct and is worked out
    // next.
    static_cast<LiveCallPresentation::Overlay&>(presentation_) = LiveCallPresentation::Overlay::make(
        enabled_, voiceState, voice_ && voice_->minimized(), call_->requestWaiting(), call_->chatError());
    presentation_.visible = presentation_.fullScreen || presentation_.bar;

    const QString name = call_->assistantName();
    const QColor tint = call_->assistantTint();
    screen_->setAssistant(name, tint);
    bar_->setAssistant(name, tint);
    screen_->setPending(presentation_.pendingStatus, presentation_.canRetry);
    screen_->setVisible(presentation_.fullScreen);
    bar_->setVisible(presentation_.bar);
    setVisible(presentation_.visible);
    place();
    if (presentation_.visible)
        raise();
    // The full call takes over: editing in the chat below ends.
    if (presentation_.fullScreen && !wasFullScreen)
        if (QWidget* focused = QApplication::focusWidget(); focused && !isAncestorOf(focused))
            focused->clearFocus();
}

void ConversationLiveCallOverlay::place()
{
    if (!covered_)
        return;
    if (!presentation_.bar)
        inset(0);
    if (presentation_.fullScreen) {
        setGeometry(covered_->rect());
        screen_->setGeometry(rect());
        return;
    }
    if (!presentation_.bar)
        return;
    // In a widget 600 wide the bar gets min(576, 820) = 576 at x = 12; in one 1000 wide it gets
    // 820 at x = 90.
    const int width = std::min(covered_->width() - 2 * barSideMargin, barMaxWidth);
    const int height = bar_->sizeHint().height();
    const int total = height + 2 * barVerticalMargin;
    // With a bar 56 high and a widget 700 high, total is 72 and the strip starts at y = 628.
    setGeometry(0, covered_->height() - total, covered_->width(), total);
    bar_->setGeometry((covered_->width() - width) / 2, barVerticalMargin, width, height);
    inset(total);
}

void ConversationLiveCallOverlay::inset(int bottom)
{
    // The bar stands below what it covers, which lays itself out above it and stays usable.
    if (!covered_ || bottom == inset_)
        return;
    QMargins margins = covered_->contentsMargins();
    // Swaps the bar's old share for the new one and keeps the widget's own margin: from 10, a
    // total of 72 gives 82, and a later inset(0) gives 82 - 72 + 0 = 10 again.
    margins.setBottom(margins.bottom() - inset_ + bottom);
    // Recorded before the setter, which delivers its change event at once.
    inset_ = bottom;
    covered_->setContentsMargins(margins);
}

bool ConversationLiveCallOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == covered_) {
        switch (event->type()) {
        // The filter runs before the widget's own handler, but rect() already has the new size.
        case QEvent::Resize: place(); break;
        case QEvent::ParentChange: refresh(); break;
        case QEvent::ChildAdded:
            // Later children of the covered widget must not hide the call.
            if (QObject* child = static_cast<QChildEvent*>(event)->child(); child != this && child->isWidgetType())
                raise();
            break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ConversationLiveCallOverlay::collectSharedItems()
{
    if (!enabled_ || !voice_ || !voice_->callID())
        return;
    ConversationLiveResults results = voice_->results();
    results.collect(voice_->sharedItems());
    voice_->setResults(std::move(results));
}

void ConversationLiveCallOverlay::openLink(const QUrl& url)
{
    call_->openLink(url);
}

void ConversationLiveCallOverlay::openFile(const ConversationFile& file)
{
    call_->openFile(file);
}

const std::optional<QString>& ConversationLiveCallOverlay::fileError() const
{
    return call_->fileError();
}

const QString& ConversationLiveCallOverlay::directory() const
{
    return call_->directory();
}

void ConversationLiveCallOverlay::showFileError()
{
    // A direct child of the overlay, so that closeAlerts() finds it.
    auto* alert = new KitAlert(QStringLiteral("Couldn\u2019t open file"), call_->fileError().value_or(QString()), this);
    alert->addButton(QStringLiteral("OK"), KitAlert::Role::cancel);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // Also runs when closeAlerts() closes the alert, so the error is cleared on that path too.
    connect(alert, &QDialog::finished, this, [this] { call_->clearFileError(); });
    alert->open();
}

void ConversationLiveCallOverlay::closeAlerts()
{
    for (KitAlert* alert : findChildren<KitAlert*>(Qt::FindDirectChildrenOnly))
        alert->close();
}

} // namespace tessary
