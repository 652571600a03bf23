#include "Tessary/features/chat/ConversationDictationPort.h"

namespace tessary {

ConversationDictationPort::ConversationDictationPort(ConversationDictationModel& model, QObject* parent)
    : ConversationScreenDictation(parent), m_model(&model), m_state(state()), m_draft(model.draft())
{
    connect(&model, &ConversationDictation::changed, this, &ConversationDictationPort::modelChanged);
}

std::optional<ConversationScreenDictation::Submission> ConversationDictationPort::pendingSubmission() const
{
    const auto& take = m_model->take();
    if (!take || !take->submission)
        return std::nullopt;
    return Submission{take->submission->text, take->submission->attachments, take->submission->context};
}

std::optional<ConversationScreenDictation::Submission>
ConversationDictationPort::sendWhenReady(const QString& draft, const std::vector<ConversationPreparedImage>& images,
                                         const QuibbComposerContext& context)
{
    const auto submission = m_model->submit(draft, images, context.active);
    if (!submission)
        return std::nullopt;
    return Submission{submission->text, submission->attachments, submission->context};
}

void ConversationDictationPort::modelChanged()
{
    // The draft first: a transcript lands in the text before its state says review.
    if (m_model->draft() != m_draft) {
        m_draft = m_model->draft();
        emit draftChanged();
    }
    const State now = state();
    if (now != m_state) {
        const State from = std::exchange(m_state, now);
        emit stateChanged(from, now);
    }
}

} // namespace tessary
