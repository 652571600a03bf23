#pragma once

#include "TessaryCore/base/CancellationError.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/connectors/ConnectionsModels.h"

#include <QCoroTask>
#include <QObject>

#include <exception>
#include <optional>
#include <utility>

namespace tessary {

// What a read behind a connection found: the connection, and the content when it was read.
template <typename T>
struct ConnectedRead {
    ServiceConnection connection;
    std::optional<T> content;
    // The content's failure: the connection found still counts beside it.
    std::exception_ptr failure;
};

// Checks the connection, then reads the content (`content()` makes its task) only while `owner`
// lives, `cancel` has not fired, the connection is connected and `wanted()` still holds. A failed
// check fails the whole read; a failed content read keeps the connection beside its failure. The
// call of a store's read, whose apply step takes both.
template <typename T, typename Content, typename Wanted>
QCoro::Task<ConnectedRead<T>> readBehindConnection(const QObject* owner, QCoro::Task<ServiceConnection> check,
                                                   Content content, Wanted wanted, CancellationToken cancel)
{
    auto checked = co_await guardedAwait(owner, std::move(check), std::move(cancel));
    // A stale check throws as a cancelled one, a failed one its failure.
    ConnectedRead<T> read{std::move(checked.value()), std::nullopt, nullptr};
    if (!read.connection.isConnected() || !wanted())
        co_return read;
    auto reading = content();
    try {
        read.content.emplace(co_await std::move(reading));
    } catch (const CancellationError&) {
        throw;
    } catch (...) {
        read.failure = std::current_exception();
    }
    co_return read;
}

} // namespace tessary
