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

    State state() const override { return m_model->state(); }
    QString draft() const override { return m_model->draft(); }
    void setDraft(const QString& draft) override { m_model->setDraft(draft); }
    bool sendWhenReady() const override { return m_model->sendWhenReady(); }
    QUuid turnID() const override { return m_model->turnID(); }
    std::optional<Submission> pendingSubmission() const override;

    void interrupt() override { m_model->interrupt(); }
    void reset(bool discardingTake) override { m_model->reset(discardingTake); }
    void restoreTake(const std::optional<QUuid>& userID, const std::optional<QString>& sessionID,
                     const std::optional<QString>& token, bool) override
    {
        m_model->restoreTake(userID, sessionID, token);
    }
    std::optional<Submission> sendWhenReady(const QString& draft, const std::vector<ConversationPreparedImage>& images,
                                            const QuibbComposerContext& context) override;
    void confirmDelivery(const QUuid& turnID, bool delivered) override { m_model->confirmDelivery(turnID, delivered); }
    void unblock() override { m_model->unblock(); }

private:
    void modelChanged();

    QPointer<ConversationDictationModel> m_model;
    State m_state;
    QString m_draft;
};

} // namespace tessary
