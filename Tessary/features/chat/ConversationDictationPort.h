/*
 * Puts a dictation model behind the interface the chat page talks to. The getters and the one-way
 * operations go straight to the model, which owns the draft, the turn and the send state, so what
 * the page sets comes back from the model on the next read. The forwards use the pointer without a
 * check, so the model has to be alive whenever one of them is called.
 */
#pragma once

#include "Tessary/features/chat/ConversationScreenPorts.h"
#include "TessaryCore/dictation/ConversationDictationModel.h"

#include <QPointer>

namespace tessary {

// A chat's composer dictation model as the chat page uses it: forwards the page's operations and
// turns the model's changes into the page's state and draft signals.
class ConversationDictationPort final : public ConversationScreenDictation {
    Q_OBJECT
public:
    explicit ConversationDictationPort(ConversationDictationModel& model, QObject* parent = nullptr);

    State state() const override { return model_->state(); }
    QString draft() const override { return model_->draft(); }
    void setDraft(const QString& draft) override { model_->setDraft(draft); }
    bool sendWhenReady() const override { return model_->sendWhenReady(); }
    QUuid turnID() const override { return model_->turnID(); }
    std::optional<Submission> pendingSubmission() const override;

    void interrupt() override { model_->interrupt(); }
    void reset(bool discardingTake) override { model_->reset(discardingTake); }
    // The fourth argument goes unnamed and unused: the model restores a take from the user,
    // session and token alone.
    void restoreTake(const std::optional<QUuid>& userID, const std::optional<QString>& sessionID,
                     const std::optional<QString>& token, bool) override
    {
        model_->restoreTake(userID, sessionID, token);
    }
    std::optional<Submission> sendWhenReady(const QString& draft, const std::vector<ConversationPreparedImage>& images,
                                            const QuibbComposerContext& context) override;
    void confirmDelivery(const QUuid& turnID, bool delivered) override { model_->confirmDelivery(turnID, delivered); }
    void unblock() override { model_->unblock(); }

private:
    void modelChanged();

    QPointer<ConversationDictationModel> model_;
    // Not what state() and draft() return; those ask the model each time.
    State state_;
    QString draft_;
};

} // namespace tessary
