#include "TessaryCore/messaging/NativeSMSNumberStore.h"

#include "TessaryCore/net/AssistantNumberClient.h"

#include "TessaryCore/base/GuardedAwait.h"

namespace tessary {

NativeSMSNumberStore::NativeSMSNumberStore(AssistantNumberClient& client, QObject* parent)
    : QObject(parent), client_(client)
{
}

GenerationGuard NativeSMSNumberStore::operationGuard(const QString& token) const
{
    return GenerationGuard(this, {&revision_}).account([this, token] {
        return account_ == token && (!tokens_ || tokens_() == token);
    });
}

void NativeSMSNumberStore::reset()
{
    revision_.advance();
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
    revision_.advance();
    auto guard = operationGuard(*token).cancelledBy(cancel);
    auto request = client_.assistantNumber(*token);
    auto loaded = co_await guardedAwait(std::move(guard), std::move(request));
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
    if (summary_->isConnected() || summary_->status == QLatin1String("disable_pending"))
        co_return;
    revision_.advance();
    busy_ = true;
    emit changed();
    // A request cut short while the operation is still current counts as failed.
    const GenerationGuard operation = operationGuard(*token);
    auto posting = client_.enableNumber(*token);
    auto posted = co_await guardedAwait(operation, std::move(posting));
    if (!posted.ownerAlive())
        co_return;
    if (operation.isCurrent()) {
        if (!posted || posted.failed())
            error_ = QString::fromLatin1(confirmFailedText);
        auto confirming = client_.assistantNumber(*token);
        auto confirmed = co_await guardedAwait(operation, std::move(confirming));
        if (!confirmed.ownerAlive())
            co_return;
        if (operation.isCurrent()) {
            if (!confirmed || confirmed.failed()) {
                error_ = QString::fromLatin1(confirmFailedText);
            } else if (!cancel.isCancelled()) {
                if (confirmed->isConnected())
                    error_.reset();
                summary_ = std::move(*confirmed);
            }
        }
    }
    if (operation.isCurrent())
        busy_ = false;
    emit changed();
}

} // namespace tessary
