/*
 * Presents the state of a number store as a slot and button flags, and keeps that store loaded.
 * Changes of the store arrive in storeChanged(), which updates the copied mark, passes the signal
 * on and, once started, compares the token and the readiness with their last keys to decide on a
 * load or a poll. load() and activate() only forward to the store, whose answers come back by the
 * same signal.
 */
#include "TessaryCore/messaging/NativeSMSConnectionModel.h"

#include "TessaryCore/messaging/ActivationPoll.h"
#include "TessaryCore/messaging/NativeSMSNumberStore.h"

namespace tessary {

NativeSMSConnectionModel::NativeSMSConnectionModel(NativeSMSNumberStore& store, Clock& clock,
                                                   std::function<std::optional<QString>()> tokens,
                                                   std::function<ScenePhase()> phase, QObject* parent)
    : ChangeNotifier(parent), store_(&store), clock_(clock), tokens_(std::move(tokens)), phase_(std::move(phase))
{
    connect(&store, &NativeSMSNumberStore::changed, this, &NativeSMSConnectionModel::storeChanged);
}

NativeSMSConnectionModel::~NativeSMSConnectionModel()
{
    stop();
}

NativeSMSConnectionModel::Slot NativeSMSConnectionModel::slot() const
{
    const auto& summary = store_->summary();
    if (!summary)
        return Slot::none;
    const QString& status = summary->status;
    // The unconfirmed and pending statuses come before the availability tests: a "disable_pending"
    // number that could be enabled gives managePending, not activate.
    if (status == QLatin1String("provisioning_unknown"))
        return Slot::unconfirmedFootnote;
    if (status == QLatin1String("release_pending") || status == QLatin1String("disable_pending"))
        return Slot::managePending;
    if (summary->isConnected())
        return !summary->number && !summary->available ? Slot::unavailableFootnote : Slot::none;
    if (summary->available && summary->canEnable())
        return Slot::activate;
    if (!summary->available && !summary->number)
        return Slot::unavailableFootnote;
    return Slot::none;
}

bool NativeSMSConnectionModel::showsRefreshTexting() const
{
    const auto& summary = store_->summary();
    // A missing readiness differs from "enabled" too, so the refresh is offered then as well.
    return summary && summary->isConnected() && summary->smsReadiness != QLatin1String("enabled");
}

bool NativeSMSConnectionModel::showsManage() const
{
    const auto& summary = store_->summary();
    return summary && summary->number && summary->status != QLatin1String("release_pending")
           && summary->status != QLatin1String("disable_pending");
}

bool NativeSMSConnectionModel::openIsPrimary() const
{
    const auto& summary = store_->summary();
    return summary && summary->isConnected();
}

void NativeSMSConnectionModel::start()
{
    started_ = true;
    // Runs the keyed work now instead of waiting for the store's next change.
    storeChanged();
}

void NativeSMSConnectionModel::stop()
{
    started_ = false;
    session_.stop();
    poll_.stop();
}

QCoro::Task<> NativeSMSConnectionModel::load()
{
    if (store_)
        co_await store_->load(tokens_());
}

QCoro::Task<> NativeSMSConnectionModel::activate()
{
    // The store's enable() does nothing while it holds an error or another account, so a failed
    // activation needs a load() that answers before it can be tried again.
    if (store_)
        co_await store_->enable(tokens_());
}

void NativeSMSConnectionModel::numberCopied()
{
    if (copied_)
        return;
    copied_ = true;
    emit changed();
}

void NativeSMSConnectionModel::storeChanged()
{
    const auto& summary = store_->summary();
    const std::optional<QString> number = summary ? summary->number : std::nullopt;
    // A new number is not the one copied; the first one seen changes nothing.
    if (seenNumber_ && number != number_ && copied_)
        copied_ = false;
    // number_ keeps its value while the summary is gone. If A was seen and copied, a reset store
    // gives an empty number, which differs from A and clears the mark.
    if (summary) {
        seenNumber_ = true;
        number_ = number;
    }
    emit changed();
    if (!started_)
        return;
    // The key moves before the load starts. For a new account the store's load() emits changed at
    // once and re-enters this method, which then finds the key in place and does not load again.
    if (session_.moveTo(tokens_().value_or(QStringLiteral("\u0001none"))))
        store_->load(tokens_());
    // summary refers to the store's own member, so this reads what the load above has left there,
    // not the state at entry.
    const QString readiness =
        summary ? summary->smsReadiness.value_or(QStringLiteral("\u0001none")) : QStringLiteral("\u0001absent");
    if (poll_.moveTo(readiness)) {
        QPointer<NativeSMSConnectionModel> self(this);
        ActivationPoll poll{
            clock_,
            tokens_,
            [self] {
                return self && self->store_ && self->store_->summary()
                       && self->store_->summary()->smsReadiness == QLatin1String("activating");
            },
            [self] { return self && (!self->phase_ || self->phase_() == ScenePhase::active); },
            [self](std::optional<QString> token) -> QCoro::Task<> {
                // No busy test is needed before this, as the store's load() returns early for the
                // same account while an activation runs.
                if (self && self->store_)
                    co_await self->store_->load(token);
            },
        };
        poll.run(this, poll_.token());
    }
}

} // namespace tessary
