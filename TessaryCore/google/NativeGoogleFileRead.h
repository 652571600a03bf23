#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/Generation.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/google/NativeGoogleFilesInput.h"
#include "TessaryCore/net/APIError.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace tessary {

// A call to Google made only when its input passed the checks: an odd id or range fails as an odd
// address does, before anything leaves the device.
template <typename T>
QCoro::Task<T> checkedGoogleCall(bool valid, std::function<QCoro::Task<T>()> call)
{
    if (!valid)
        throw APIError::invalidURL();
    co_return co_await call();
}

// The read every Google file reader makes: it supersedes any read in flight, shows `loading` and
// clears `error`, refuses an odd id before anything leaves the device, and awaits `fetch()`. An
// answer that a newer read superseded, or whose `cancel` fired, or whose reader is gone, is stale;
// the reader is then not touched again.
template <typename T, typename Fetch>
QCoro::Task<GuardedAnswer<T>> readGoogleFile(ChangeNotifier& reader, Generation& request, bool& loading,
                                             std::optional<QString>& error, const QString& id, CancellationToken cancel,
                                             Fetch fetch)
{
    request.advance();
    auto guard = GenerationGuard(&reader, {&request}).cancelledBy(std::move(cancel));
    loading = true;
    error.reset();
    emit reader.changed();
    auto call = checkedGoogleCall<T>(NativeGoogleFilesInput::validID(id), std::move(fetch));
    co_return co_await guardedAwait(std::move(guard), std::move(call));
}

} // namespace tessary
