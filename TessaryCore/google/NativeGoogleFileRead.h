#pragma once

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

} // namespace tessary
