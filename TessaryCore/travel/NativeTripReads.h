#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/Completion.h"
#include "TessaryCore/travel/TripsClient.h"

#include <QCoroTask>

#include <deque>
#include <functional>

namespace tessary {

// The one gate every booking detail read of the application passes: at most `limit` run at a
// time, the others wait first in, first out. A finished read hands its slot straight to the
// oldest waiter, so a newcomer never overtakes one. Main thread only.
class NativeTripReads {
public:
    static constexpr int limit = 8;

    static NativeTripReads& shared();

    // Runs `request` once a slot is free. A caller cancelled by the time its turn comes hands the
    // slot on and throws TripReadCancelled without sending anything; one cancelled while its
    // request runs still gets the answer. The slot is given back on every path.
    QCoro::Task<NativeTripDetail> read(std::function<QCoro::Task<NativeTripDetail>()> request,
                                       CancellationToken cancel = {});

    int active() const { return active_; }
    qsizetype waiting() const { return qsizetype(waiting_.size()); }

private:
    class Slot;
    QCoro::Task<> acquire();
    void release();

    int active_ = 0;
    std::deque<Completion<bool>> waiting_;
};

} // namespace tessary
