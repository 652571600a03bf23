#pragma once

#include "Tessary/features/chat/composer/ConversationFileDrop.h"
#include "TessaryCore/conversation/ConversationPreparedImage.h"
#include "TessaryCore/conversation/QuibbHandoff.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace tessary {

// What the chat page does with what the user composes. The composer calls it on the main thread.
class ComposerDelegate {
public:
    virtual ~ComposerDelegate() = default;

    // One message: the draft trimmed (absent when nothing is left), every attachment in order, and
    // the context shown in the composer when the send began. Called at most once per send gesture.
    virtual void composerSend(std::optional<QString> text, std::vector<ConversationPreparedImage> attachments,
                              std::optional<QuibbHandoff> context) = 0;
    // Stop all of the assistant's work.
    virtual void composerStop() = 0;
    // Items dropped on the text field or pasted into it (pictures only), or pasted with the attach
    // menu. The page turns them into files and hands them back through ComposerState::setDroppedFiles.
    // The answer says whether a drop was taken.
    virtual bool composerReceive(QList<ConversationDropItem> items) = 0;
    // The session token now; imports made under another token are dropped.
    virtual std::optional<QString> composerToken() const = 0;
    // The assistant's display name, for the text field's prompt.
    virtual QString composerAssistantName() const { return QStringLiteral("Quibb"); }
    // Live voice from the menu command; offered only while this answers true.
    virtual bool composerCanStartVoice() const { return false; }
    virtual void composerStartVoice() { }
    // A dictated message whose delivery is unconfirmed.
    virtual void composerRetryDictationSend() { }
    // The context card's remove button.
    virtual void composerRemoveContext() { }
};

} // namespace tessary
