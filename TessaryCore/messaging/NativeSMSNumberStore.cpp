#include "TessaryCore/messaging/NativeSMSNumberStore.h"

#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/connectors/ConnectionsModels.h"
#include "TessaryCore/net/AssistantNumberClient.h"

namespace tessary {

NativeSMSNumberStore::NativeSMSNumberStore(AssistantNumberClient& client, QObject* parent)
    : QObject(parent), client_(client)
{
}

void NativeSMSNumberStore::reset()
{
    revisions_.advance();
    account_.reset();
    summary_.reset();
    busy_ = false;
    error_.reset();
    emit changed();
}

QCoro::Task<> NativeSMSNumberStore::load(std::optional<QString> token, CancellationToken cancel)
{
    if (cancel.isCancelled())
        co_return;
    if (account_ != token) {
        reset();
        account_ = token;
        emit changed();
    }
    if (!token || busy_)
        co_return;
    revisions_.advance();
    auto guard = GenerationGuard(this, {&revisions_}).account(session()).cancelledBy(std::move(cancel));
    auto pending = client_.assistantNumber(*token);
    auto loaded = co_await guardedAwait(std::move(guard), std::move(pending));
    if (!loaded)
        co_return;
    if (loaded.failed()) {
        error_ = QString::fromLatin1(loadFailedText);
    } else {
        summary_ = std::move(*loaded);
        error_.reset();
    }
    emit changed();
}

QCoro::Task<> NativeSMSNumberStore::enable(std::optional<QString> token, CancellationToken cancel)
{
    if (!token || token != account_ || busy_ || error_)
        co_return;
    if (!summary_ || !summary_->available || !summary_->canEnable())
        co_return;
    if (isConnected(summary_->status) || summary_->status == QLatin1String("disable_pending"))
        co_return;
    revisions_.advance();
    busy_ = true;
    emit changed();
    // The activation is confirmed by reading the number again; a cancel only keeps that reading from
    // being shown.
    const auto guard = GenerationGuard(this, {&revisions_}).account(session());
    auto posting = client_.enableNumber(*token);
    const auto posted = co_await guardedAwait(guard, std::move(posting));
    if (!posted.ownerAlive())
        co_return;
    if (posted) {
        if (posted.failed())
            error_ = QString::fromLatin1(confirmFailedText);
        auto pending = client_.assistantNumber(*token);
        auto confirmed = co_await guardedAwait(guard, std::move(pending));
        if (!confirmed.ownerAlive())
            co_return;
        if (confirmed.failed()) {
            error_ = QString::fromLatin1(confirmFailedText);
        } else if (confirmed && !cancel.isCancelled()) {
            if (isConnected(confirmed->status))
                error_.reset();
            summary_ = std::move(*confirmed);
        }
    }
    if (guard)
        busy_ = false;
    emit changed();
}

} // namespace tessary
