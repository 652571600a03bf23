#pragma once

#include "Tessary/platform/media/DecodingService.h"

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>

#include <qcoro/qcorofuture.h>

#include <type_traits>
#include <utility>

namespace tessary {

// The bytes `loading` brings, then `decode(bytes)` on the decoding pool, off the window's thread.
// Nobody waits for the decoding of something whose `owner` is gone: it gives an empty result.
template <typename Decode>
auto decodeOnceLoaded(QCoro::Task<QByteArray> loading, QPointer<const QObject> owner, Decode decode)
    -> QCoro::Task<std::invoke_result_t<const Decode&, const QByteArray&>>
{
    using Result = std::invoke_result_t<const Decode&, const QByteArray&>;
    const QByteArray bytes = co_await std::move(loading);
    if (!owner)
        co_return Result{};
    auto work = [decode = std::move(decode), bytes] { return decode(bytes); };
    auto decoding = DecodingService::shared().run(std::move(work), owner.data());
    Result result = co_await std::move(decoding);
    co_return result;
}

} // namespace tessary
