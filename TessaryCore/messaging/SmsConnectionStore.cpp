/*
 * Works out what an SMS connection page offers from the summary of a shared number store, and
 * polls that store while texting activates. Its changed signal reaches storeChanged(), which drops
 * the copied mark when the number differs, passes the signal on and, once started, keys a load to
 * the session token and a poll to the readiness. load() and activate() pass the current token on
 * to the shared store.
 */
#include "TessaryCore/messaging/SmsConnectionStore.h"

#include "TessaryCore/connectors/ConnectionsModels.h"
#include "TessaryCore/messaging/ActivationPoll.h"
#include "TessaryCore/messaging/NativeSMSNumberStore.h"

namespace tessary {

SmsConnectionStore::SmsConnectionStore(NativeSMSNumberStore& store, Clock& clock,
                                       std::function<std::optional<QString>()> tokens,
                                       std::function<ScenePhase()> phase, QObject* parent)
    : ChangeNotifier(parent), store_(&store), clock_(clock), tokens_(std::move(tokens)), phase_(std::move(phase))
{
    connect(&store, &NativeSMSNumberStore::changed, this, &SmsConnectionStore::storeChanged);
}

SmsConnectionStore::~SmsConnectionStore()
{
    stop();
}

SmsConnectionStore::Slot SmsConnectionStore::slot() const
{
    const auto& summary = store_->summary();
    if (!summary)
        return Slot::none;
    const QString& status = summary->status;
    // The status cases come before the availability tests, so an unconfirmed or pending number is
    // not offered activation.
    if (status == QLatin1String("provisioning_unknown"))
        return Slot::unconfirmedFootnote;
    if (status == QLatin1String("release_pending") || status == QLatin1String("disable_pending"))
        return Slot::managePending;
    // Returns in either case, so a connected number is not offered activation even if it is
    // available and can be enabled.
    if (isConnected(status))
        return !summary->number && !summary->available ? Slot::unavailableFootnote : Slot::none;
    if (summary->available && summary->canEnable())
        return Slot::activate;
    // An unavailable number that still exists falls through to none.
    if (!summary->available && !summary->number)
        return Slot::unavailableFootnote;
    return Slot::none;
}

bool SmsConnectionStore::showsRefreshTexting() const
{
    const auto& summary = store_->summary();
    // A missing readiness differs from enabled as well, so it also shows the refresh.
    return summary && isConnected(summary->status) && summary->smsReadiness != QLatin1String("enabled");
}

bool SmsConnectionStore::showsManage() const
{
    const auto& summary = store_->summary();
    // The two pending states are left out because slot() already answers managePending for them.
    return summary && summary->number && summary->status != QLatin1String("release_pending")
           && summary->status != QLatin1String("disable_pending");
}

bool SmsConnectionStore::openIsPrimary() const
{
    const auto& summary = store_->summary();
    return summary && isConnected(summary->status);
}

void SmsConnectionStore::start()
{
    started_ = true;
    // Called directly so that the load and poll begin without waiting for the store's next signal.
    storeChanged();
}

void SmsConnectionStore::stop()
{
    // Later signals still update the copied mark and are passed on, but start no load or poll.
    started_ = false;
    session_.stop();
    poll_.stop();
}

QCoro::Task<> SmsConnectionStore::load()
{
    // The store is not owned here; the QPointer turns null once it is destroyed, and the task then
    // ends without a request.
    if (store_)
        co_await store_->load(tokens_());
}

QCoro::Task<> SmsConnectionStore::activate()
{
    if (store_)
        co_await store_->enable(tokens_());
}

void SmsConnectionStore::numberCopied()
{
    if (copied_)
        return;
    copied_ = true;
    emit changed();
}

void SmsConnectionStore::storeChanged()
{
    const auto& summary = store_->summary();
    // A missing summary gives an empty number, which counts as a different one: after number A was
    // copied, losing the summary clears the mark, and A coming back does not restore it.
    const std::optional<QString> number = summary ? summary->number : std::nullopt;
    // A new number is not the one copied; the first one seen changes nothing.
    if (seenNumber_ && number != number_ && copied_)
        copied_ = false;
    if (summary) {
        seenNumber_ = true;
        number_ = number;
    }
    // Sent before the started_ test, so listeners hear of changes while the store is stopped too.
    emit changed();
    if (!started_)
        return;
    // The key moves before the load, so a changed signal raised by that load does not start
    // another one.
    if (session_.moveTo(tokens_().value_or(QStringLiteral("\u0001none"))))
        store_->load(tokens_());
    const QString readiness =
        summary ? summary->smsReadiness.value_or(QStringLiteral("\u0001none")) : QStringLiteral("\u0001absent");
    if (poll_.moveTo(readiness)) {
        // The poll asks these only while this model lives (it is the poll's owner).
        ActivationPoll poll{
            clock_,
            tokens_,
            [this] {
                // The poll can outlive the shared store, so its callbacks test the pointer each
                // time.
                return store_ && store_->summary() && store_->summary()->smsReadiness == QLatin1String("activating");
            },
            [this] { return !phase_ || phase_() == ScenePhase::active; },
            [this](std::optional<QString> token) -> QCoro::Task<> {
                if (store_)
                    co_await store_->load(token);
            },
        };
        poll.run(this, poll_.token());
    }
}

} // namespace tessary
