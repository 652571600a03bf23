#pragma once

#include "Tessary/features/chat/composer/ComposerDelegate.h"
#include "Tessary/features/chat/composer/ComposerState.h"

#include <QObject>

namespace tessary {

class ConversationScreen;

// The chat page as its composer sees it. Keeps the composer's state in step with the page: the
// dictation's draft, the prepared attachments, the staged dropped files, the focus and the
// context both ways, and the chat's flags from the store and the page. Takes the composer's
// sends, stops, drops and voice starts to the page. Main thread only.
class ConversationComposerHost final : public QObject, public ComposerDelegate {
    Q_OBJECT
public:
    explicit ConversationComposerHost(ConversationScreen* page, QObject* parent = nullptr);

    ComposerState* state() const { return state_; }
    // The composer's flags for the page and its store as they stand.
    ComposerFlags flags() const;

    // Brings the composer's state in line with the page.
    void sync();

    void composerSend(std::optional<QString> text, std::vector<ConversationPreparedImage> attachments,
                      std::optional<QuibbHandoff> context) override;
    void composerStop() override;
    bool composerReceive(QList<ConversationDropItem> items) override;
    std::optional<QString> composerToken() const override;
    QString composerAssistantName() const override;
    bool composerCanStartVoice() const override;
    void composerStartVoice() override;
    void composerRetryDictationSend() override;
    void composerRemoveContext() override;

private:
    // Runs a write of the composer back into the page, then reads the page again.
    template <typename F>
    void writeBack(F write);

    ConversationScreen* page_;
    ComposerState* state_;
    int writingBack_ = 0;
};

} // namespace tessary
