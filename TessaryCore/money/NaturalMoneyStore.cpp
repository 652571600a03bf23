/*
 * Drives a movement through two requests, propose and confirm, and keeps its approval id between
 * them. A submission works on its own copy of the draft and confirms by itself if the proposal
 * matches that copy; otherwise a proposal in review waits for confirmReview(). Once a confirmation
 * goes out, the recovering flag blocks another until an answer arrives or the movement is cleared.
 * Guards on the generation and account key drop late answers. bind() comes first, as its key
 * decides where ids are saved.
 */
#include "TessaryCore/money/NaturalMoneyStore.h"

#include "TessaryCore/base/Clock.h"
#include "TessaryCore/money/NaturalPendingReferences.h"

#include <QLoggingCategory>
#include <QScopeGuard>

namespace tessary {

namespace {

Q_LOGGING_CATEGORY(lcMoneyStore, "tessary.money.store")

} // namespace

std::shared_ptr<NaturalMoneyStore> NaturalMoneyStore::create(NaturalClient& client,
                                                             NaturalPendingReferences& references, const Clock& clock)
{
    return std::shared_ptr<NaturalMoneyStore>(new NaturalMoneyStore(client, references, clock));
}

NaturalMoneyStore::NaturalMoneyStore(NaturalClient& client, NaturalPendingReferences& references, const Clock& clock)
    : client_(client), references_(references), clock_(clock)
{
}

QString NaturalMoneyStore::pendingKey(const QString& userID, const QString& baseURL)
{
    return QStringLiteral("natural.money.pending.") + baseURL + u'.' + userID;
}

void NaturalMoneyStore::edit(QString NaturalMoneyDraft::*field, const QString& value)
{
    if (draft_.*field == value)
        return;
    draft_.*field = value;
    // The refusal spoke of the draft it refused, which this no longer is.
    if (error_ == QString::fromUtf8(notSubmittedMessage))
        error_.reset();
    emit changed();
}

void NaturalMoneyStore::setKind(const QString& kind)
{
    edit(&NaturalMoneyDraft::kind, kind);
}

void NaturalMoneyStore::setAmount(const QString& amount)
{
    edit(&NaturalMoneyDraft::amount, amount);
}

void NaturalMoneyStore::setRecipient(const QString& recipient)
{
    edit(&NaturalMoneyDraft::recipient, recipient);
}

void NaturalMoneyStore::setWalletID(const QString& walletID)
{
    edit(&NaturalMoneyDraft::wallet_id, walletID);
}

GenerationGuard NaturalMoneyStore::current() const
{
    return GenerationGuard(this, {&generation_}).account([this] { return key_; });
}

void NaturalMoneyStore::bind(const QString& userID, const QString& baseURL)
{
    const QString key = pendingKey(userID, baseURL);
    if (key_ == key)
        return;
    // The generation moves as well as the key, so guards from current() stay stale even if the
    // previous account is bound again before its request answers.
    generation_.advance();
    if (submission_)
        submission_->cancel();
    proposal_.reset();
    error_.reset();
    key_ = key;
    const NaturalPendingReferences::Saved saved = references_.saved(key);
    savedID_ = saved.id;
    referencesUnreadable_ = saved.unreadable;
    // A saved id may belong to a confirmation already sent, so the movement starts as unconfirmed
    // and confirmReview() stays shut until checkStatus() has an answer.
    recovering_ = savedID_ || referencesUnreadable_;
    if (referencesUnreadable_)
        error_ = QString::fromUtf8(unreadableMessage);
    emit changed();
}

void NaturalMoneyStore::invalidate()
{
    // The saved reference stays, so a store bound to the same account later can still find the
    // movement.
    generation_.advance();
    if (submission_)
        submission_->cancel();
}

void NaturalMoneyStore::save(const QString& approvalID)
{
    // The id is kept in memory first, so runSubmission() refuses a second movement in this store
    // even when the write fails.
    savedID_ = approvalID;
    if (key_ && !references_.setValue(*key_, approvalID))
        qCWarning(lcMoneyStore) << "[NaturalMoney] The pending reference could not be saved.";
}

void NaturalMoneyStore::finish()
{
    busy_ = false;
    submitting_ = false;
    emit changed();
}

void NaturalMoneyStore::submit(const QString& token)
{
    // submission_ outlasts busy_: finish() emits changed() before the body has ended, and a
    // listener calling submit() from there must not start a second one.
    if (busy_ || submission_)
        return;
    CancellationToken cancel;
    submission_ = cancel;
    // submission_ must be set before this call: a QCoro task runs at once up to its first
    // suspension, and an early return already clears submission_.
    runSubmission(token, draft_, cancel);
}

QCoro::Task<> NaturalMoneyStore::runSubmission(QString token, NaturalMoneyDraft draft, CancellationToken cancel)
{
    // Declared before the scope guard and so destroyed after it: the store still exists when the
    // guard emits.
    const auto keep = shared_from_this();
    const auto ended = qScopeGuard([this] {
        submission_.reset();
        emit changed();
    });
    if (busy_ || savedID_ || referencesUnreadable_ || cancel.isCancelled())
        co_return;
    const GenerationGuard before = current();
    busy_ = true;
    submitting_ = true;
    error_.reset();
    emit changed();
    // Another account's proposal is never kept, nor saved under this account's key; one of this
    // account is saved even when the store moved on, since the movement may go through.
    auto sameAccount = GenerationGuard(this, {}).account([this] { return key_; });
    auto request = client_.proposeNaturalMoney(draft, token);
    auto proposal = co_await guardedAwait(std::move(sameAccount), std::move(request));
    if (!proposal || proposal.failed()) {
        if (proposal.failed() && before.isCurrent())
            submissionFailed(cancel);
        finish();
        co_return;
    }
    co_await verifyAndConfirm(std::move(*proposal), std::move(draft), std::move(token), before, cancel);
}

QCoro::Task<> NaturalMoneyStore::verifyAndConfirm(NaturalMoneyProposal proposal, NaturalMoneyDraft draft, QString token,
                                                  GenerationGuard before, CancellationToken cancel)
{
    // Saved before anything else: from here on the movement can only be checked, never sent again.
    const QString approvalID = proposal.approval_id;
    proposal_ = proposal;
    save(approvalID);
    emit changed();
    // Cancelling stops the automatic confirmation but not the bookkeeping above, so the movement
    // can still be checked later.
    if (!before.isCurrent() || cancel.isCancelled()) {
        finish();
        co_return;
    }
    if (!proposal.matches(draft, clock_.now())) {
        // A movement the backend already ended says why itself, in its status and message: there is
        // no review left to differ.
        if (!proposal.terminal())
            error_ = QString::fromUtf8(mismatchMessage);
        finish();
        co_return;
    }
    // Set before the request leaves, so that an answer dropped as stale still leaves the movement
    // marked unconfirmed.
    recovering_ = true;
    emit changed();
    auto request = client_.confirmNaturalMoney(approvalID, token);
    // This guard dates from before the proposal request, so a change of account or generation
    // during either request discards the answer.
    auto answer = co_await guardedAwait(before, std::move(request));
    confirmed(answer);
    finish();
}

void NaturalMoneyStore::confirmed(GuardedAnswer<NaturalMoneyProposal>& answer)
{
    if (!answer)
        return;
    if (answer.failed()) {
        // The confirmation may have moved the money: from here on only a status check answers it.
        error_ = QString::fromUtf8(unconfirmedMessage);
    } else {
        proposal_ = std::move(*answer);
        recovering_ = false;
    }
}

void NaturalMoneyStore::submissionFailed(const CancellationToken& cancel)
{
    if (recovering_)
        error_ = QString::fromUtf8(unconfirmedMessage);
    else if (!cancel.isCancelled())
        error_ = QString::fromUtf8(notSubmittedMessage);
}

QCoro::Task<> NaturalMoneyStore::confirmReview(QString token)
{
    // recovering_ stops a second confirmation while the outcome of the first is unknown;
    // checkStatus() lifts it, and a proposal still in REVIEW can then be confirmed.
    if (busy_ || recovering_ || !proposal_ || proposal_->status != u"REVIEW")
        co_return;
    const auto keep = shared_from_this();
    const QString approvalID = proposal_->approval_id;
    busy_ = true;
    error_.reset();
    recovering_ = true;
    save(approvalID);
    auto guard = current();
    emit changed();
    auto request = client_.confirmNaturalMoney(approvalID, token);
    auto answer = co_await guardedAwait(std::move(guard), std::move(request));
    confirmed(answer);
    busy_ = false;
    emit changed();
}

QCoro::Task<> NaturalMoneyStore::checkStatus(QString token)
{
    if (busy_ || !savedID_)
        co_return;
    const auto keep = shared_from_this();
    // Copied, since clearPending() may reset savedID_ while the request is in flight.
    const QString approvalID = *savedID_;
    auto guard = current();
    busy_ = true;
    error_.reset();
    emit changed();
    auto request = client_.naturalMoneyProposal(approvalID, token);
    auto answer = co_await guardedAwait(std::move(guard), std::move(request));
    if (answer) {
        // An answer about another movement says nothing about this one.
        if (!answer.failed() && answer->approval_id == approvalID) {
            proposal_ = std::move(*answer);
            recovering_ = false;
        } else {
            recovering_ = true;
            error_ = QString::fromUtf8(checkFailedMessage);
        }
    }
    busy_ = false;
    emit changed();
}

void NaturalMoneyStore::clearPending()
{
    // References that could not be read are set aside as they go; until that worked, they still hold.
    if (!key_ || references_.remove(*key_))
        referencesUnreadable_ = false;
    proposal_.reset();
    savedID_.reset();
    // While unreadable references could not be set aside, the store stays in recovery and
    // runSubmission() keeps refusing; otherwise a new movement may start.
    recovering_ = referencesUnreadable_;
    if (referencesUnreadable_)
        error_ = QString::fromUtf8(unreadableMessage);
    else
        error_.reset();
    emit changed();
}

} // namespace tessary
