#include "TessaryCore/messaging/NativeSMSNumberStore.h"

#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/connectors/ConnectionsModels.h"
#include "TessaryCore/net/AssistantNumberClient.h"

namespace tessary {

namespace {

// What an activation came to: whether it was posted, and the number read again.
struct Confirmation {
    bool posted = true;
    AssistantNumber number;
};

// An activation that failed to post and was not seen connected afterwards.
struct NotConfirmed { };

} // namespace

NativeSMSNumberStore::NativeSMSNumberStore(AssistantNumberClient& client, QObject* parent)
    : ChangeNotifier(parent), client_(client)
{
    // A failed load keeps what was shown and says so until a load answers.
    read_.account([this] { return session(); }).onFailure(QString::fromLatin1(loadFailedText)).keepErrorUntilAnswered();
}

std::optional<QString> NativeSMSNumberStore::session() const
{
    const std::optional<QString> now = tokens_ ? tokens_() : account_;
    if (!account_ && !now)
        return std::nullopt;
    return account_.value_or(QString()) + u'\n' + now.value_or(QString());
}

void NativeSMSNumberStore::reset()
{
    read_.reset();
    account_.reset();
    summary_.reset();
    busy_ = false;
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
    auto pending = client_.assistantNumber(*token);
    auto apply = [this](AssistantNumber& loaded) { summary_ = std::move(loaded); };
    co_await read_.run(std::move(pending), std::move(cancel), std::move(apply));
}

QCoro::Task<> NativeSMSNumberStore::enable(std::optional<QString> token, CancellationToken cancel)
{
    if (!token || token != account_ || busy_ || error())
        co_return;
    if (!summary_ || !summary_->available || !summary_->canEnable())
        co_return;
    if (isConnected(summary_->status) || summary_->status == QLatin1String("disable_pending"))
        co_return;
    busy_ = true;
    // The activation is confirmed by reading the number again while it is still wanted; a cancel only
    // keeps that reading from being shown.
    auto steps = [this, token = *token](StoreRead::Wanted wanted) -> QCoro::Task<Confirmation> {
        Confirmation confirmation;
        auto posting = client_.enableNumber(token);
        try {
            co_await std::move(posting);
        } catch (const CancellationError&) {
            throw;
        } catch (...) {
            confirmation.posted = false;
        }
        wanted.orStop();
        auto confirming = client_.assistantNumber(token);
        confirmation.number = co_await std::move(confirming);
        co_return confirmation;
    };
    auto apply = [this, cancel](Confirmation& confirmation) {
        busy_ = false;
        if (!cancel.isCancelled()) {
            const bool connected = isConnected(confirmation.number.status);
            summary_ = std::move(confirmation.number);
            if (connected)
                return;
        }
        if (!confirmation.posted)
            throw NotConfirmed();
    };
    auto fail = [this](const std::exception_ptr&) {
        busy_ = false;
        return std::optional<QString>(QString::fromLatin1(confirmFailedText));
    };
    co_await read_.run(std::move(steps), CancellationToken(), std::move(apply), std::move(fail));
}

} // namespace tessary
