/*
 * Gives trip tests a client whose page and detail reads stay open until the test answers them.
 * Page reads are recorded at once, while a detail read shows up in `details` only when the gate
 * lets it run. settleAll() fails whatever is still open, so coroutines can finish before the
 * objects they use are destroyed.
 */
#pragma once

#include "TessaryCore/travel/NativeTripReads.h"
#include "TessaryCore/travel/TripsClient.h"
#include "tests/support/HeldRequest.h"

#include <QCoreApplication>

namespace tessary::test {

// Every trip read held until the test answers it; detail reads pass a gate of their own, as the
// transport's pass the application's.
class FakeTripsClient : public TripsClient {
public:
    std::vector<HeldRequest<NativeTripPage, qint64, QString>> pages;
    std::vector<HeldRequest<NativeTripDetail, QString, QString, bool>> details;
    NativeTripReads gate;

    QCoro::Task<NativeTripPage> trips(qint64 offset, QString token) override
    {
        // A negative offset is recorded as 0, so trips(-5) appears as a read from the start.
        return hold(pages, std::max<qint64>(offset, 0), std::move(token));
    }
    QCoro::Task<NativeTripDetail> tripDetail(QString id, QString token, bool check) override
    {
        // Checked ahead of the gate, so a bad id takes no slot and leaves no record.
        if (!acceptableTripID(id))
            throw APIError::invalidURL();
        auto pending = gate.read([this, id, token, check] { return hold(details, id, token, check); });
        co_return co_await std::move(pending);
    }

    // Finds the oldest unanswered read of this id. The pointer goes into `details`, so use it
    // before another read can grow the vector.
    HeldRequest<NativeTripDetail, QString, QString, bool>* detailFor(const QString& id)
    {
        for (auto& d : details)
            if (d.get<0>() == id && !d.pending->settled())
                return &d;
        return nullptr;
    }
    qsizetype openDetails() const
    {
        return std::count_if(details.begin(), details.end(), [](const auto& d) { return !d.pending->settled(); });
    }

    void settleAll()
    {
        // One pass is not enough: failing a read frees its slot, and a waiter may then open a new
        // request for the next round to fail.
        for (int round = 0; round < 32; ++round) {
            bool waiting = false;
            for (auto& p : pages)
                if (!p.pending->settled()) {
                    waiting = true;
                    p.fail(APIError::networkError({}));
                }
            // Goes by index and rereads the size, as a failure may resume code that appends to
            // `details` and would invalidate iterators.
            for (size_t i = 0; i < details.size(); ++i)
                if (!details[i].pending->settled()) {
                    waiting = true;
                    details[i].fail(APIError::networkError({}));
                }
            for (int i = 0; i < 4; ++i)
                QCoreApplication::processEvents();
            // Open requests alone do not decide it: a read may be answered while the gate still
            // counts it as active.
            if (!waiting && gate.active() == 0)
                return;
        }
    }
};

inline NativeTripDetail tripDetailOf(const QString& id, QString status = QStringLiteral("confirmed"))
{
    NativeTripDetail d;
    d.id = id;
    // The reference is the id in capitals, so t1 gets T1.
    d.bookingReference = id.toUpper();
    d.status = std::move(status);
    return d;
}

inline NativeTripPage tripPageOf(std::initializer_list<const char*> ids, bool more)
{
    NativeTripPage page;
    for (const char* id : ids)
        page.trips.push_back({QString::fromLatin1(id), QString::fromLatin1(id).toUpper()});
    page.hasMore = more;
    return page;
}

} // namespace tessary::test
