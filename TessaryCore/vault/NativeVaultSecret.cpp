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
    if (!m_value)
        return;
    // Overwrite the characters before the buffer is given back.
    m_value->fill(QChar(u'\0'));
    m_value.reset();
}

void NativeVaultSecret::clear()
{
    m_generation.advance();
    const bool had = m_value || m_busy || m_copied || m_error;
    wipeValue();
    m_busy = false;
    m_copied = false;
    m_error.reset();
    if (had)
        emit changed();
}

void NativeVaultSecret::finish(qint64 generation)
{
    if (m_generation.isCurrent(generation))
        assign(m_busy, false);
}

QCoro::Task<> NativeVaultSecret::load(QString itemID, QString fieldID, QString token, bool copy, VaultClient& client,
                                      std::function<bool()> isCurrent)
{
    if (m_busy)
        co_return;
    if (!copy && m_value) {
        clear();
        co_return;
    }
    const qint64 own = m_generation.advance();
    m_busy = true;
    m_copied = false;
    m_error.reset();
    emit changed();

    if (m_value) {
        if (isCurrent()) {
            m_copier(*m_value);
            m_copied = true;
        }
        finish(own);
        emit changed();
        co_return;
    }

    // The value lands here whatever becomes of the answer, so that it is wiped even when stale.
    std::optional<QString> revealed;
    auto guard = GenerationGuard(this, {&m_generation});
    auto pending = reveal(client.revealVaultField(std::move(itemID), std::move(fieldID), std::move(token)), revealed);
    auto answer = co_await guardedAwait(std::move(guard), std::move(pending));
    if (answer && isCurrent()) {
        if (answer.failed())
            m_error = copy ? copyFailed() : revealFailed();
        else if (copy) {
            m_copier(*revealed);
            m_copied = true;
        } else {
            m_value = std::exchange(revealed, std::nullopt);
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
