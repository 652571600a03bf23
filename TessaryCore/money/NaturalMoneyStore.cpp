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
    : m_client(client), m_references(references), m_clock(clock)
{
}

QString NaturalMoneyStore::pendingKey(const QString& userID, const QString& baseURL)
{
    return QStringLiteral("natural.money.pending.") + baseURL + u'.' + userID;
}

void NaturalMoneyStore::edit(QString NaturalMoneyDraft::*field, const QString& value)
{
    if (m_draft.*field == value)
        return;
    m_draft.*field = value;
    // The refusal spoke of the draft it refused, which this no longer is.
    if (m_error == QString::fromUtf8(notSubmittedMessage))
        m_error.reset();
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
    return GenerationGuard(this, {&m_generation}).account([this] { return m_key; });
}

void NaturalMoneyStore::bind(const QString& userID, const QString& baseURL)
{
    const QString key = pendingKey(userID, baseURL);
    if (m_key == key)
        return;
    m_generation.advance();
    if (m_submission)
        m_submission->cancel();
    m_proposal.reset();
    m_error.reset();
    m_key = key;
    const NaturalPendingReferences::Saved saved = m_references.saved(key);
    m_savedID = saved.id;
    m_referencesUnreadable = saved.unreadable;
    m_recovering = m_savedID || m_referencesUnreadable;
    if (m_referencesUnreadable)
        m_error = QString::fromUtf8(unreadableMessage);
    emit changed();
}

void NaturalMoneyStore::invalidate()
{
    m_generation.advance();
    if (m_submission)
        m_submission->cancel();
}

void NaturalMoneyStore::save(const QString& approvalID)
{
    m_savedID = approvalID;
    if (m_key && !m_references.setValue(*m_key, approvalID))
        qCWarning(lcMoneyStore) << "[NaturalMoney] The pending reference could not be saved.";
}

void NaturalMoneyStore::finish()
{
    m_busy = false;
    m_submitting = false;
    emit changed();
}

void NaturalMoneyStore::submit(const QString& token)
{
    if (m_busy || m_submission)
        return;
    CancellationToken cancel;
    m_submission = cancel;
    runSubmission(token, m_draft, cancel);
}

QCoro::Task<> NaturalMoneyStore::runSubmission(QString token, NaturalMoneyDraft draft, CancellationToken cancel)
{
    const auto keep = shared_from_this();
    const auto ended = qScopeGuard([this] {
        m_submission.reset();
        emit changed();
    });
    if (m_busy || m_savedID || m_referencesUnreadable || cancel.isCancelled())
        co_return;
    const GenerationGuard before = current();
    m_busy = true;
    m_submitting = true;
    m_error.reset();
    emit changed();
    // Another account's proposal is never kept, nor saved under this account's key; one of this
    // account is saved even when the store moved on, since the movement may go through.
    auto sameAccount = GenerationGuard(this, {}).account([this] { return m_key; });
    auto request = m_client.proposeNaturalMoney(draft, token);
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
    m_proposal = proposal;
    save(approvalID);
    emit changed();
    if (!before.isCurrent() || cancel.isCancelled()) {
        finish();
        co_return;
    }
    if (!proposal.matches(draft, m_clock.now())) {
        m_error = QString::fromUtf8(mismatchMessage);
        finish();
        co_return;
    }
    m_recovering = true;
    emit changed();
    auto request = m_client.confirmNaturalMoney(approvalID, token);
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
        m_error = QString::fromUtf8(unconfirmedMessage);
    } else {
        m_proposal = std::move(*answer);
        m_recovering = false;
    }
}

void NaturalMoneyStore::submissionFailed(const CancellationToken& cancel)
{
    if (m_recovering)
        m_error = QString::fromUtf8(unconfirmedMessage);
    else if (!cancel.isCancelled())
        m_error = QString::fromUtf8(notSubmittedMessage);
}

QCoro::Task<> NaturalMoneyStore::confirmReview(QString token)
{
    if (m_busy || m_recovering || !m_proposal || m_proposal->status != u"REVIEW")
        co_return;
    const auto keep = shared_from_this();
    const QString approvalID = m_proposal->approval_id;
    m_busy = true;
    m_error.reset();
    m_recovering = true;
    save(approvalID);
    auto guard = current();
    emit changed();
    auto request = m_client.confirmNaturalMoney(approvalID, token);
    auto answer = co_await guardedAwait(std::move(guard), std::move(request));
    confirmed(answer);
    m_busy = false;
    emit changed();
}

QCoro::Task<> NaturalMoneyStore::checkStatus(QString token)
{
    if (m_busy || !m_savedID)
        co_return;
    const auto keep = shared_from_this();
    const QString approvalID = *m_savedID;
    auto guard = current();
    m_busy = true;
    m_error.reset();
    emit changed();
    auto request = m_client.naturalMoneyProposal(approvalID, token);
    auto answer = co_await guardedAwait(std::move(guard), std::move(request));
    if (answer) {
        // An answer about another movement says nothing about this one.
        if (!answer.failed() && answer->approval_id == approvalID) {
            m_proposal = std::move(*answer);
            m_recovering = false;
        } else {
            m_recovering = true;
            m_error = QString::fromUtf8(checkFailedMessage);
        }
    }
    m_busy = false;
    emit changed();
}

void NaturalMoneyStore::clearPending()
{
    // References that could not be read are set aside as they go; until that worked, they still hold.
    if (!m_key || m_references.remove(*m_key))
        m_referencesUnreadable = false;
    m_proposal.reset();
    m_savedID.reset();
    m_recovering = m_referencesUnreadable;
    if (m_referencesUnreadable)
        m_error = QString::fromUtf8(unreadableMessage);
    else
        m_error.reset();
    emit changed();
}

} // namespace tessary
