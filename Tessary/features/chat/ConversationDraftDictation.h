#pragma once

#include "Tessary/features/chat/ConversationScreenPorts.h"

namespace tessary {

// The composer's draft without in-app dictation: it never records, so it never holds a take and
// never sends by itself. Stands where the dictation model goes until that model is built.
class ConversationDraftDictation final : public ConversationScreenDictation {
    Q_OBJECT
public:
    using ConversationScreenDictation::ConversationScreenDictation;

    State state() const override { return State::idle; }
    QString draft() const override { return draft_; }
    void setDraft(const QString& draft) override;
    bool sendWhenReady() const override { return false; }
    QUuid turnID() const override { return turnID_; }
    std::optional<Submission> pendingSubmission() const override { return std::nullopt; }

    void interrupt() override { }
    void reset(bool scope) override;
    void restoreTake(const std::optional<QUuid>&, const std::optional<QString>&, const std::optional<QString>&,
                     bool) override
    {
    }
    std::optional<Submission> sendWhenReady(const QString&, const std::vector<ConversationPreparedImage>&,
                                            const QuibbComposerContext&) override
    {
        return std::nullopt;
    }
    void confirmDelivery(const QUuid&, bool) override { }
    void unblock() override { }

private:
    QString draft_;
    QUuid turnID_ = QUuid::createUuid();
};

} // namespace tessary
