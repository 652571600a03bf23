#pragma once

#include "TessaryCore/base/CancellationError.h"

#include <QCoroTask>

#include <stdexcept>
#include <utility>

namespace tessary {

// The contacts client refuses a save or a deletion that cannot apply to the contact given by
// cancelling it, sending nothing. Nothing else cancels a change, so the refusal is a failure to
// show, not an answer no longer wanted.
class ContactChangeRefused : public std::runtime_error {
public:
    ContactChangeRefused() : std::runtime_error("the change cannot apply to this contact") { }
};

template <typename T>
QCoro::Task<T> refusalFails(QCoro::Task<T> change)
{
    try {
        co_return co_await std::move(change);
    } catch (const CancellationError&) {
        throw ContactChangeRefused();
    }
}

} // namespace tessary
