/*
 * Loads the wallet connection, then the purchases and payment methods side by side, showing each
 * list as soon as it arrives. The data belongs to the token in owner_, and a load with another
 * token clears it first. StoreRead decides whether an answer is still wanted. Lost access, from
 * whichever request, ends in markAccessLost, which empties the store and leaves a
 * reconnect-required connection. A single opened purchase has its own read beside the main load.
 */
#include "TessaryCore/money/NativeWalletStore.h"

#include "TessaryCore/base/Completion.h"
#include "TessaryCore/base/GuardedAwait.h"

#include <deque>
#include <exception>
#include <memory>

namespace tessary {

namespace {

// One part request's outcome: its page or its failure, or that it stopped as cancelled.
struct Loaded {
    enum class Part { purchases, methods };
    Part part = Part::purchases;
    bool cancelled = false;
    std::optional<NativeWalletPage> purchases;
    std::optional<NativeWalletMethodsPage> methods;
    std::exception_ptr failure;
};

// The part outcomes in the order they arrive; the load waits on `next` while none is there.
struct Arrivals {
    std::deque<Loaded> arrived;
    Completion<bool> next;
};

// Turns a page, a cancellation or a failure into a value, so the waiting load handles them in one
// place. `page` selects the field of Loaded to fill.
template <typename Page>
QCoro::Task<Loaded> fetched(Loaded::Part part, QCoro::Task<Page> call, std::optional<Page> Loaded::*page)
{
    Loaded out;
    out.part = part;
    try {
        out.*page = co_await std::move(call);
    } catch (const CancellationError&) {
        out.cancelled = true;
    } catch (...) {
        out.failure = std::current_exception();
    }
    co_return out;
}

// The shared pointer keeps the queue alive for as long as a part runs. `api` is held by reference
// and must outlive the task.
QCoro::Task<> fetchPart(std::shared_ptr<Arrivals> arrivals, Loaded::Part part, LinkClient& api, QString token,
                        CancellationToken cancel)
{
    std::optional<Loaded> out;
    if (part == Loaded::Part::purchases) {
        auto call = api.linkPurchases(std::move(token), cancel);
        out = co_await fetched(part, std::move(call), &Loaded::purchases);
    } else {
        auto call = api.linkPaymentMethods(std::move(token), cancel);
        out = co_await fetched(part, std::move(call), &Loaded::methods);
    }
    // Queued before the wake-up, as the resumed load takes the front entry.
    arrivals->arrived.push_back(std::move(*out));
    arrivals->next.resolve(true);
}

} // namespace

NativeWalletStore::NativeWalletStore(QObject* parent) : ChangeNotifier(parent)
{
    // The methods' own flag ends with the load that owns it.
    read_.onBusy([this](bool loading) {
        if (!loading)
            methodsLoading_ = false;
    });
    // The lambda returns owner_ as it stands when called, so the read follows a change of token.
    purchaseRead_.account([this] { return owner_; });
}

void NativeWalletStore::reset()
{
    read_.reset();
    purchaseRead_.reset();
    purchase_.reset();
    connection_.reset();
    purchases_.clear();
    methods_.clear();
    purchasesLoaded_ = false;
    methodsLoaded_ = false;
    owner_.reset();
    methodsLoading_ = false;
    purchaseError_.reset();
    methodError_.reset();
    emit changed();
}

void NativeWalletStore::markAccessLost()
{
    // Must come first: it clears connection_, which is set right after. It clears owner_ as well,
    // so the next load isn't taken for a change of account.
    reset();
    connection_ = NativeWalletConnection{QStringLiteral("reconnect_required"), false, std::nullopt};
    read_.setError(QString::fromUtf8(reconnectText));
}

QCoro::Task<> NativeWalletStore::load(QString token, LinkClient& api, bool methods, bool purchases, bool onlyIfNeeded,
                                      CancellationToken cancel)
{
    if (owner_ && *owner_ != token)
        reset();
    owner_ = token;
    // The loaded flags are also set when a part fails, so a load with onlyIfNeeded doesn't retry a
    // failed list. With a connection held, methods wanted and methodsLoaded_ false, it goes on.
    if (onlyIfNeeded && connection_ && (!purchases || purchasesLoaded_) && (!methods || methodsLoaded_))
        co_return;
    // The connection first; the lists only while the load is still wanted.
    auto steps = [this, token, &api, methods, purchases, cancel](StoreRead::Wanted wanted) -> QCoro::Task<> {
        auto request = api.linkConnection(token, cancel);
        NativeWalletConnection next = co_await std::move(request);
        // Stands between the await and the first write, so an outdated answer can't replace the
        // connection.
        wanted.orStop();
        showConnection(std::move(next));
        if (!connection_->connected())
            co_return;
        set(methodsLoading_, methods);
        // Only a requested part loses its old error; the other keeps its message.
        if (purchases)
            set(purchaseError_, std::optional<QString>());
        if (methods)
            set(methodError_, std::optional<QString>());
        auto parts = loadParts(token, api, methods, purchases, std::move(wanted), cancel);
        co_await std::move(parts);
    };
    auto fail = [this](const std::exception_ptr& failure) -> std::optional<QString> {
        // The returned text becomes the load's error. After lost access nothing is returned,
        // because markAccessLost has already set its own.
        if (!NativeWalletConnection::accessLost(failure))
            return QString::fromUtf8(linkErrorText);
        markAccessLost();
        return std::nullopt;
    };
    // The apply step is empty because `steps` writes to the store as it goes.
    co_await read_.run(
        std::move(steps), std::move(cancel), [] {}, std::move(fail));
}

void NativeWalletStore::showConnection(NativeWalletConnection next)
{
    // A different generation means the held lists belong to another connection: going from "a" to
    // "b" drops them, while two absent generations compare equal and keep them.
    const std::optional<QString> held = connection_ ? connection_->generation : std::nullopt;
    if (held != next.generation) {
        purchases_.clear();
        methods_.clear();
        purchasesLoaded_ = false;
        methodsLoaded_ = false;
    }
    connection_ = std::move(next);
    // Announced before the lists are requested, so the connection can show while they load.
    emit changed();
    if (!connection_->connected()) {
        purchases_.clear();
        methods_.clear();
        purchaseError_.reset();
        methodError_.reset();
        emit changed();
    }
}

QCoro::Task<> NativeWalletStore::loadParts(QString token, LinkClient& api, bool methods, bool purchases,
                                           StoreRead::Wanted wanted, CancellationToken cancel)
{
    // Both parts run at once; cancelling the group (access lost, the caller gone) ends whichever is
    // still in flight. A newer load lets them answer and drops what they bring.
    CancellationToken group;
    const quint64 hook = cancel.onCancel([group] { group.cancel(); });
    auto arrivals = std::make_shared<Arrivals>();
    std::vector<QCoro::Task<>> parts;
    if (purchases)
        parts.push_back(fetchPart(arrivals, Loaded::Part::purchases, api, token, group));
    if (methods)
        parts.push_back(fetchPart(arrivals, Loaded::Part::methods, api, token, group));

    // Counts outcomes taken, failures included, so with two parts the loop ends after the second
    // unless it is stopped earlier.
    size_t taken = 0;
    bool stopped = false;
    while (!stopped && taken < parts.size()) {
        // Each wait gets a fresh Completion, since the previous one may already be resolved.
        // Nothing suspends between the check and the replacement, so on one thread no arrival
        // slips in between.
        while (arrivals->arrived.empty()) {
            arrivals->next = Completion<bool>();
            co_await arrivals->next;
        }
        Loaded part = std::move(arrivals->arrived.front());
        arrivals->arrived.pop_front();
        ++taken;
        // Neither case is a failure to show: the loop ends without touching the store.
        if (part.cancelled || !wanted()) {
            stopped = true;
            break;
        }
        if (part.failure) {
            // Lost access on one part also clears a list the other has already delivered, and
            // stopping keeps a later answer from filling it again.
            if (NativeWalletConnection::accessLost(part.failure)) {
                markAccessLost();
                stopped = true;
            } else if (part.part == Loaded::Part::purchases) {
                // Counts as loaded despite the failure; purchases already held stay visible beside
                // the error.
                purchasesLoaded_ = true;
                purchaseError_ = QString::fromUtf8(purchasesErrorText);
                emit changed();
            } else {
                methodsLoaded_ = true;
                methodError_ = QString::fromUtf8(methodsErrorText);
                methodsLoading_ = false;
                emit changed();
            }
        } else if (part.part == Loaded::Part::purchases) {
            purchases_ = std::move(part.purchases->purchases);
            purchasesLoaded_ = true;
            emit changed();
        } else {
            methods_ = std::move(part.methods->payment_methods);
            // Ends here rather than with the whole load, so slow purchases don't keep the methods
            // shown as loading.
            methodsLoading_ = false;
            methodsLoaded_ = true;
            emit changed();
        }
    }
    // Cancelling first keeps the final awaits short. They are still needed, as the parts use `api`
    // by reference.
    if (stopped)
        group.cancel();
    cancel.removeCallback(hook);
    // The parts still running end now that they are cancelled; nothing of theirs applies.
    for (QCoro::Task<>& part : parts)
        co_await std::move(part);
}

void NativeWalletStore::openPurchase(const QString& id)
{
    // Drops a read for the purchase opened before, so that its answer can't land on this one.
    purchaseRead_.reset();
    purchase_.reset();
    // Shows the list's copy at once. An unknown id leaves the purchase empty, and with duplicate
    // ids the last one wins.
    for (const NativeWalletPurchase& p : purchases_)
        if (p.id == id)
            purchase_ = p;
    emit changed();
}

QCoro::Task<> NativeWalletStore::loadPurchase(QString id, QString token, LinkClient& api, CancellationToken cancel)
{
    auto request = api.linkPurchase(std::move(id), std::move(token), cancel);
    // Replaces only the opened copy; the row in purchases_ keeps its old values.
    auto apply = [this](NativeWalletPurchase& purchase) { purchase_ = std::move(purchase); };
    auto fail = [this](const std::exception_ptr& failure) -> std::optional<QString> {
        // The wording depends on whether an earlier copy is still on show.
        if (!NativeWalletConnection::accessLost(failure))
            return purchase_ ? QStringLiteral("Could not refresh this purchase. Showing its previously loaded status.")
                             : QStringLiteral("Could not load this purchase.");
        // The order matters: markAccessLost resets purchaseRead_, so a text set before it would be
        // lost.
        markAccessLost();
        purchaseRead_.setError(QStringLiteral("Reconnect Link to view this purchase."));
        return std::nullopt;
    };
    co_await purchaseRead_.run(std::move(request), std::move(cancel), std::move(apply), std::move(fail));
}

} // namespace tessary
