#include "TessaryCore/money/NativeWalletStore.h"

#include "TessaryCore/base/Completion.h"
#include "TessaryCore/base/GuardedAwait.h"

#include <deque>
#include <exception>
#include <memory>

namespace tessary {

namespace {

// One part request's outcome: its page or its failure, and whether the load still wants it.
struct Loaded {
    enum class Part { purchases, methods };
    Part part = Part::purchases;
    bool current = false;
    std::optional<NativeWalletPage> purchases;
    std::optional<NativeWalletMethodsPage> methods;
    std::exception_ptr failure;
};

// The part outcomes in the order they arrive; the load waits on `next` while none is there.
struct Arrivals {
    std::deque<Loaded> arrived;
    Completion<bool> next;
};

template <typename Page>
QCoro::Task<Loaded> fetched(Loaded::Part part, GenerationGuard guard, QCoro::Task<Page> call,
                            std::optional<Page> Loaded::*page)
{
    auto answer = co_await guardedAwait(std::move(guard), std::move(call));
    Loaded out;
    out.part = part;
    out.current = bool(answer);
    out.failure = answer.failure();
    if (answer && !answer.failed())
        out.*page = std::move(*answer);
    co_return out;
}

QCoro::Task<> fetchPart(std::shared_ptr<Arrivals> arrivals, Loaded::Part part, LinkClient& api, QString token,
                        GenerationGuard guard, CancellationToken cancel)
{
    std::optional<Loaded> out;
    if (part == Loaded::Part::purchases) {
        auto call = api.linkPurchases(std::move(token), cancel);
        out = co_await fetched(part, std::move(guard), std::move(call), &Loaded::purchases);
    } else {
        auto call = api.linkPaymentMethods(std::move(token), cancel);
        out = co_await fetched(part, std::move(guard), std::move(call), &Loaded::methods);
    }
    arrivals->arrived.push_back(std::move(*out));
    arrivals->next.resolve(true);
}

} // namespace

void NativeWalletStore::reset()
{
    attempt_.advance();
    purchaseAttempt_.advance();
    purchase_.reset();
    purchaseLoading_ = false;
    purchaseDetailError_.reset();
    connection_.reset();
    purchases_.clear();
    methods_.clear();
    purchasesLoaded_ = false;
    methodsLoaded_ = false;
    owner_.reset();
    loading_ = false;
    methodsLoading_ = false;
    error_.reset();
    purchaseError_.reset();
    methodError_.reset();
    emit changed();
}

void NativeWalletStore::markAccessLost()
{
    reset();
    connection_ = NativeWalletConnection{QStringLiteral("reconnect_required"), false, std::nullopt};
    error_ = QString::fromUtf8(reconnectText);
    emit changed();
}

void NativeWalletStore::finish(bool ownsAttempt)
{
    if (!ownsAttempt)
        return;
    set(loading_, false);
    set(methodsLoading_, false);
}

QCoro::Task<> NativeWalletStore::load(QString token, LinkClient& api, bool methods, bool purchases, bool onlyIfNeeded,
                                      CancellationToken cancel)
{
    if (owner_ && *owner_ != token)
        reset();
    owner_ = token;
    if (onlyIfNeeded && connection_ && (!purchases || purchasesLoaded_) && (!methods || methodsLoaded_))
        co_return;
    attempt_.advance();
    set(loading_, true);
    set(error_, std::optional<QString>());

    const auto guard = GenerationGuard(this, {&attempt_}).cancelledBy(cancel);
    auto request = api.linkConnection(token, cancel);
    auto next = co_await guardedAwait(guard, std::move(request));
    if (!next.ownerAlive())
        co_return;
    if (next.failed()) {
        if (NativeWalletConnection::accessLost(next.failure()))
            markAccessLost();
        else
            set(error_, std::optional<QString>(QString::fromUtf8(linkErrorText)));
    }
    if (!next || next.failed()) {
        finish(next.owns(&NativeWalletStore::attempt_));
        co_return;
    }
    const std::optional<QString> held = connection_ ? connection_->generation : std::nullopt;
    if (held != next->generation) {
        purchases_.clear();
        methods_.clear();
        purchasesLoaded_ = false;
        methodsLoaded_ = false;
    }
    connection_ = std::move(*next);
    emit changed();
    if (!connection_->connected()) {
        purchases_.clear();
        methods_.clear();
        purchaseError_.reset();
        methodError_.reset();
        emit changed();
        finish(next.owns(&NativeWalletStore::attempt_));
        co_return;
    }

    set(methodsLoading_, methods);
    if (purchases)
        set(purchaseError_, std::optional<QString>());
    if (methods)
        set(methodError_, std::optional<QString>());

    // Both parts run at once; cancelling the group (a newer load, access lost, the caller gone)
    // ends whichever is still in flight.
    CancellationToken group;
    const quint64 hook = cancel.onCancel([group] { group.cancel(); });
    auto arrivals = std::make_shared<Arrivals>();
    std::vector<QCoro::Task<>> parts;
    if (purchases)
        parts.push_back(fetchPart(arrivals, Loaded::Part::purchases, api, token, guard, group));
    if (methods)
        parts.push_back(fetchPart(arrivals, Loaded::Part::methods, api, token, guard, group));

    size_t taken = 0;
    bool stopped = false;
    while (!stopped && taken < parts.size()) {
        while (arrivals->arrived.empty()) {
            arrivals->next = Completion<bool>();
            co_await arrivals->next;
        }
        Loaded part = std::move(arrivals->arrived.front());
        arrivals->arrived.pop_front();
        ++taken;
        if (!part.current) {
            stopped = true;
            break;
        }
        if (part.failure) {
            if (NativeWalletConnection::accessLost(part.failure)) {
                markAccessLost();
                stopped = true;
            } else if (part.part == Loaded::Part::purchases) {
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
            methodsLoading_ = false;
            methodsLoaded_ = true;
            emit changed();
        }
    }
    if (stopped)
        group.cancel();
    cancel.removeCallback(hook);
    // The parts still running end now that they are cancelled; nothing of theirs applies.
    for (QCoro::Task<>& part : parts)
        co_await std::move(part);
    if (next.ownerAlive())
        finish(next.owns(&NativeWalletStore::attempt_));
}

void NativeWalletStore::openPurchase(const QString& id)
{
    purchaseAttempt_.advance();
    purchase_.reset();
    purchaseLoading_ = false;
    purchaseDetailError_.reset();
    for (const NativeWalletPurchase& p : purchases_)
        if (p.id == id)
            purchase_ = p;
    emit changed();
}

QCoro::Task<> NativeWalletStore::loadPurchase(QString id, QString token, LinkClient& api, CancellationToken cancel)
{
    purchaseAttempt_.advance();
    purchaseLoading_ = true;
    purchaseDetailError_.reset();
    auto guard = GenerationGuard(this, {&purchaseAttempt_}).account([this] { return owner_; }).cancelledBy(cancel);
    auto request = api.linkPurchase(std::move(id), std::move(token), cancel);
    auto loaded = co_await guardedAwait(std::move(guard), std::move(request));
    if (!loaded)
        co_return;
    purchaseLoading_ = false;
    if (!loaded.failed()) {
        purchase_ = std::move(*loaded);
    } else if (NativeWalletConnection::accessLost(loaded.failure())) {
        markAccessLost();
        purchaseDetailError_ = QStringLiteral("Reconnect Link to view this purchase.");
    } else {
        purchaseDetailError_ =
            purchase_ ? QStringLiteral("Could not refresh this purchase. Showing its previously loaded status.")
                      : QStringLiteral("Could not load this purchase.");
    }
    emit changed();
}

} // namespace tessary
