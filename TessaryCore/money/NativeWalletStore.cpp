#include "TessaryCore/money/NativeWalletStore.h"

#include "TessaryCore/base/Completion.h"

#include <QPointer>

#include <deque>
#include <exception>
#include <memory>

namespace tessary {

namespace {

// One part request's outcome: its page or its failure.
struct Loaded {
    enum class Part { purchases, methods };
    Part part = Part::purchases;
    std::optional<NativeWalletPage> purchases;
    std::optional<NativeWalletMethodsPage> methods;
    std::exception_ptr failure;
};

// The part outcomes in the order they arrive; the load waits on `next` while none is there.
struct Arrivals {
    std::deque<Loaded> arrived;
    Completion<bool> next;
};

QCoro::Task<> fetchPart(std::shared_ptr<Arrivals> arrivals, Loaded::Part part, LinkClient& api, QString token,
                        CancellationToken cancel)
{
    Loaded out;
    out.part = part;
    try {
        if (part == Loaded::Part::purchases) {
            auto pending = api.linkPurchases(std::move(token), cancel);
            out.purchases = co_await std::move(pending);
        } else {
            auto pending = api.linkPaymentMethods(std::move(token), cancel);
            out.methods = co_await std::move(pending);
        }
    } catch (...) {
        out.failure = std::current_exception();
    }
    arrivals->arrived.push_back(std::move(out));
    arrivals->next.resolve(true);
}

} // namespace

void NativeWalletStore::reset()
{
    m_attempt = QUuid::createUuid();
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

void NativeWalletStore::finish(const QUuid& attempt)
{
    if (m_attempt != attempt)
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
    const QUuid own = QUuid::createUuid();
    m_attempt = own;
    set(m_loading, true);
    set(m_error, std::optional<QString>());

    const QPointer<NativeWalletStore> alive(this);
    const auto current = [&] { return alive && m_attempt == own && !cancel.isCancelled(); };

    std::optional<NativeWalletConnection> next;
    std::exception_ptr failure;
    try {
        auto pending = api.linkConnection(token, cancel);
        next = co_await std::move(pending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!alive)
        co_return;
    if (failure) {
        if (current()) {
            if (NativeWalletConnection::accessLost(failure))
                markAccessLost();
            else
                set(m_error, std::optional<QString>(QString::fromUtf8(linkErrorText)));
        }
        finish(own);
        co_return;
    }
    if (!current()) {
        finish(own);
        co_return;
    }
    const std::optional<QString> held = m_connection ? m_connection->generation : std::nullopt;
    if (held != next->generation) {
        m_purchases.clear();
        m_methods.clear();
        m_purchasesLoaded = false;
        m_methodsLoaded = false;
    }
    m_connection = std::move(next);
    emit changed();
    if (!m_connection->connected()) {
        m_purchases.clear();
        m_methods.clear();
        m_purchaseError.reset();
        m_methodError.reset();
        emit changed();
        finish(own);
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
        parts.push_back(fetchPart(arrivals, Loaded::Part::purchases, api, token, group));
    if (methods)
        parts.push_back(fetchPart(arrivals, Loaded::Part::methods, api, token, group));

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
        if (!current()) {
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
    if (alive)
        finish(own);
}

} // namespace tessary
