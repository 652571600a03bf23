#include "Tessary/features/chat/ConversationComposerHost.h"

#include "Tessary/features/chat/ConversationScreen.h"
#include "Tessary/state/AppState.h"

namespace tessary {

template <typename F>
void ConversationComposerHost::writeBack(F write)
{
    ++writingBack_;
    write();
    if (--writingBack_ > 0)
        return;
    // The page may have changed more in answer (emptied files take their token with them).
    sync();
}

ConversationComposerHost::ConversationComposerHost(ConversationScreen* page, QObject* parent)
    : QObject(parent), page_(page), state_(new ComposerState(this))
{
    const ConversationScreen::Ports& ports = page_->ports();
    connect(page_, &ConversationScreen::changed, this, &ConversationComposerHost::sync);
    connect(ports.store, &ConversationScreenStore::changed, this, &ConversationComposerHost::sync);
    connect(ports.dictation, &ConversationScreenDictation::draftChanged, this, &ConversationComposerHost::sync);
    connect(ports.dictation, &ConversationScreenDictation::stateChanged, this, &ConversationComposerHost::sync);
    connect(ports.voice, &ConversationScreenVoice::stateChanged, this, &ConversationComposerHost::sync);
    connect(ports.appState, &AppState::didChange, this, &ConversationComposerHost::sync);

    // What the composer writes goes back to the page.
    connect(state_, &ComposerState::draftChanged, this,
            [this] { writeBack([this] { page_->ports().dictation->setDraft(state_->draft()); }); });
    connect(state_, &ComposerState::attachmentsChanged, this,
            [this] { writeBack([this] { page_->setPreparedImages(state_->attachments()); }); });
    connect(state_, &ComposerState::focusedChanged, this,
            [this] { writeBack([this] { page_->setComposerFocused(state_->focused()); }); });
    // The composer empties the files once it has imported them (or refused them): the page
    // then deletes the staging folder.
    connect(state_, &ComposerState::droppedFilesChanged, this, [this] {
        if (state_->droppedFiles().isEmpty() && !page_->droppedFiles().isEmpty())
            writeBack([this] { page_->setDroppedFiles({}); });
    });
    sync();
}

ComposerFlags ConversationComposerHost::flags() const
{
    const ConversationScreenStore& store = *page_->ports().store;
    ComposerFlags flags;
    flags.enabled = store.canEdit();
    flags.voiceEnabled = page_->voiceEnabled();
    flags.working = store.isWorking();
    flags.sending = store.isSending();
    flags.cancelling = store.isCancelling();
    const std::optional<QuibbHandoff>& active = page_->composerContext().active;
    flags.requiresDictationReview = active && active->requiresDictationReview();
    flags.desktopCommandsEnabled =
        page_->isOnScreen() && !page_->launchpadOpen() && !page_->isVoiceBusy() && !page_->previewPath();
    return flags;
}

void ConversationComposerHost::sync()
{
    // While the composer's own write reaches the page, the page still holds the older values
    // of the other fields; the write-back syncs when it is done.
    if (writingBack_ > 0)
        return;
    state_->setFlags(flags());
    state_->setSelectedContext(page_->composerContext().active);
    state_->setDraft(page_->ports().dictation->draft());
    state_->setAttachments(page_->preparedImages());
    state_->setFocused(page_->composerIsFocused());
    state_->setDroppedFiles(page_->droppedFiles(), page_->droppedFilesToken());
}

void ConversationComposerHost::composerSend(std::optional<QString> text,
                                            std::vector<ConversationPreparedImage> attachments,
                                            std::optional<QuibbHandoff>)
{
    // The page sends with the context it holds, the one the composer showed.
    page_->send(text, std::move(attachments));
}

void ConversationComposerHost::composerStop()
{
    page_->stop();
}

bool ConversationComposerHost::composerReceive(QList<ConversationDropItem> items)
{
    return page_->receiveDrop(items);
}

std::optional<QString> ConversationComposerHost::composerToken() const
{
    return page_->ports().appState->token();
}

QString ConversationComposerHost::composerAssistantName() const
{
    return page_->ports().appState->assistantPreferences().name;
}

bool ConversationComposerHost::composerCanStartVoice() const
{
    return page_->voiceEnabled();
}

void ConversationComposerHost::composerStartVoice()
{
    page_->startVoice();
}

void ConversationComposerHost::composerRetryDictationSend()
{
    page_->sendDictation();
}

void ConversationComposerHost::composerRemoveContext()
{
    page_->removeContext();
}

} // namespace tessary
