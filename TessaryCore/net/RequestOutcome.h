#pragma once

#include "TessaryCore/net/APIError.h"

#include <QCoroTask>
#include <QString>

#include <exception>
#include <optional>

namespace tessary {

// What a screen keeps of one request: the answer, or the localized description of the error it ended with.
template <typename T>
struct RequestOutcome {
    std::optional<T> answer;
    QString failure;
};

template <typename T>
QCoro::Task<RequestOutcome<T>> outcomeOf(QCoro::Task<T> request)
{
    RequestOutcome<T> outcome;
    try {
        outcome.answer = co_await std::move(request);
    } catch (const std::exception& error) {
        outcome.failure = ErrorValue::fromException(error).localizedDescription;
    }
    co_return outcome;
}

} // namespace tessary
