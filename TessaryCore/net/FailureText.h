#pragma once

#include "TessaryCore/net/APIError.h"

#include <QString>

#include <exception>

namespace tessary {

// What a screen shows of a failed request: the localized description of the error it ended with
// (the backend's sentence, a decoding or transport error), or what another error says of itself.
inline QString localizedFailure(const std::exception_ptr& failure)
{
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return ErrorValue::fromException(error).localizedDescription;
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

} // namespace tessary
