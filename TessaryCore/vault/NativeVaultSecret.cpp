#include "TessaryCore/vault/NativeVaultSecret.h"

#include "TessaryCore/base/GuardedAwait.h"

namespace tessary {

namespace {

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
    generation_.advance();
    const bool had = value_ || busy_ || copied_ || error_;
    wipeValue();
    busy_ = false;
    copied_ = false;
    error_.reset();
    if (had)
        emit changed();
}

void NativeVaultSecret::finish(qint64 generation)
{
    if (generation_.isCurrent(generation))
        assign(busy_, false);
}

QCoro::Task<> NativeVaultSecret::load(QString itemID, QString fieldID, QString token, bool copy, VaultClient& client,
                                      std::function<bool()> isCurrent)
{
    if (busy_)
        co_return;
    if (!copy && value_) {
        clear();
        co_return;
    }
    const qint64 own = generation_.advance();
    busy_ = true;
    copied_ = false;
    error_.reset();
    emit changed();

    if (value_) {
        if (isCurrent()) {
            copier_(*value_);
            copied_ = true;
        }
        finish(own);
        emit changed();
        co_return;
    }

    // The value lands here whatever becomes of the answer, so that it is wiped even when stale.
    std::optional<QString> revealed;
    auto guard = GenerationGuard(this, {&generation_});
    auto pending = reveal(client.revealVaultField(std::move(itemID), std::move(fieldID), std::move(token)), revealed);
    auto answer = co_await guardedAwait(std::move(guard), std::move(pending));
    if (answer && isCurrent()) {
        if (answer.failed())
            error_ = copy ? copyFailed() : revealFailed();
        else if (copy) {
            copier_(*revealed);
            copied_ = true;
        } else {
            value_ = std::exchange(revealed, std::nullopt);
        }
    }
    if (revealed)
        revealed->fill(QChar(u'\0'));
    if (!answer.ownerAlive())
        co_return;
    finish(own);
    emit changed();
}

} // namespace tessary
