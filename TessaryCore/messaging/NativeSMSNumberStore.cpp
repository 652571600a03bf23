#include "TessaryCore/messaging/NativeSMSNumberStore.h"

#include "TessaryCore/net/AssistantNumberClient.h"

#include <QPointer>

namespace tessary {

NativeSMSNumberStore::NativeSMSNumberStore(AssistantNumberClient& client, QObject* parent)
    : QObject(parent), client_(client)
{
}

void NativeSMSNumberStore::reset()
{
    ++revision_;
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
    const qint64 revision = ++revision_;
    const QPointer<NativeSMSNumberStore> self(this);
    std::optional<AssistantNumber> loaded;
    bool failed = false;
    try {
        auto pending = client_.assistantNumber(*token);
        loaded = co_await std::move(pending);
    } catch (...) {
        failed = true;
    }
    if (!self || !current(*token, revision) || cancel.isCancelled())
        co_return;
    if (failed) {
        error_ = QString::fromLatin1(loadFailedText);
    } else {
        summary_ = std::move(loaded);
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
    if (summary_->status == QLatin1String("connected") || summary_->status == QLatin1String("disable_pending"))
        co_return;
    const qint64 revision = ++revision_;
    busy_ = true;
    emit changed();
    const QPointer<NativeSMSNumberStore> self(this);
    bool posted = true;
    try {
        auto pending = client_.enableNumber(*token);
        co_await std::move(pending);
    } catch (...) {
        posted = false;
    }
    if (!self)
        co_return;
    if (current(*token, revision)) {
        if (!posted)
            error_ = QString::fromLatin1(confirmFailedText);
        std::optional<AssistantNumber> confirmed;
        bool failed = false;
        try {
            auto pending = client_.assistantNumber(*token);
            confirmed = co_await std::move(pending);
        } catch (...) {
            failed = true;
        }
        if (!self)
            co_return;
        if (current(*token, revision)) {
            if (failed) {
                error_ = QString::fromLatin1(confirmFailedText);
            } else if (!cancel.isCancelled()) {
                if (confirmed->status == QLatin1String("connected"))
                    error_.reset();
                summary_ = std::move(confirmed);
            }
        }
    }
    if (current(*token, revision))
        busy_ = false;
    emit changed();
}

} // namespace tessary
