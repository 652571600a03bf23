/*
 * Presents the dictation model through the interface the chat page uses. It remembers the last
 * draft and state it saw, and so splits the model's single changed signal into separate draft and
 * state signals, sent only for real differences.
 */
#include "Tessary/features/chat/ConversationDictationPort.h"

namespace tessary {

ConversationDictationPort::ConversationDictationPort(ConversationDictationModel& model, QObject* parent)
    : ConversationScreenDictation(parent), model_(&model), state_(state()), draft_(model.draft())
{
    connect(&model, &ConversationDictation::changed, this, &ConversationDictationPort::modelChanged);
}

std::optional<ConversationScreenDictation::Submission> ConversationDictationPort::pendingSubmission() const
{
    const auto& take = model_->take();
    // There may be no take, or a take that has nothing submitted yet.
    if (!take || !take->submission)
        return std::nullopt;
    return Submission{take->submission->text, take->submission->attachments, take->submission->context};
}

std::optional<ConversationScreenDictation::Submission>
ConversationDictationPort::sendWhenReady(const QString& draft, const std::vector<ConversationPreparedImage>& images,
                                         const QuibbComposerContext& context)
{
    // An empty result means the model made no submission.
    const auto submission = model_->submit(draft, images, context.active);
    if (!submission)
        return std::nullopt;
    return Submission{submission->text, submission->attachments, submission->context};
}

void ConversationDictationPort::modelChanged()
{
    // The draft first: a transcript lands in the text before its state says review.
    if (model_->draft() != draft_) {
        // Stored before the signal, so a handler that sets off another change doesn't get the same
        // draft announced twice.
        draft_ = model_->draft();
        emit draftChanged();
    }
    const State now = state();
    if (now != state_) {
        // Swaps in the new state before emitting and keeps the old one for the signal.
        const State from = std::exchange(state_, now);
        emit stateChanged(from, now);
    }
}

} // namespace tessary
