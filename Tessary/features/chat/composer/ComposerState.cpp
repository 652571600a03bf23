/*
 * Holds the composer's values and announces changes to them. Every setter compares first and
 * returns silently when nothing changed, so a listener that writes back the value it was just told
 * does not set off another round of signals.
 */
#include "Tessary/features/chat/composer/ComposerState.h"

namespace tessary {

void ComposerState::setDraft(const QString& draft)
{
    if (draft_ == draft)
        return;
    draft_ = draft;
    emit draftChanged();
}

void ComposerState::setAttachments(std::vector<ConversationPreparedImage> attachments)
{
    if (attachments_ == attachments)
        return;
    attachments_ = std::move(attachments);
    emit attachmentsChanged();
}

void ComposerState::setDroppedFiles(QList<QUrl> files, std::optional<QString> token)
{
    // Files and token are compared as a pair, so the same files under a new token still signal.
    // Both are stored before the emit, so a slot never sees new files beside an old token.
    if (droppedFiles_ == files && droppedFilesToken_ == token)
        return;
    droppedFiles_ = std::move(files);
    droppedFilesToken_ = std::move(token);
    emit droppedFilesChanged();
}

void ComposerState::setFocused(bool focused)
{
    if (focused_ == focused)
        return;
    focused_ = focused;
    emit focusedChanged();
}

void ComposerState::setSelectedContext(std::optional<QuibbHandoff> context)
{
    if (selectedContext_ == context)
        return;
    selectedContext_ = std::move(context);
    emit selectedContextChanged();
}

void ComposerState::setFlags(const ComposerFlags& flags)
{
    if (flags_ == flags)
        return;
    flags_ = flags;
    emit flagsChanged();
}

} // namespace tessary
