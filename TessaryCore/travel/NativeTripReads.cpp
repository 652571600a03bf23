/*
 * Limits how many booking reads run at once, with a count of taken slots and a queue of waiters.
 * read() takes a slot through acquire(), and its Slot guard calls release() on return or throw.
 */
#include "TessaryCore/travel/NativeTripReads.h"

namespace tessary {

// Gives the slot back when the read ends, whichever way it ends.
class NativeTripReads::Slot {
public:
    explicit Slot(NativeTripReads& reads) : reads_(reads) { }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    ~Slot() { reads_.release(); }

private:
    NativeTripReads& reads_;
};

NativeTripReads& NativeTripReads::shared()
{
    static NativeTripReads reads;
    return reads;
}

QCoro::Task<> NativeTripReads::acquire()
{
    if (active_ < limit) {
        ++active_;
        co_return;
    }
    // Resumed already owning the slot that release() handed on.
    Completion<bool> turn;
    waiting_.push_back(turn);
    co_await turn;
}

void NativeTripReads::release()
{
    // The slot changes hands without touching active_: with 8 running and one waiting, the count
    // stays 8.
    if (!waiting_.empty()) {
        const Completion<bool> next = waiting_.front();
        waiting_.pop_front();
        next.resolve(true);
        return;
    }
    --active_;
}

QCoro::Task<NativeTripDetail> NativeTripReads::read(std::function<QCoro::Task<NativeTripDetail>()> request,
                                                    CancellationToken cancel)
{
    co_await acquire();
    // Must follow acquire(): a guard made earlier could release a slot not yet owned.
    const Slot slot(*this);
    if (cancel.isCancelled())
        throw TripReadCancelled{};
    auto pending = request();
    co_return co_await std::move(pending);
}

} // namespace tessary
