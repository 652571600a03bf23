#pragma once

#include "TessaryCore/base/CancellationError.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/StoreRead.h"

#include <QCoroTask>

#include <functional>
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

// A save or a deletion of a contact as a change under `changes`' account: a current answer goes to
// `apply`, a failure (the client's refusal too) to `fail`. The answer tells whether `store` still
// lives, and how the change ended.
template <typename T, typename Apply, typename Fail>
QCoro::Task<GuardedAnswer<StoreRead::Outcome>> changeContact(const QObject* store, StoreRead& changes,
                                                             QCoro::Task<T> change, Apply apply, Fail fail)
{
    auto request = refusalFails(std::move(change));
    auto changing = changes.act(std::move(request), {}, std::move(apply), std::move(fail));
    co_return co_await guardedAwait(store, std::move(changing));
}

// After a change applied, the page's steps in order: `changed`, then `dismiss`. Either may close the
// page, and the store with it; false once it is gone.
inline bool tellChangeApplied(const GuardedAnswer<StoreRead::Outcome>& done, const std::function<void()>& changed,
                              const std::function<void()>& dismiss)
{
    if (changed)
        changed();
    if (!done.ownerAlive())
        return false;
    if (dismiss)
        dismiss();
    return done.ownerAlive();
}

} // namespace tessary
