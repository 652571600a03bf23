/*
 * Coordinates one chat page: it holds the page's view state and reacts to the app state, the
 * conversation store, the voice call, dictation and an optional companion. Handlers and setters
 * change fields, carry out side effects and then reach reevaluate, which emits changed() and
 * schedules one-off work such as taking focus, a companion's drop or a voice request. That work
 * runs on a later turn of the event loop. Remembered keys and last values tell a real change from
 * a repeat, and generation counters make work scheduled for an earlier situation drop out.
 */
#include "Tessary/features/chat/ConversationScreen.h"

#include "Tessary/state/AppState.h"
#include "TessaryCore/base/PreviewCopies.h"
#include "TessaryCore/base/PrivateFiles.h"
#include "TessaryCore/base/TransientNotice.h"

#include <QDir>
#include <QTimer>

#include <algorithm>

namespace tessary {

namespace {

using DictationState = ConversationScreenDictation::State;

// Takes `value` into `field`; false when the field held it already.
template <typename T>
bool takeNew(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

QString phaseName(ConversationScreen::ScenePhase phase)
{
    switch (phase) {
    case ConversationScreen::ScenePhase::active: return QStringLiteral("active");
    case ConversationScreen::ScenePhase::inactive: return QStringLiteral("inactive");
    case ConversationScreen::ScenePhase::background: return QStringLiteral("background");
    }
    return {};
}

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

ConversationScreen::ConversationScreen(Ports ports, std::optional<QUuid> chatID, ConversationScreenEffects effects,
                                       ConversationScreenNetwork network, ConversationLinkParsers parsers,
                                       QObject* parent)
    : QObject(parent), ports_(ports), chatID_(chatID), effects_(std::move(effects)), network_(std::move(network)),
      parsers_(std::move(parsers)),
      previewDirectory_(PreviewCopies::shared().pathFor(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper()))
{
    // These four ports are used without null checks throughout; the companion and the clock may be
    // missing, and each use of those tests for it.
    Q_ASSERT(ports_.appState && ports_.store && ports_.voice && ports_.dictation);
    wasActive_ = isActive();
    removalUndo_ = new TransientNotice(ports_.clock ? *ports_.clock : Clock::system(), this);
    // The notice and the Undo end together: when the notice runs out the Undo is invalidated here,
    // and when no removal is left followRemoval ends the notice.
    connect(removalUndo_, &TransientNotice::ended, this, [this] {
        composerContext_.invalidateUndo();
        set();
    });
    // Starting values for the comparisons in storeChanged and companionChanged. Without them the
    // first signal would pass for a change of session or a new companion notice.
    lastVoiceSessionID_ = ports_.store->voiceSessionID();
    lastSessionID_ = ports_.store->sessionID();
    if (ports_.companion)
        lastCompanionNotice_ = ports_.companion->notice();

    connect(ports_.appState, &AppState::didChange, this, [this](AppState::Field f) { appStateChanged(int(f)); });
    connect(ports_.store, &ConversationScreenStore::changed, this, &ConversationScreen::storeChanged);
    connect(ports_.voice, &ConversationScreenVoice::stateChanged, this, &ConversationScreen::voiceStateChanged);
    connect(ports_.voice, &ConversationScreenVoice::minimizedChanged, this, &ConversationScreen::reevaluate);
    connect(ports_.voice, &ConversationScreenVoice::noticeChanged, this, [this] {
        // The chat shows one notice about speaking at a time: the call's, newer, replaces the composer's.
        if (ports_.voice->notice() && ports_.dictation->state() == DictationState::blocked)
            ports_.dictation->unblock();
        reevaluate();
    });
    connect(ports_.voice, &ConversationScreenVoice::finalizedCallVersionChanged, this, [this] {
        if (scenePhase_ == ScenePhase::active)
            refreshStore();
    });
    connect(ports_.dictation, &ConversationScreenDictation::stateChanged, this,
            &ConversationScreen::dictationStateChanged);
    connect(ports_.dictation, &ConversationScreenDictation::draftChanged, this, [this] {
        isFileDropTarget_ = false;
        reevaluate();
    });
    if (ports_.companion)
        connect(ports_.companion, &ConversationScreenCompanion::changed, this, &ConversationScreen::companionChanged);
}

ConversationScreen::~ConversationScreen()
{
    if (ports_.store)
        ports_.store->setReplyHandler({});
    // Files this page made, a staged drop and the preview folder, are deleted with it.
    if (stagedDrop_)
        stagedDrop_->remove();
    removePreviewDirectory();
}

// ---- derived ----

bool ConversationScreen::isActive() const
{
    return ports_.appState->selectedChatID() == chatID_;
}

bool ConversationScreen::isVoiceBusy() const
{
    // A requested call counts as busy before the call itself leaves idle, so focus requests and
    // file drops are already held back in between.
    return ports_.voice->state() != LiveVoice::State::idle || ports_.appState->liveVoiceRequestToken().has_value();
}

bool ConversationScreen::isDictationBusy() const
{
    return ConversationDictation::showsBar(ports_.dictation->state());
}

bool ConversationScreen::conversationVisible() const
{
    // Leaves out whether this chat is the selected one; updateConversationVisibility checks that
    // before it publishes the answer.
    return isOnScreen_ && scenePhase_ == ScenePhase::active && !previewPath_ && !launchpadOpen_;
}

bool ConversationScreen::liveVoiceRequestReady() const
{
    // A failed session also counts as ready, even where canStartVoice says no, so the waiting
    // request is taken up instead of staying pending.
    const ConversationScreenStore& store = *ports_.store;
    return ports_.appState->liveVoiceRequestToken().has_value()
           && (store.canStartVoice(ports_.appState->token()) || store.sessionStatus() == QStringLiteral("failed"))
           && scenePhase_ == ScenePhase::active;
}

std::optional<QUuid> ConversationScreen::pendingFocusRequestID() const
{
    const auto& request = ports_.appState->chatFocusRequest();
    // Gives the id only while the composer could take the focus. Otherwise the request stays in
    // the app state, and a later reevaluate finds it once the obstacle, such as a call or an open
    // preview, is gone.
    if (!request || !isActive() || !ports_.store->canEdit() || scenePhase_ != ScenePhase::active || !isOnScreen_
        || launchpadOpen_ || isVoiceBusy() || previewPath_ || isDictationBusy()) {
        return std::nullopt;
    }
    return request->id;
}

QString ConversationScreen::companionDropKey() const
{
    const qint64 version = ports_.companion ? ports_.companion->dropVersion() : 0;
    // Joins everything the drop depends on, so a change in any part yields a new key and another
    // attempt. Drop version 3 in an editable, active, on-screen chat with nothing in the way gives
    // "3-true-active-true-false-false-false".
    return QStringList{QString::number(version), flag(ports_.store->canEdit()), phaseName(scenePhase_),
                       flag(isOnScreen_),        flag(launchpadOpen_),          flag(isVoiceBusy()),
                       flag(isDictationBusy())}
        .join(u'-');
}

ConversationScreen::ContentArea ConversationScreen::contentArea() const
{
    const ConversationScreenStore& store = *ports_.store;
    if (store.isLoadingInitial() && store.messages().empty())
        return ContentArea::blank;
    if (store.messages().empty()) {
        // Calls count as content only with a transcript: no messages and two calls without one
        // still give the empty page, while a single call with a transcript gives the timeline.
        const auto& calls = store.voiceCalls();
        const bool anyTranscript = std::any_of(calls.begin(), calls.end(), [](const ConversationVoiceTranscript& call) {
            return !call.transcript.empty();
        });
        if (!anyTranscript)
            return ContentArea::empty;
    }
    return ContentArea::timeline;
}

ConversationStatusRows ConversationScreen::statusRows() const
{
    const ConversationScreenStore& store = *ports_.store;
    ConversationStatusRows rows;
    // During a call, or while one is requested, all rows stay empty, errors included.
    if (isVoiceBusy())
        return rows;
    rows.banner = ConversationBanner::of(store.sessionStatus(), store.isResetting(), fileError_,
                                         store.isCheckingDelivery(), store.errorMessage());
    // A failed session is reported by the banner alone; the store's own notice is held back.
    if (store.sessionStatus() != QStringLiteral("failed"))
        rows.notice = store.notice();
    rows.fileActionNotice = fileActionNotice_;
    rows.voiceNotice = ports_.voice->notice();
    return rows;
}

ConversationTopBar ConversationScreen::topBar() const
{
    ConversationTopBar::Inputs in;
    in.callState = ports_.voice->state();
    in.voiceBusy = isVoiceBusy();
    in.minimized = ports_.voice->minimized();
    in.launchpadOpen = launchpadOpen_;
    in.hasChatList = bool(effects_.openChats);
    in.dictationBusy = isDictationBusy();
    in.canStartVoice = ports_.store->canStartVoice(ports_.appState->token());
    return ConversationTopBar::of(in);
}

bool ConversationScreen::dropEnabled() const
{
    return isOnScreen_ && ports_.store->canEdit() && !launchpadOpen_ && !isVoiceBusy() && !isDictationBusy()
           && !previewPath_ && !browserDestination_ && !callDestination_;
}

bool ConversationScreen::showsDropOutline() const
{
    // Looser than dropEnabled: it does not look at the preview, the browser, the call page or
    // isOnScreen_, and relies on isFileDropTarget_ being cleared when the page goes away.
    return isFileDropTarget_ && ports_.store->canEdit() && !launchpadOpen_ && !isVoiceBusy() && !isDictationBusy();
}

bool ConversationScreen::voiceEnabled() const
{
    return ports_.store->canStartVoice(ports_.appState->token());
}

// ---- the view's reports ----

void ConversationScreen::appear()
{
    // Must come first, because startStream and the scheduling in reevaluate do nothing until it is
    // set. In the same way isOnScreen_ has to be set before updateConversationVisibility reads it.
    appeared_ = true;
    updateReplyHandler();
    isOnScreen_ = isActive();
    updateConversationVisibility();
    if (isActive() && ports_.companion)
        ports_.companion->connect(chatID_);
    startStream();
    // Recorded before the closing set(), so that reevaluate does not see the same readiness as new
    // and schedule a second start.
    lastLiveVoiceReady_ = liveVoiceRequestReady();
    if (lastLiveVoiceReady_ && isActive()) {
        QTimer::singleShot(0, this, [this] {
            if (ports_.appState->takeLiveVoiceRequest())
                startVoice();
        });
    }
    takeHandoff();
    set();
}

void ConversationScreen::disappear()
{
    appeared_ = false;
    // Callbacks and stream starts still waiting carry the old numbers and will do nothing.
    // Clearing the two keys as well lets the same focus request or drop be scheduled afresh at the
    // next appear.
    ++streamGeneration_;
    ++focusGeneration_;
    ++dropGeneration_;
    focusKey_.reset();
    dropKey_.reset();
    isFileDropTarget_ = false;
    ports_.store->setReplyHandler({});
    isOnScreen_ = false;
    ports_.appState->setLiveVoiceRequestToken(std::nullopt);
    ports_.dictation->interrupt();
    // The visibility flag is shared between pages, so only the selected chat's page may clear it;
    // another page may already have set it for itself.
    if (isActive() && ports_.appState->isConversationVisible())
        ports_.appState->setIsConversationVisible(false);
    cancelFileTask();
    fileOpening_ = {};
    removePreviewDirectory();
    // A removal's Undo does not outlive the page's time on screen.
    composerContext_.invalidateUndo();
    set();
}

void ConversationScreen::setScenePhase(ScenePhase phase)
{
    if (!takeNew(scenePhase_, phase))
        return;
    isFileDropTarget_ = false;
    updateConversationVisibility();
    const std::optional<QString> token = ports_.appState->token();
    if (phase == ScenePhase::background) {
        // Requests for a call or for focus do not survive the background, so coming back later
        // does not suddenly start a call or move the focus.
        ports_.appState->setLiveVoiceRequestToken(std::nullopt);
        ports_.appState->setChatFocusRequest(std::nullopt);
        ports_.dictation->interrupt();
        // The companion shows replies while the window is away, so its chat keeps streaming.
        if (!(ports_.companion && ports_.companion->enabled()))
            ports_.store->stopForBackground();
    } else if (phase == ScenePhase::active && isActive() && token) {
        ports_.store->resumeFromBackground();
        // Everything the coroutine needs is passed as a parameter. Captures would live in the
        // temporary lambda and be gone after the first suspension, while parameters are kept in
        // the coroutine's frame. The QPointer tells whether the page still exists afterwards.
        [](QPointer<ConversationScreen> self, ConversationScreenStore* store, QString token) -> QCoro::Task<> {
            co_await store->start(token);
            if (self && self->effects_.refreshAssistantPreferences)
                self->effects_.refreshAssistantPreferences();
        }(this, ports_.store, *token);
    }
    set();
}

void ConversationScreen::setLaunchpadOpen(bool open)
{
    if (!takeNew(launchpadOpen_, open))
        return;
    isFileDropTarget_ = false;
    if (open) {
        composerIsFocused_ = false;
        ports_.dictation->interrupt();
    }
    updateConversationVisibility();
    set();
}

void ConversationScreen::setChatsPresented(bool presented)
{
    if (!takeNew(chatsPresented_, presented))
        return;
    if (presented) {
        composerIsFocused_ = false;
        if (effects_.resignFirstResponder)
            effects_.resignFirstResponder();
    }
    set();
}

void ConversationScreen::setHeaderHeight(double height)
{
    if (!takeNew(headerHeight_, height))
        return;
    set();
}

void ConversationScreen::setComposerFocused(bool focused)
{
    if (!takeNew(composerIsFocused_, focused))
        return;
    set();
}

// ---- hooks ----

void ConversationScreen::appStateChanged(int field)
{
    switch (AppState::Field(field)) {
    case AppState::Field::token: tokenChanged(); break;
    case AppState::Field::userID:
        // The account may become known after the conversation: the take waits for both.
        if (isActive())
            restoreDictationTake();
        break;
    case AppState::Field::selectedChatID:
        // The selection can also move between two other chats; only a flip of this page's own
        // state counts.
        if (isActive() != wasActive_)
            activeChanged(isActive());
        break;
    case AppState::Field::pendingQuibbHandoff: takeHandoff(); break;
    case AppState::Field::conversationResetVersion: resetRequested(); break;
    case AppState::Field::conversationReloadVersion:
        if (isActive() && ports_.store->isConnected())
            refreshStore();
        break;
    default: break;
    }
    reevaluate();
}

void ConversationScreen::storeChanged(ConversationStore::Field field)
{
    using Field = ConversationStore::Field;
    const std::optional<QString> voiceSession = ports_.store->voiceSessionID();
    if (voiceSession != lastVoiceSessionID_) {
        // Only the loss or replacement of an existing voice session ends the call. Going from none
        // to A does nothing; A to B or A to none ends it, if this chat is selected.
        const bool hadOne = lastVoiceSessionID_.has_value();
        lastVoiceSessionID_ = voiceSession;
        if (isActive() && hadOne)
            endCall();
    }
    const std::optional<QString> session = ports_.store->sessionID();
    if (session != lastSessionID_) {
        lastSessionID_ = session;
        restoreDictationTake();
    }
    // A dictated message stays pending until a stored message with its turn ID shows that it
    // arrived.
    if (field == Field::messages) {
        const QUuid turn = ports_.dictation->turnID();
        if (ports_.dictation->pendingSubmission() && delivered(turn))
            ports_.dictation->confirmDelivery(turn, true);
    }
    reevaluate();
}

void ConversationScreen::voiceStateChanged(LiveVoice::State from, LiveVoice::State to)
{
    using State = LiveVoice::State;
    if (scenePhase_ == ScenePhase::active) {
        if (to == State::live && from != State::live && effects_.softHaptic)
            effects_.softHaptic();
        if (to == State::idle && from != State::idle)
            refreshStore();
    }
    reevaluate();
}

void ConversationScreen::dictationStateChanged(DictationState, DictationState to)
{
    if (to == DictationState::review && ports_.dictation->sendWhenReady())
        automaticSend();
    // And the composer's, newer, replaces the call's.
    if (to == DictationState::blocked && ports_.voice->notice())
        ports_.voice->clearNotice();
    reevaluate();
}

void ConversationScreen::companionChanged()
{
    const std::optional<QString> notice = ports_.companion->notice();
    if (notice != lastCompanionNotice_) {
        lastCompanionNotice_ = notice;
        // The notice is copied into the page's error, so when the companion later withdraws it,
        // the error already shown remains.
        if (isActive() && notice)
            fileError_ = notice;
    }
    reevaluate();
}

void ConversationScreen::activeChanged(bool active)
{
    wasActive_ = active;
    if (active && ports_.companion)
        ports_.companion->connect(chatID_);
    isOnScreen_ = active;
    updateReplyHandler();
    if (active) {
        updateConversationVisibility();
        if (const auto token = ports_.appState->token()) {
            [](QPointer<ConversationScreen> self, ConversationScreenStore* store, QString token) -> QCoro::Task<> {
                co_await store->start(token);
                if (self)
                    self->restoreDictationTake();
            }(this, ports_.store, *token);
        }
    } else {
        // Visibility is not touched on the way out: updateConversationVisibility would return at
        // once for an unselected chat, and the flag now belongs to the page that took over.
        ports_.store->stop();
        composerIsFocused_ = false;
        ports_.dictation->interrupt();
        cancelFileTask();
        previewPath_.reset();
        browserDestination_.reset();
        callDestination_.reset();
    }
    set();
}

void ConversationScreen::tokenChanged()
{
    // Runs for any change of token, including its loss. Without a token startStream merely retires
    // the earlier start, and whatever was begun under the old token is then dropped.
    startStream();
    accountChanged();
}

void ConversationScreen::accountChanged()
{
    endCall();
    browserDestination_.reset();
    addingVaultItem_ = false;
    callDestination_.reset();
    cancelFileTask();
    fileOpening_ = {};
    previewPath_.reset();
    fileActionSheet_.reset();
    fileActionNotice_.reset();
    // A connector set-up begun under one account must not go on under the next.
    setupLink_.reset();
    ports_.dictation->reset(true);
    preparedImages_.clear();
    composerContext_ = QuibbComposerContext(std::nullopt, std::nullopt);
    removePreviewDirectory();
    set();
}

void ConversationScreen::resetRequested()
{
    // Reaches unselected pages too. Compared with accountChanged it clears the file error as well,
    // but leaves the set-up link, the call page and the vault item form alone.
    endCall();
    browserDestination_.reset();
    cancelFileTask();
    fileOpening_ = {};
    previewPath_.reset();
    fileActionSheet_.reset();
    fileActionNotice_.reset();
    ports_.dictation->reset(true);
    preparedImages_.clear();
    fileError_.reset();
    composerContext_ = QuibbComposerContext(std::nullopt, std::nullopt);
    removePreviewDirectory();
    set();
}

void ConversationScreen::startStream()
{
    // Raised even when nothing is started below, so a start still waiting under an earlier token
    // cannot restore a dictation once it resumes.
    const quint64 generation = ++streamGeneration_;
    const auto token = ports_.appState->token();
    if (appeared_ && isActive() && token)
        runStreamStart(*token, generation);
}

QCoro::Task<> ConversationScreen::runStreamStart(QString token, quint64 generation)
{
    // The page may be destroyed during the wait, so self has to be tested before
    // streamGeneration_, which is a member, is read.
    QPointer<ConversationScreen> self(this);
    co_await ports_.store->start(token);
    // A newer token (or leaving the screen) took over meanwhile.
    if (self && generation == streamGeneration_)
        restoreDictationTake();
}

void ConversationScreen::restoreDictationTake()
{
    ConversationScreenDictation& dictation = *ports_.dictation;
    // Called again whenever the user, the session or the stream becomes available, because the
    // take depends on all of them and they arrive in no fixed order.
    dictation.restoreTake(ports_.appState->userID(), ports_.store->sessionID(), ports_.appState->token(), true);
    const auto submission = dictation.pendingSubmission();
    if (!submission)
        return;
    const QUuid turn = dictation.turnID();
    // A submission that already arrived is only confirmed. Otherwise it goes back into the store
    // as pending under the same turn ID, by which delivered can recognise it later.
    if (delivered(turn))
        dictation.confirmDelivery(turn, true);
    else
        ports_.store->restorePending(submission->text, submission->attachments, turn, submission->context);
}

bool ConversationScreen::delivered(const QUuid& turn) const
{
    const auto& messages = ports_.store->messages();
    return std::any_of(messages.begin(), messages.end(), [&](const ConversationMessage& m) {
        return m.clientTurnID == turn
               && (m.delivery == ConversationDeliveryState::canonical
                   || m.delivery == ConversationDeliveryState::accepted);
    });
}

void ConversationScreen::updateReplyHandler()
{
    if (!isActive()) {
        ports_.store->setReplyHandler({});
        return;
    }
    QPointer<ConversationScreen> self(this);
    ports_.store->setReplyHandler([self] {
        if (self)
            self->replyArrived();
    });
}

void ConversationScreen::replyArrived()
{
    // The shared visibility flag knows nothing of the browser and call pages that may cover the
    // chat, so they are tested separately.
    if (scenePhase_ == ScenePhase::active && ports_.appState->isConversationVisible() && !browserDestination_
        && !callDestination_ && !isVoiceBusy() && effects_.playReplySound) {
        effects_.playReplySound();
    }
}

void ConversationScreen::updateConversationVisibility()
{
    if (!isActive())
        return;
    const bool visible = conversationVisible();
    if (ports_.appState->isConversationVisible() != visible)
        ports_.appState->setIsConversationVisible(visible);
}

void ConversationScreen::takeHandoff()
{
    const auto& pending = ports_.appState->pendingQuibbHandoff();
    // An unselected page leaves the handoff where it is, for the selected chat's page to take.
    if (!isActive() || !pending)
        return;
    const QuibbHandoff handoff = *pending;
    QuibbComposerContext context = composerContext_;
    QString draft = ports_.dictation->draft();
    // Works on copies of the context and the draft, and receive may rewrite the draft. Both are
    // stored before the handoff is cleared.
    context.receive(handoff, draft);
    ports_.dictation->setDraft(draft);
    ports_.dictation->unblock();
    composerContext_ = context;
    // If this comes back through appStateChanged, takeHandoff finds nothing pending and stops.
    ports_.appState->setPendingQuibbHandoff(std::nullopt);
    set();
}

void ConversationScreen::followRemoval()
{
    const auto& removed = composerContext_.removed();
    const std::optional<QUuid> id = removed ? std::optional(removed->id) : std::nullopt;
    // Comparing ids keeps the notice from restarting at each reevaluate, while a second removal
    // with a new id shows it again.
    if (id == undoFor_)
        return;
    // Stored before show or end: should either lead back here through set(), the id is already
    // equal and the nested pass stops.
    undoFor_ = id;
    if (id)
        removalUndo_->show();
    else
        removalUndo_->end();
}

void ConversationScreen::reevaluate()
{
    followRemoval();
    if (appeared_) {
        const std::optional<QUuid> focus = pendingFocusRequestID();
        if (focus != focusKey_) {
            focusKey_ = focus;
            // The callback checks both this number and the request itself, since the request may
            // have been replaced, or the composer become unavailable, before it runs.
            const quint64 generation = ++focusGeneration_;
            if (focus) {
                QTimer::singleShot(0, this, [this, generation, key = *focus] {
                    if (generation != focusGeneration_ || pendingFocusRequestID() != key)
                        return;
                    if (const auto focused = ports_.appState->consumeChatFocusRequest(key))
                        setComposerFocused(*focused);
                });
            }
        }
        const QString drop = companionDropKey();
        // The drop usually comes while the window is away: it waits until the chat can take it.
        const bool dropReady = canTakeCompanionDrop();
        // Two triggers: a new key, or readiness turning true while the key stays the same, because
        // canTakeCompanionDrop can change on its own.
        if (drop != dropKey_ || (dropReady && !dropReady_)) {
            dropKey_ = drop;
            // Several changes within one turn lead to one attempt: of callbacks numbered 7, 8 and
            // 9 only the last still matches.
            const quint64 generation = ++dropGeneration_;
            QTimer::singleShot(0, this, [this, generation] {
                if (generation == dropGeneration_)
                    takeCompanionDrop();
            });
        }
        dropReady_ = dropReady;
        const bool ready = liveVoiceRequestReady();
        // Acts on the step from not ready to ready only: the sequence false, true, true, false,
        // true schedules two starts.
        if (ready != lastLiveVoiceReady_) {
            lastLiveVoiceReady_ = ready;
            if (ready && isActive()) {
                QTimer::singleShot(0, this, [this] {
                    if (ports_.appState->takeLiveVoiceRequest())
                        startVoice();
                });
            }
        }
    }
    // Sent on each pass, even if nothing differs and before the page has appeared, so listeners
    // must tolerate repeats.
    emit changed();
}

void ConversationScreen::set()
{
    reevaluate();
}

void ConversationScreen::removePreviewDirectory()
{
    // The folder's name is a fresh UUID chosen in the constructor, so this does not touch another
    // page's previews.
    PrivateFiles::removeFolder(previewDirectory_);
}

void ConversationScreen::endCall()
{
    ports_.voice->end(true);
}

void ConversationScreen::refreshStore()
{
    ports_.store->refresh(false);
}

} // namespace tessary
