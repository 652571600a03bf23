/*
 * Turns what the user does on a chat page into calls on the store, voice and dictation ports, or
 * into page state for its presentations. Typed text goes from send() to runSend(); a reviewed
 * dictation goes through sendDictation() and sendDraft(), which reports the outcome back to the
 * dictation. Link resolving and draft sending carry the account token from their start as a guard
 * and compare it again after waiting, since the account may have changed meanwhile. Changes to the
 * page's own state are followed by set().
 */
#include "Tessary/features/chat/ConversationScreen.h"

#include "Tessary/features/chat/ui/QuibbComposerContextView.h"
#include "Tessary/state/AppState.h"

#include <QTimer>

namespace tessary {

namespace {

using DictationState = ConversationScreenDictation::State;

} // namespace

// ---- links ----

void ConversationScreen::openLink(const QUrl& url)
{
    using Kind = ConversationLinkRoute::Kind;
    const ConversationLinkRoute route = ConversationLinkRoute::of(url, parsers_);
    // Returns before the pending call link is touched, so tapping an ignored link leaves a short
    // call link resolving.
    if (route.kind == Kind::ignored)
        return;
    // Any other route withdraws the short call link still being resolved; its late answer would
    // otherwise open a call over what was tapped since.
    if (callLinkTask_) {
        callLinkTask_->cancel();
        callLinkTask_.reset();
    }
    switch (route.kind) {
    case Kind::ignored: return;
    case Kind::setup: setupLink_ = route.setup; break;
    case Kind::vaultRequest: ports_.appState->setVaultRequestLink(route.vaultRequest); break;
    case Kind::customMCP:
        if (effects_.openMiniApp)
            effects_.openMiniApp(*route.miniApp);
        break;
    case Kind::vaultNewItem:
        vaultCardRequested_ = route.vaultCard;
        addingVaultItem_ = true;
        break;
    case Kind::call: callDestination_ = route.call; break;
    case Kind::shortCall: {
        // The page keeps one copy of the token and the coroutine the other; cancelling through
        // callLinkTask_ relies on both sharing one state.
        CancellationToken cancel;
        callLinkTask_ = cancel;
        resolveCallLink(url, ports_.appState->token(), cancel);
        break;
    }
    case Kind::browser: browserDestination_ = route.browser; break;
    case Kind::file: openFile(*route.file, ConversationFileAction::preview); break;
    case Kind::external:
        if (effects_.openExternally)
            effects_.openExternally(url);
        break;
    }
    set();
}

QCoro::Task<> ConversationScreen::resolveCallLink(QUrl url, std::optional<QString> guard, CancellationToken cancel)
{
    // The page may be destroyed while the link resolves, so self is tested before any member is
    // read again.
    QPointer<ConversationScreen> self(this);
    std::optional<ConversationCallDestination> destination;
    if (network_.resolveShortCallLink) {
        try {
            auto resolving = network_.resolveShortCallLink(url);
            destination = co_await std::move(resolving);
        } catch (...) {
            // A failed lookup is treated like a link that names no call.
            destination.reset();
        }
    }
    // A newer tap or another account takes over: nothing opens.
    if (!self || cancel.isCancelled() || !sameAccount(ports_.appState->token(), guard))
        co_return;
    // Without a call, whether the resolver is absent, threw or found none, the tapped URL itself
    // goes to the desktop.
    if (destination)
        callDestination_ = destination;
    else if (effects_.openExternally)
        effects_.openExternally(url);
    set();
}

// ---- sending ----

void ConversationScreen::send(const std::optional<QString>& text, std::vector<ConversationPreparedImage> images)
{
    if (isVoiceBusy() || !ports_.store->canSend())
        return;
    // The reviewed dictation wins over what the composer handed over.
    if (ports_.dictation->state() == DictationState::review) {
        // The text and images passed in are dropped here: sendDictation() reads the dictation's
        // draft and preparedImages_ instead.
        sendDictation();
        return;
    }
    // Taken before accepted() changes the context, so the message still carries the hand-off it
    // was written with.
    const std::optional<QuibbHandoff> handoff = composerContext_.active;
    const std::optional<QString> guard = ports_.appState->token();
    QuibbComposerContext context = composerContext_;
    context.accepted(handoff);
    composerContext_ = context;
    runSend(guard, text.value_or(QString()), std::move(images), handoff);
    set();
}

QCoro::Task<> ConversationScreen::runSend(std::optional<QString> guard, QString text,
                                          std::vector<ConversationPreparedImage> images,
                                          std::optional<QuibbHandoff> handoff)
{
    if (!sameAccount(ports_.appState->token(), guard))
        co_return;
    // Each typed message gets a new turn id; retry() later names a message to the store by such an
    // id.
    co_await ports_.store->send(std::move(text), std::move(images), QUuid::createUuid(), std::move(handoff));
}

void ConversationScreen::sendDictation()
{
    if (isVoiceBusy() || !ports_.store->canSend())
        return;
    ConversationScreenDictation& dictation = *ports_.dictation;
    // Read before sendWhenReady(), so it tells a first send from a repeat even if that call stores
    // a submission.
    const bool wasPending = dictation.pendingSubmission().has_value();
    const auto submission = dictation.sendWhenReady(dictation.draft(), preparedImages_, composerContext_);
    // No submission means nothing goes out now, and the composer keeps its images and context.
    if (!submission)
        return;
    const QUuid turn = dictation.turnID();
    const std::optional<QString> guard = ports_.appState->token();
    // A re-send of a pending submission leaves the composer as it is.
    if (!wasPending) {
        // On a first send the images and hand-off travel in the submission, so the composer lets
        // go of them and the next message starts without them.
        QuibbComposerContext context = composerContext_;
        context.accepted(submission->context);
        composerContext_ = context;
        preparedImages_.clear();
    }
    sendDraft(guard, *submission, turn);
    set();
}

QCoro::Task<> ConversationScreen::sendDraft(std::optional<QString> guard,
                                            ConversationScreenDictation::Submission submission, QUuid turnID)
{
    QPointer<ConversationScreen> self(this);
    if (!sameAccount(ports_.appState->token(), guard))
        co_return;
    ConversationScreenStore* store = ports_.store;
    const bool accepted = co_await store->send(submission.text, submission.attachments, turnID, submission.context);
    // If the account changed during the send, the outcome is dropped, so one account's answer
    // never settles a take under another.
    if (!self || !sameAccount(ports_.appState->token(), guard))
        co_return;
    // A refusal is reported as well as an acceptance, and the turn id tells the dictation which
    // take the answer belongs to.
    ports_.dictation->confirmDelivery(turnID, accepted);
}

void ConversationScreen::automaticSend()
{
    const auto& active = composerContext_.active;
    // A hand-off from a spreadsheet waits for the user to read the transcript.
    if (active && active->requiresDictationReview())
        return;
    sendDictation();
}

void ConversationScreen::retry(const ConversationMessage& message)
{
    // A message without a client turn id cannot be named to the store, so there is nothing to
    // retry.
    if (isVoiceBusy() || !message.clientTurnID)
        return;
    const QUuid turn = *message.clientTurnID;
    // The dictation's own pending turn is sent again through sendDictation(), so the result
    // reaches confirmDelivery(). The result of the store's retry is not read here, and the
    // dictation would not hear of it.
    if (turn == ports_.dictation->turnID() && ports_.dictation->pendingSubmission()) {
        sendDictation();
        return;
    }
    ports_.store->retry(turn);
}

void ConversationScreen::stop()
{
    ports_.store->cancel();
}

void ConversationScreen::loadOlder()
{
    ports_.store->loadOlder();
}

// ---- chrome ----

void ConversationScreen::startVoice()
{
    // The guards are read when the entry runs, not when it was asked for.
    QTimer::singleShot(0, this, [this] { runVoiceEntry(); });
}

QCoro::Task<> ConversationScreen::runVoiceEntry()
{
    if (!isActive() || scenePhase_ != ScenePhase::active || ports_.appState->selectedTab() != AppTab::chat)
        co_return;
    ConversationScreenVoice& voice = *ports_.voice;
    if (voice.state() != LiveVoice::State::idle) {
        // A call is under way: bring it back, start nothing.
        if (voice.minimized())
            voice.setMinimized(false);
        co_return;
    }
    const auto token = ports_.appState->token();
    // A call needs a signed-in account and the store's consent for that token; the session id is
    // checked separately below.
    if (!token || !ports_.store->canStartVoice(token))
        co_return;
    const auto sessionID = ports_.store->voiceSessionID();
    if (!sessionID)
        co_return;
    // Focus and dictation are given up only after the last guard, so a refused entry leaves the
    // composer as it was. Both happen before the call starts, not while it is connecting.
    composerIsFocused_ = false;
    ports_.dictation->interrupt();
    set();
    co_await voice.start(*token, *sessionID, ConversationScreenVoice::StartSource::phone);
}

void ConversationScreen::removeContext()
{
    QuibbComposerContext context = composerContext_;
    // Edits the copy in place and returns the text to announce, so the copy must be written back
    // afterwards.
    const QString announcement = QuibbComposerContextActions::removeAttached(context);
    composerContext_ = context;
    if (effects_.announce)
        effects_.announce(announcement);
    set();
}

void ConversationScreen::toggleLaunchpad()
{
    const bool open = !launchpadOpen_;
    // Only opening takes the focus away; closing does not give it back.
    if (open) {
        composerIsFocused_ = false;
        if (effects_.resignFirstResponder)
            effects_.resignFirstResponder();
    }
    if (effects_.softHaptic)
        effects_.softHaptic();
    // With an owner set, launchpadOpen_ does not change here: the owner decides and the page
    // learns of it through setLaunchpadOpen(). Without one the page switches itself.
    if (effects_.setLaunchpadOpen)
        effects_.setLaunchpadOpen(open);
    else
        setLaunchpadOpen(open);
    set();
}

void ConversationScreen::openChats()
{
    composerIsFocused_ = false;
    if (effects_.openChats)
        effects_.openChats();
    set();
}

void ConversationScreen::bannerAction()
{
    // Worked out anew at the tap, so a banner that has gone since it was drawn does nothing, and
    // one that changed gets the action of its present kind.
    const auto banner = statusRows().banner;
    if (!banner)
        return;
    switch (banner->kind) {
    case ConversationBanner::Kind::unavailable: ports_.store->startNewChat(); break;
    case ConversationBanner::Kind::fileError: dismissFileError(); break;
    case ConversationBanner::Kind::connection: ports_.store->recover(); break;
    }
}

// ---- what the composer and the presentations write back ----

void ConversationScreen::setComposerContext(const QuibbComposerContext& context)
{
    composerContext_ = context;
    set();
}

void ConversationScreen::setPreparedImages(std::vector<ConversationPreparedImage> images)
{
    preparedImages_ = std::move(images);
    set();
}

void ConversationScreen::setFileDropTarget(bool targeted)
{
    // A drag may report the same hover many times; returning here keeps repeats from announcing a
    // change.
    if (targeted == isFileDropTarget_)
        return;
    isFileDropTarget_ = targeted;
    set();
}

void ConversationScreen::closePreview()
{
    previewPath_.reset();
    // runFileOpening() makes the same call when it sets previewPath_, so visibility is updated at
    // both ends of a preview.
    updateConversationVisibility();
    set();
}

void ConversationScreen::finishFileActionSheet()
{
    fileActionSheet_.reset();
    set();
}

void ConversationScreen::closeSetupLink()
{
    setupLink_.reset();
    set();
}

void ConversationScreen::closeVaultFlow()
{
    // vaultCardRequested_ keeps its last value; openLink() sets it again whenever it opens this
    // flow.
    addingVaultItem_ = false;
    set();
}

void ConversationScreen::closeBrowser()
{
    browserDestination_.reset();
    set();
}

void ConversationScreen::closeCall()
{
    callDestination_.reset();
    set();
}

void ConversationScreen::dismissFileError()
{
    fileError_.reset();
    set();
}

void ConversationScreen::dismissFileActionNotice()
{
    fileActionNotice_.reset();
    set();
}

void ConversationScreen::dismissVoiceNotice()
{
    ports_.voice->clearNotice();
    set();
}

} // namespace tessary
