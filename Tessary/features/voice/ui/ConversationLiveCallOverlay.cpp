#include "Tessary/features/voice/ui/ConversationLiveCallOverlay.h"

#include "Tessary/api/ConversationAPI.h"
#include "Tessary/features/voice/ConversationLiveFiles.h"
#include "Tessary/features/voice/ui/ConversationLiveCallBar.h"
#include "Tessary/features/voice/ui/ConversationVoiceScreen.h"
#include "Tessary/state/AppState.h"
#include "Tessary/state/ScreenEnvironment.h"
#include "TessaryCore/base/PreviewCopies.h"
#include "TessaryCore/base/PrivateFiles.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/conversation/store/ConversationStore.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>

namespace tessary {

namespace {
constexpr int barMaxWidth = 820;
constexpr int barSideMargin = 12;
constexpr int barVerticalMargin = 8;
} // namespace

ConversationLiveCallOverlay::ConversationLiveCallOverlay(QWidget* covered, ConversationLiveVoice& voice, bool enabled)
    : QWidget(covered), covered_(covered), voice_(&voice), enabled_(enabled)
      // Files opened during a call are staged among the run's preview copies.
      ,
      directory_(PreviewCopies::shared().pathFor(uuidUpper(QUuid::createUuid())))
{
    setObjectName(QStringLiteral("live-call-overlay"));
    setAccessibleName(QStringLiteral("Live call"));

    ConversationVoiceScreen::Actions actions;
    actions.onRetry = [this] {
        if (ConversationStore* s = store())
            s->recover();
    };
    actions.openFile = [this](const ConversationFile& file) { openFile(file); };
    actions.openLink = [this](const QUrl& url) { openLink(url); };
    actions.onEnd = [this] {
        if (AppState* state = appState())
            state->setLiveVoiceRequestToken(std::nullopt);
    };
    actions.onMinimize = [this] {
        if (!voice_)
            return;
        if (voice_->state() != LiveVoice::State::idle)
            voice_->minimize();
        else if (AppState* state = appState())
            state->setLiveVoiceRequestToken(std::nullopt); // only a request waited
    };
    screen_ = new ConversationVoiceScreen(voice, std::move(actions), this);
    bar_ = new ConversationLiveCallBar(voice, this);

    connect(&voice, &ConversationLiveVoice::stateChanged, this, &ConversationLiveCallOverlay::refresh);
    connect(&voice, &ConversationLiveVoice::minimizedChanged, this, &ConversationLiveCallOverlay::refresh);
    connect(&voice, &ConversationLiveVoice::sharedItemsChanged, this, &ConversationLiveCallOverlay::collectSharedItems);
    connect(&voice, &ConversationLiveVoice::callChanged, this, [this] {
        const auto id = voice_ ? voice_->callID() : std::nullopt;
        if (id != lastCallID_) {
            lastCallID_ = id;
            resetCallContent();
        }
    });
    lastCallID_ = voice.callID();
    covered->installEventFilter(this);
    refresh();
    collectSharedItems();
}

ConversationLiveCallOverlay::~ConversationLiveCallOverlay()
{
    resetCallContent();
    inset(0);
}

AppState* ConversationLiveCallOverlay::appState() const
{
    const ScreenEnvironment* environment = ScreenEnvironment::of(covered_.data());
    return environment ? environment->appState() : nullptr;
}

ConversationStore* ConversationLiveCallOverlay::store() const
{
    const ScreenEnvironment* environment = ScreenEnvironment::of(covered_.data());
    return environment ? environment->store() : nullptr;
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
    AppState* state = appState();
    ConversationStore* chat = store();
    // The environment is found once the overlay sits in the chat root; follow what it shows.
    if (state != watchedState_) {
        if (watchedState_)
            disconnect(watchedState_, nullptr, this, nullptr);
        watchedState_ = state;
        if (state) {
            lastToken_ = state->token();
            connect(state, &AppState::didChange, this, [this](AppState::Field field) {
                if (field == AppState::Field::token && watchedState_ && watchedState_->token() != lastToken_) {
                    lastToken_ = watchedState_->token();
                    resetCallContent();
                }
                if (field == AppState::Field::liveVoiceRequestToken || field == AppState::Field::assistantPreferences)
                    refresh();
            });
        }
    }
    if (chat != watchedStore_) {
        if (watchedStore_)
            disconnect(watchedStore_, nullptr, this, nullptr);
        watchedStore_ = chat;
        if (chat)
            connect(chat, &ConversationStore::changed, this, [this](ConversationStore::Field field) {
                if (field == ConversationStore::Field::errorMessage)
                    refresh();
            });
    }

    const bool wasFullScreen = presentation_.fullScreen;
    const auto voiceState = voice_ ? voice_->state() : LiveVoice::State::idle;
    static_cast<LiveCallPresentation::Overlay&>(presentation_) = LiveCallPresentation::Overlay::make(
        enabled_, voiceState, voice_ && voice_->minimized(), state && state->liveVoiceRequestToken().has_value(),
        chat ? chat->errorMessage() : std::nullopt);
    presentation_.visible = presentation_.fullScreen || presentation_.bar;

    const AssistantPreferences preferences = state ? state->assistantPreferences() : AssistantPreferences{};
    screen_->setAssistant(preferences.name, preferences.tint());
    bar_->setAssistant(preferences.name, preferences.tint());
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
    const int width = std::min(covered_->width() - 2 * barSideMargin, barMaxWidth);
    const int height = bar_->sizeHint().height();
    const int total = height + 2 * barVerticalMargin;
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
    margins.setBottom(margins.bottom() - inset_ + bottom);
    inset_ = bottom;
    covered_->setContentsMargins(margins);
}

bool ConversationLiveCallOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == covered_) {
        switch (event->type()) {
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
    using LiveCallPresentation::LinkTarget;
    switch (LiveCallPresentation::linkTarget(url)) {
    case LinkTarget::ignore: return;
    case LinkTarget::file: {
        ConversationFile file;
        file.filename = url.path().section(u'/', -1);
        file.url = url.toString(QUrl::FullyEncoded);
        openFile(file);
        return;
    }
    case LinkTarget::wallet:
    case LinkTarget::page:
        // No in-app browser here: the desktop's browser shows the page.
        QDesktopServices::openUrl(url);
        return;
    }
}

void ConversationLiveCallOverlay::openFile(const ConversationFile& file)
{
    AppState* state = appState();
    const auto token = state ? state->token() : std::nullopt;
    const auto callID = voice_ ? voice_->callID() : std::nullopt;
    if (!token || !callID)
        return;
    fileError_.reset();
    fetchFile(QPointer<ConversationLiveCallOverlay>(this), file, *token, *callID, ++fileGeneration_);
}

QCoro::Task<> ConversationLiveCallOverlay::fetchFile(QPointer<ConversationLiveCallOverlay> self, ConversationFile file,
                                                     QString token, QUuid callID, qint64 generation)
{
    bool failed = false;
    QByteArray bytes;
    try {
        bytes = co_await ConversationLiveFiles::loadFileData(ConversationAPI::shared(), file, token);
    } catch (...) {
        failed = true;
    }
    // A newer request, another call or another session: the result is dropped.
    if (!self || self->fileGeneration_ != generation || !self->voice_ || self->voice_->callID() != callID)
        co_return;
    AppState* state = self->appState();
    if (!state || state->token() != token)
        co_return;
    QString path;
    if (!failed) {
        const QString folder = self->directory_ + u'/' + uuidUpper(QUuid::createUuid());
        const auto privateFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        failed = !QDir().mkpath(folder) || !QFile::setPermissions(self->directory_, privateFolder)
                 || !QFile::setPermissions(folder, privateFolder);
        path = folder + u'/' + LiveCallPresentation::downloadName(file.filename);
        failed = failed || !PrivateFiles::write(path, bytes);
    }
    if (failed) {
        self->fileError_ = QStringLiteral("Try opening this file again.");
        auto* alert = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Couldn\u2019t open file"), *self->fileError_,
                                      QMessageBox::NoButton, self.data());
        alert->setEscapeButton(alert->addButton(QStringLiteral("OK"), QMessageBox::RejectRole));
        alert->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(alert, &QMessageBox::finished, self.data(), [self] {
            if (self)
                self->fileError_.reset();
        });
        alert->open();
        co_return;
    }
    emit self->fileOpened(path);
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void ConversationLiveCallOverlay::resetCallContent()
{
    ++fileGeneration_;
    fileError_.reset();
    for (QMessageBox* alert : findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly))
        alert->close();
    QDir(directory_).removeRecursively();
}

} // namespace tessary
