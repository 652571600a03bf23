// Answers that come too late, for the trips list and a booking's page: the stand-in holds an answer
// (made as the bookings stood when the request came), then the account changes, a newer request of
// the same kind is answered, or the screen closes; released, nothing of the held answer is applied
// or shown and what the newer state put there stays.
#include "Tessary/features/travel/TripsSession.h"
#include "Tessary/features/travel/ui/NativeTripDetailView.h"
#include "Tessary/features/travel/ui/NativeTripsView.h"
#include "tests/support/RecordingPasteboard.h"
#include "tests/support/Wait.h"
#include "tests/travel/TravelFixture.h"

#include <QCoreApplication>

namespace tessary::test {
namespace {

using standin::TripsModule;

enum class Late { anotherAccount, newerRequest, screenClosed };

const char* nameOf(Late late)
{
    switch (late) {
    case Late::anotherAccount: return "another account";
    case Late::newerRequest: return "a newer request";
    case Late::screenClosed: return "the screen closed";
    }
    return "";
}

class TripsStaleAnswers : public TravelFixture {
protected:
    void SetUp() override
    {
        TravelFixture::SetUp();
        other = server->accounts().signIn(QStringLiteral("+15550199"));
        TripsSession::Services services;
        services.client = trips.get();
        services.pasteboard = &pasteboard;
        session = std::make_unique<TripsSession>(token, std::move(services));
    }
    void TearDown() override
    {
        tripsModule().held.release();
        session.reset();
        TravelFixture::TearDown();
    }
    bool hold(const std::function<void()>& start)
    {
        tripsModule().held.holdNextAnswer("GET");
        start();
        return waitUntil([&] { return tripsModule().held.heldCount() == 1; });
    }
    // Sends the held answer and lets the client read it: a later round trip over the same client
    // comes back after it.
    void release()
    {
        tripsModule().held.release();
        runTask(trips->trips(0, token));
        QCoreApplication::processEvents();
    }

    QString other;
    RecordingPasteboard pasteboard;
    std::unique_ptr<TripsSession> session;
};

TEST_F(TripsStaleAnswers, TheListShowsOnlyThePageStillWanted)
{
    for (const Late late : {Late::anotherAccount, Late::newerRequest, Late::screenClosed}) {
        SCOPED_TRACE(nameOf(late));
        session->setToken(token);
        tripsModule().tripCount = TripsModule::defaultTripCount;
        auto app = std::make_unique<TripsApp>(*session);
        NativeTripsView* view = app->list;
        app->stack->resize(820, 700);
        // The first page, held with its eight bookings.
        ASSERT_TRUE(hold([&] { app->stack->show(); }));
        // From here on there are five bookings.
        tripsModule().tripCount = 5;
        switch (late) {
        case Late::anotherAccount:
            session->setToken(other);
            ASSERT_TRUE(waitUntil([&] { return view->store().loadedOwner() == other && !view->store().loading(); }));
            break;
        case Late::newerRequest:
            view->refresh();
            ASSERT_TRUE(waitUntil([&] { return view->store().trips().size() == 5 && !view->store().loading(); }));
            break;
        case Late::screenClosed:
            app.reset();
            view = nullptr;
            break;
        }
        release();
        if (view) {
            EXPECT_EQ(view->store().trips().size(), 5u);
            EXPECT_EQ(view->store().loadedOwner(), late == Late::anotherAccount ? other : token);
        }
    }
}

TEST_F(TripsStaleAnswers, ABookingsPageShowsOnlyTheAnswerStillWanted)
{
    const NativeTripReference reference{TripsModule::tripID(0), TripsModule::bookingReference(0)};
    for (const Late late : {Late::anotherAccount, Late::newerRequest, Late::screenClosed}) {
        SCOPED_TRACE(nameOf(late));
        session->setToken(token);
        std::unique_ptr<NativeTripDetailView> page(TripScreen::page(*session, reference, std::nullopt, {}));
        page->show();
        ASSERT_TRUE(waitUntil([&] { return page->data() && !page->loading(); }));
        // An eligibility check, held with the rules it found.
        ASSERT_TRUE(hold([&] { page->load(true); }));
        std::optional<NativeTripDetail> newer;
        switch (late) {
        case Late::anotherAccount:
            session->setToken(other);
            ASSERT_TRUE(waitUntil([&] { return page->data() && !page->loading(); }));
            newer = page->data();
            EXPECT_FALSE(newer->eligibilityCheckedAt);
            break;
        case Late::newerRequest:
            // Another check finds other rules.
            page->load(true);
            ASSERT_TRUE(waitUntil([&] { return !page->loading(); }));
            newer = page->data();
            break;
        case Late::screenClosed: page.reset(); break;
        }
        release();
        if (page) {
            ASSERT_TRUE(page->data());
            EXPECT_EQ(page->data()->items, newer->items);
            EXPECT_EQ(page->data()->eligibilityCheckedAt, newer->eligibilityCheckedAt);
            EXPECT_FALSE(page->loading());
        }
    }
}

} // namespace
} // namespace tessary::test
