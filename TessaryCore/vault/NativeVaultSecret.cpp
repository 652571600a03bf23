/*
 * Fetches one concealed value and either keeps it for display or passes it to the copier. load
 * acts as a toggle for showing and as a one-off for copying, while clear drops the read, the value
 * and the copied mark together. Listeners hear of each outcome through changed().
 */
#include "TessaryCore/vault/NativeVaultSecret.h"

#include "TessaryCore/base/GuardedAwait.h"

namespace tessary {

namespace {

// `into` is written after the wait, so it has to outlive this task; load keeps it as a local
// across its own co_await.
QCoro::Task<> reveal(QCoro::Task<QString> call, std::optional<QString>& into)
{
    into = co_await std::move(call);
}

} // namespace

void NativeVaultSecret::wipeValue()
{
    if (!value_)
        return;
    // Overwrite the characters before the buffer is given back.
    value_->fill(QChar(u'\0'));
    value_.reset();
}

void NativeVaultSecret::clear()
{
    // Taken before the resets below, which would erase what it looks at; clearing an already empty
    // secret stays silent.
    const bool had = value_ || busy() || copied_ || error();
    read_.reset();
    wipeValue();
    copied_ = false;
    if (had)
        emit changed();
}

QCoro::Task<> NativeVaultSecret::load(QString itemID, QString fieldID, QString token, bool copy, VaultClient& client,
                                      std::function<bool()> isCurrent)
{
    if (busy())
        co_return;
    if (!copy && value_) {
        clear();
        co_return;
    }
    copied_ = false;

    // A value already on show is copied without a new request, and it stays on show.
    if (value_) {
        read_.setError(std::nullopt);
        if (isCurrent()) {
            copier_(*value_);
            copied_ = true;
        }
        emit changed();
        co_return;
    }

    // The value lands here whatever becomes of the answer, so that it is wiped even when stale.
    std::optional<QString> revealed;
    auto pending = reveal(client.revealVaultField(std::move(itemID), std::move(fieldID), std::move(token)), revealed);
    auto apply = [this, copy, &revealed, &isCurrent] {
        if (!isCurrent())
            return;
        if (copy) {
            copier_(*revealed);
            copied_ = true;
        } else {
            // The exchange leaves `revealed` empty, so the fill at the end touches only a copied
            // or stale answer, not the value now shown.
            value_ = std::exchange(revealed, std::nullopt);
        }
    };
    auto fail = [copy, &isCurrent](const std::exception_ptr&) -> std::optional<QString> {
        if (!isCurrent())
            return std::nullopt;
        return copy ? copyFailed() : revealFailed();
    };
    co_await read_.run(std::move(pending), CancellationToken(), std::move(apply), std::move(fail));
    if (revealed)
        revealed->fill(QChar(u'\0'));
}

} // namespace tessary
