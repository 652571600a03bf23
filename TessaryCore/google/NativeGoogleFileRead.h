#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/Generation.h"
#include "TessaryCore/google/NativeGoogleFilesInput.h"
#include "TessaryCore/net/APIError.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <optional>

namespace tessary {

// What one read of a Google file brought: the file, or the failure that stopped it.
template <typename T>
struct NativeGoogleFileRead {
    std::optional<T> value;
    std::exception_ptr failure;
};

// The read every Google file reader makes: it supersedes any read in flight, shows `loading` and
// clears `error`, refuses an odd id before anything leaves the device, and awaits `fetch()`. An
// answer that a newer read superseded, or whose `cancel` fired, or whose reader is gone, yields
// nothing; the reader is then not touched again.
template <typename T, typename Fetch>
QCoro::Task<std::optional<NativeGoogleFileRead<T>>>
readGoogleFile(ChangeNotifier& reader, Generation& request, bool& loading, std::optional<QString>& error,
               const QString& id, CancellationToken cancel, Fetch fetch)
{
    request.advance();
    const GenerationGuard guard(&reader, {&request});
    loading = true;
    error.reset();
    emit reader.changed();
    NativeGoogleFileRead<T> read;
    try {
        if (!NativeGoogleFilesInput::validID(id))
            throw APIError::invalidURL();
        read.value = co_await fetch();
    } catch (...) {
        read.failure = std::current_exception();
    }
    if (!guard.isCurrent() || cancel.isCancelled())
        co_return std::nullopt;
    co_return read;
}

} // namespace tessary
