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
    m_attempt.advance();
    m_purchaseAttempt.advance();
    m_purchase.reset();
    m_purchaseLoading = false;
    m_purchaseDetailError.reset();
    m_connection.reset();
    m_purchases.clear();
    m_methods.clear();
    m_purchasesLoaded = false;
    m_methodsLoaded = false;
    m_owner.reset();
    m_loading = false;
    m_methodsLoading = false;
    m_error.reset();
    m_purchaseError.reset();
    m_methodError.reset();
    emit changed();
}

void NativeWalletStore::markAccessLost()
{
    reset();
    m_connection = NativeWalletConnection{QStringLiteral("reconnect_required"), false, std::nullopt};
    m_error = QString::fromUtf8(reconnectText);
    emit changed();
}

void NativeWalletStore::finish(bool ownsAttempt)
{
    if (!ownsAttempt)
        return;
    set(m_loading, false);
    set(m_methodsLoading, false);
}

QCoro::Task<> NativeWalletStore::load(QString token, LinkClient& api, bool methods, bool purchases, bool onlyIfNeeded,
                                      CancellationToken cancel)
{
    if (m_owner && *m_owner != token)
        reset();
    m_owner = token;
    if (onlyIfNeeded && m_connection && (!purchases || m_purchasesLoaded) && (!methods || m_methodsLoaded))
        co_return;
    m_attempt.advance();
    set(m_loading, true);
    set(m_error, std::optional<QString>());

    const auto guard = GenerationGuard(this, {&m_attempt}).cancelledBy(cancel);
    auto request = api.linkConnection(token, cancel);
    auto next = co_await guardedAwait(guard, std::move(request));
    if (!next.ownerAlive())
        co_return;
    if (next.failed()) {
        if (NativeWalletConnection::accessLost(next.failure()))
            markAccessLost();
        else
            set(m_error, std::optional<QString>(QString::fromUtf8(linkErrorText)));
    }
    if (!next || next.failed()) {
        finish(next.owns(&NativeWalletStore::m_attempt));
        co_return;
    }
    const std::optional<QString> held = m_connection ? m_connection->generation : std::nullopt;
    if (held != next->generation) {
        m_purchases.clear();
        m_methods.clear();
        m_purchasesLoaded = false;
        m_methodsLoaded = false;
    }
    m_connection = std::move(*next);
    emit changed();
    if (!m_connection->connected()) {
        m_purchases.clear();
        m_methods.clear();
        m_purchaseError.reset();
        m_methodError.reset();
        emit changed();
        finish(next.owns(&NativeWalletStore::m_attempt));
        co_return;
    }

    set(m_methodsLoading, methods);
    if (purchases)
        set(m_purchaseError, std::optional<QString>());
    if (methods)
        set(m_methodError, std::optional<QString>());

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
                m_purchasesLoaded = true;
                m_purchaseError = QString::fromUtf8(purchasesErrorText);
                emit changed();
            } else {
                m_methodsLoaded = true;
                m_methodError = QString::fromUtf8(methodsErrorText);
                m_methodsLoading = false;
                emit changed();
            }
        } else if (part.part == Loaded::Part::purchases) {
            m_purchases = std::move(part.purchases->purchases);
            m_purchasesLoaded = true;
            emit changed();
        } else {
            m_methods = std::move(part.methods->payment_methods);
            m_methodsLoading = false;
            m_methodsLoaded = true;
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
        finish(next.owns(&NativeWalletStore::m_attempt));
}

void NativeWalletStore::openPurchase(const QString& id)
{
    m_purchaseAttempt.advance();
    m_purchase.reset();
    m_purchaseLoading = false;
    m_purchaseDetailError.reset();
    for (const NativeWalletPurchase& p : m_purchases)
        if (p.id == id)
            m_purchase = p;
    emit changed();
}

QCoro::Task<> NativeWalletStore::loadPurchase(QString id, QString token, LinkClient& api, CancellationToken cancel)
{
    m_purchaseAttempt.advance();
    m_purchaseLoading = true;
    m_purchaseDetailError.reset();
    auto guard = GenerationGuard(this, {&m_purchaseAttempt}).account([this] { return m_owner; }).cancelledBy(cancel);
    auto request = api.linkPurchase(std::move(id), std::move(token), cancel);
    auto loaded = co_await guardedAwait(std::move(guard), std::move(request));
    if (!loaded)
        co_return;
    m_purchaseLoading = false;
    if (!loaded.failed()) {
        m_purchase = std::move(*loaded);
    } else if (NativeWalletConnection::accessLost(loaded.failure())) {
        markAccessLost();
        m_purchaseDetailError = QStringLiteral("Reconnect Link to view this purchase.");
    } else {
        m_purchaseDetailError =
            m_purchase ? QStringLiteral("Could not refresh this purchase. Showing its previously loaded status.")
                       : QStringLiteral("Could not load this purchase.");
    }
    emit changed();
}

} // namespace tessary
