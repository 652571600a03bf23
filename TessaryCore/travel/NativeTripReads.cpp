#include "TessaryCore/travel/NativeTripReads.h"

namespace tessary {

// Gives the slot back when the read ends, whichever way it ends.
class NativeTripReads::Slot {
public:
    explicit Slot(NativeTripReads& reads) : m_reads(reads) { }
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    ~Slot() { m_reads.release(); }

private:
    NativeTripReads& m_reads;
};

NativeTripReads& NativeTripReads::shared()
{
    static NativeTripReads reads;
    return reads;
}

QCoro::Task<> NativeTripReads::acquire()
{
    if (m_active < limit) {
        ++m_active;
        co_return;
    }
    // Resumed already owning the slot that release() handed on.
    Completion<bool> turn;
    m_waiting.push_back(turn);
    co_await turn;
}

void NativeTripReads::release()
{
    if (!m_waiting.empty()) {
        const Completion<bool> next = m_waiting.front();
        m_waiting.pop_front();
        next.resolve(true);
        return;
    }
    --m_active;
}

QCoro::Task<NativeTripDetail> NativeTripReads::read(std::function<QCoro::Task<NativeTripDetail>()> request,
                                                    CancellationToken cancel)
{
    co_await acquire();
    const Slot slot(*this);
    if (cancel.isCancelled())
        throw TripReadCancelled{};
    auto pending = request();
    co_return co_await std::move(pending);
}

} // namespace tessary
