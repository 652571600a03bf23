/*
 * Connects a running call's overlay to the session, the chat and the voice object, and downloads
 * files shared in the call. The session and chat are looked up through the covered widget when
 * needed, while follow() keeps one set of connections to whichever pair it found last. A file goes
 * from openLink() or openFile() to fetchFile(), which waits for the bytes, writes them below
 * directory_ and hands the path to the desktop. resetCallContent() ends that path on a new call id
 * or token by advancing fileGeneration_, which pending downloads are checked against.
 */
#include "Tessary/features/voice/LiveCallScreen.h"

#include "Tessary/api/ConversationAPI.h"
#include "Tessary/features/voice/ConversationLiveFiles.h"
#include "Tessary/features/voice/ConversationLiveVoice.h"
#include "Tessary/features/voice/LiveCallPresentation.h"
#include "Tessary/features/voice/ui/ConversationLiveCallOverlay.h"
#include "Tessary/state/AppState.h"
#include "Tessary/state/ScreenEnvironment.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/PreviewCopies.h"
#include "TessaryCore/base/PrivateFiles.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/conversation/store/ConversationStore.h"

#include <QDesktopServices>
#include <QDir>
#include <QWidget>

namespace tessary {

LiveCallScreen::LiveCallScreen(QWidget* covered, ConversationLiveVoice& voice, QObject* parent)
    : QObject(parent), covered_(covered), voice_(&voice),
      // Files opened during a call are staged among the run's preview copies.
      directory_(PreviewCopies::shared().pathFor(uuidUpper(QUuid::createUuid())))
{
    // callChanged may fire while the id stays the same, so the id is compared first; without that,
    // files of the running call would be deleted under the user.
    connect(&voice, &ConversationLiveVoice::callChanged, this, [this] {
        const auto id = voice_ ? voice_->callID() : std::nullopt;
        if (id != lastCallID_) {
            lastCallID_ = id;
            resetCallContent();
        }
    });
    // The call already present is the baseline, so its next signal with the same id resets
    // nothing.
    lastCallID_ = voice.callID();
}

ConversationLiveCallOverlay* LiveCallScreen::overlay(QWidget* covered, ConversationLiveVoice& voice, bool enabled)
{
    return new ConversationLiveCallOverlay(covered, voice, new LiveCallScreen(covered, voice), enabled);
}

LiveCallScreen::~LiveCallScreen()
{
    // The folder's name is a fresh UUID, so this removes only what this screen downloaded. A
    // folder that was never made is no error.
    QDir(directory_).removeRecursively();
}

AppState* LiveCallScreen::appState() const
{
    const ScreenEnvironment* environment = ScreenEnvironment::of(covered_.data());
    return environment ? environment->appState() : nullptr;
}

ConversationStore* LiveCallScreen::store() const
{
    const ScreenEnvironment* environment = ScreenEnvironment::of(covered_.data());
    return environment ? environment->store() : nullptr;
}

// Safe to repeat: connections are made only when the object found differs from the watched one, so
// signals never arrive twice. The watched pointers turn null when their object dies, and Qt has
// dropped its connections by then.
void LiveCallScreen::follow()
{
    AppState* state = appState();
    ConversationStore* chat = store();
    // The environment is found once the overlay sits in the chat root; follow what it shows.
    if (state != watchedState_) {
        if (watchedState_)
            disconnect(watchedState_, nullptr, this, nullptr);
        watchedState_ = state;
        if (state) {
            // The token found now is the baseline for the comparison below; only a later,
            // different token clears the call's files.
            lastToken_ = state->token();
            connect(state, &AppState::didChange, this, [this](AppState::Field field) {
                if (field == AppState::Field::token && watchedState_ && watchedState_->token() != lastToken_) {
                    // Stored before the reset, so a slot that runs during contentReset and causes
                    // another token signal finds nothing new.
                    lastToken_ = watchedState_->token();
                    resetCallContent();
                }
                if (field == AppState::Field::liveVoiceRequestToken || field == AppState::Field::assistantPreferences)
                    emit changed();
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
                    emit changed();
            });
    }
}

QString LiveCallScreen::assistantName() const
{
    // With no session at hand, default preferences supply the name, and likewise the tint below.
    const AppState* state = appState();
    return (state ? state->assistantPreferences() : AssistantPreferences{}).name;
}

QColor LiveCallScreen::assistantTint() const
{
    const AppState* state = appState();
    return (state ? state->assistantPreferences() : AssistantPreferences{}).tint();
}

bool LiveCallScreen::requestWaiting() const
{
    const AppState* state = appState();
    return state && state->liveVoiceRequestToken().has_value();
}

std::optional<QString> LiveCallScreen::chatError() const
{
    const ConversationStore* chat = store();
    return chat ? chat->errorMessage() : std::nullopt;
}

void LiveCallScreen::retry()
{
    if (ConversationStore* s = store())
        s->recover();
}

// Withdraws the waiting request in the session; voice_ is not touched here.
void LiveCallScreen::end()
{
    if (AppState* state = appState())
        state->setLiveVoiceRequestToken(std::nullopt);
}

void LiveCallScreen::minimize()
{
    if (!voice_)
        return;
    // Any state but idle means there is a call to shrink. In idle there is none, so putting the
    // overlay away means withdrawing the request.
    if (voice_->state() != LiveVoice::State::idle)
        voice_->minimize();
    else if (AppState* state = appState())
        state->setLiveVoiceRequestToken(std::nullopt); // only a request waited
}

void LiveCallScreen::openLink(const QUrl& url)
{
    using LiveCallPresentation::LinkTarget;
    switch (LiveCallPresentation::linkTarget(url)) {
    case LinkTarget::ignore: return;
    case LinkTarget::file: {
        ConversationFile file;
        // path() decodes percent escapes while the address keeps them: a path ending in
        // "/my%20notes.pdf" gives the name "my notes.pdf" and an address still holding "%20".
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

void LiveCallScreen::openFile(const ConversationFile& file)
{
    AppState* state = appState();
    const auto token = state ? state->token() : std::nullopt;
    const auto callID = voice_ ? voice_->callID() : std::nullopt;
    // A download belongs to one token and one call. Without both it is not started, and no error
    // is shown.
    if (!token || !callID)
        return;
    fileError_.reset();
    // Advancing before fetchFile() builds its guard makes this the current request and any earlier
    // download outdated.
    fileGeneration_.advance();
    fetchFile(file, *token, *callID);
}

// The arguments are taken by value because the coroutine outlives its caller: openLink(), for one,
// passes a file that lives on its own stack.
QCoro::Task<> LiveCallScreen::fetchFile(ConversationFile file, QString token, QUuid callID)
{
    // A newer request, another call or another session: the result is dropped.
    auto guard = GenerationGuard(this, {&fileGeneration_}).account([this] {
        const AppState* state = appState();
        return state ? state->token() : std::nullopt;
    });
    auto loading = ConversationLiveFiles::loadFileData(ConversationAPI::shared(), file, token);
    auto bytes = co_await guardedAwait(std::move(guard), std::move(loading));
    // An empty result means the guard dropped it, so it is tested before any member is read. The
    // call id is not part of the guard and is compared here. Either way the coroutine ends without
    // a signal, since the user has moved on.
    if (!bytes || !voice_ || voice_->callID() != callID)
        co_return;
    bool failed = bytes.failed();
    QString path;
    if (!failed) {
        // A folder of its own for each download lets two files named "report.pdf" exist side by
        // side.
        const QString folder = directory_ + u'/' + uuidUpper(QUuid::createUuid());
        const auto privateFolder = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        // mkpath() also makes directory_ again after a reset removed it, so both levels need their
        // permissions set each time. The chain stops at the first failure, and nothing is written
        // unless both folders are restricted to the owner.
        failed = !QDir().mkpath(folder) || !QFile::setPermissions(directory_, privateFolder)
                 || !QFile::setPermissions(folder, privateFolder);
        path = folder + u'/' + LiveCallPresentation::downloadName(file.filename);
        failed = failed || !PrivateFiles::write(path, *bytes);
    }
    if (failed) {
        fileError_ = QStringLiteral("Try opening this file again.");
        emit fileFailed();
        co_return;
    }
    emit fileOpened(path);
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void LiveCallScreen::resetCallContent()
{
    // Advancing comes first, so a download still in flight is outdated before its folder goes and
    // cannot fill it again. The error is cleared before the signal, so listeners that ask for
    // fileError() find none.
    fileGeneration_.advance();
    fileError_.reset();
    emit contentReset();
    QDir(directory_).removeRecursively();
}

} // namespace tessary
