/*
 * Keeps the draft as plain text and announces it only when the text really changes.
 */
#include "Tessary/features/chat/ConversationDraftDictation.h"

namespace tessary {

void ConversationDraftDictation::setDraft(const QString& draft)
{
    if (draft_ == draft)
        return;
    draft_ = draft;
    emit draftChanged();
}

void ConversationDraftDictation::reset(bool scope)
{
    // Without the flag the draft stays as it is.
    if (scope)
        setDraft(QString());
}

} // namespace tessary
