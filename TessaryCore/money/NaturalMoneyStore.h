#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/Generation.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/money/NaturalClient.h"
#include "TessaryCore/money/NaturalMoneyMovement.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace tessary {

class Clock;
class NaturalPendingReferences;

// One send-or-request movement from the user's authorisation to a known outcome. The proposal's
// approval id is saved for the account before anything is confirmed, and while one is saved no new
// movement is sent: its state can only be checked (or, in review, confirmed by hand) until
// clearPending. Main thread only; made with create() so that a request in flight keeps the store
// alive after its sheet has gone, and an answer never resumes into a destroyed store.
class NaturalMoneyStore : public ChangeNotifier, public std::enable_shared_from_this<NaturalMoneyStore> {
    Q_OBJECT
public:
    static std::shared_ptr<NaturalMoneyStore> create(NaturalClient& client, NaturalPendingReferences& references,
                                                     const Clock& clock);

    // "natural.money.pending." + the base URL's absolute text + "." + the user id (upper-case UUID text).
    static QString pendingKey(const QString& userID, const QString& baseURL);

    const NaturalMoneyDraft& draft() const { return draft_; }
    const std::optional<NaturalMoneyProposal>& proposal() const { return proposal_; }
    bool busy() const { return busy_; }
    const std::optional<QString>& error() const { return error_; }
    bool recovering() const { return recovering_; }
    bool submitting() const { return submitting_; }
    const std::optional<QString>& savedID() const { return savedID_; }
    // The saved references could not be read at binding: a movement of this account may be
    // unconfirmed, so none is sent until they read again or clearPending has set them aside.
    bool referencesUnreadable() const { return referencesUnreadable_; }
    const std::optional<QString>& key() const { return key_; }
    qint64 generation() const { return generation_.value(); }
    bool hasSubmissionTask() const { return submission_.has_value(); }

    // A change of the draft takes away the refusal of the draft before it.
    void setKind(const QString& kind);
    void setAmount(const QString& amount);
    void setRecipient(const QString& recipient);
    void setWalletID(const QString& walletID);

    // Binds the store to the account of `userID` on `baseURL`; the same account again changes nothing.
    void bind(const QString& userID, const QString& baseURL);
    // Starts the submission of the current draft unless a step runs; returns at once.
    void submit(const QString& token);
    QCoro::Task<> confirmReview(QString token);
    QCoro::Task<> checkStatus(QString token);
    // Forgets the movement: the saved reference, the proposal, the unconfirmed state and the error.
    void clearPending();
    // A new generation and the running submission cancelled; the sheet's own store going away.
    void invalidate();

    static constexpr const char* mismatchMessage =
        "The returned review differs from the details you authorized or has expired. Review it before continuing.";
    static constexpr const char* unconfirmedMessage =
        "The outcome isn’t confirmed. Check confirmation state before doing anything else. Don’t send it again.";
    static constexpr const char* notSubmittedMessage =
        "Could not prepare the payment or request. Nothing was submitted.";
    static constexpr const char* unreadableMessage =
        "Your saved payment reference can’t be read, so an earlier movement may be unconfirmed. Check it in Natural "
        "before sending another.";
    static constexpr const char* checkFailedMessage =
        "Could not check confirmation. Your saved reference is retained. Try checking status again.";

private:
    NaturalMoneyStore(NaturalClient& client, NaturalPendingReferences& references, const Clock& clock);

    void edit(QString NaturalMoneyDraft::*field, const QString& value);
    // The work of this generation for this account: stale once either moved.
    GenerationGuard current() const;

    QCoro::Task<> runSubmission(QString token, NaturalMoneyDraft draft, CancellationToken cancel);
    QCoro::Task<> verifyAndConfirm(NaturalMoneyProposal proposal, NaturalMoneyDraft draft, QString token,
                                   GenerationGuard before, CancellationToken cancel);
    // Applies a confirmation's answer, or its failure, unless the store moved on meanwhile.
    void confirmed(GuardedAnswer<NaturalMoneyProposal>& answer);
    void submissionFailed(const CancellationToken& cancel);
    void save(const QString& approvalID);
    void finish();

    NaturalClient& client_;
    NaturalPendingReferences& references_;
    const Clock& clock_;
    NaturalMoneyDraft draft_;
    std::optional<NaturalMoneyProposal> proposal_;
    bool busy_ = false;
    std::optional<QString> error_;
    bool recovering_ = false;
    bool submitting_ = false;
    std::optional<QString> savedID_;
    bool referencesUnreadable_ = false;
    std::optional<QString> key_;
    // The running submission's cancellation; present from submit until its body ends.
    std::optional<CancellationToken> submission_;
    Generation generation_;
};

} // namespace tessary
