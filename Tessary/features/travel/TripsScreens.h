#pragma once

#include "Tessary/features/travel/NativeTripShare.h"
#include "Tessary/features/travel/TripsSession.h"
#include "Tessary/ui/miniapp/MiniAppScreen.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/travel/NativeTripsStore.h"

#include <QObject>

#include <exception>
#include <functional>
#include <optional>

namespace tessary {

class MiniAppPageStack;
class NativeTripDetailView;
class NativeTripsView;

// The trips list outside its widgets: it owns the store, reads the first page when the list shows
// for an account it has not loaded, reads further pages as the list asks, opens a booking's page
// over it and empties the list for another account. The page owns its screen.
class TripsScreen : public MiniAppScreenOf<TripsSession> {
    Q_OBJECT
public:
    explicit TripsScreen(TripsSession& session);
    // The trips mini app: the list as the first page of a page stack.
    static MiniAppPageStack* miniApp(TripsSession& session, QWidget* parent = nullptr);

    NativeTripsStore& store() { return store_; }
    const NativeTripsStore& store() const { return store_; }

    // The next page of bookings.
    void more();
    // The booking at `trip` in the store's list, on a page over the list.
    void openBooking(int trip);

    QString readKey() const override;
    bool hasRead(const QString& key) const override;
    void read(bool again, CancellationToken cancel) override;

protected:
    // Another account: the list starts over and no booking's page stays open.
    void accountReset() override { store_.reset(); }

private:
    void detailUnavailable(const std::exception_ptr& error, const QString& id);

    NativeTripsStore store_;
};

// One booking's page outside its widgets: the booking as listed, read again each time its page
// shows (or with an eligibility check when asked), keeping what is shown when a read fails, and
// dropping answers of an older attempt, another account or a page gone.
class TripScreen : public MiniAppScreenOf<TripsSession> {
    Q_OBJECT
public:
    // The booking became unavailable, or access to trips was lost.
    using Unavailable = std::function<void(std::exception_ptr)>;

    TripScreen(TripsSession& session, NativeTripReference reference, std::optional<NativeTripDetail> cached,
               Unavailable onUnavailable);
    // The booking's page; it takes the screen.
    static NativeTripDetailView* page(TripsSession& session, NativeTripReference reference,
                                      std::optional<NativeTripDetail> cached, Unavailable onUnavailable,
                                      QWidget* parent = nullptr);

    const NativeTripReference& reference() const { return reference_; }
    const std::optional<NativeTripDetail>& data() const { return data_; }
    bool loading() const { return read_.busy(); }
    const std::optional<QString>& error() const { return read_.error(); }
    const std::optional<QString>& eligibilityError() const { return eligibilityError_; }

    // Reads the booking again, checking its change and refund eligibility when asked.
    void readAgain(bool checkEligibility);
    // Forgets the booking, any read in flight and the itinerary being made.
    void reset();

    // What the share menu hands on: the itinerary made, or none when it could not be made.
    using SharePresenter = std::function<void(std::optional<NativeTripSharePresentation>)>;
    // Makes the booking's itinerary off the window's thread, then hands it to `present` while it is
    // still wanted (the same account, the page still open); one at a time.
    void makeShare(bool asPDF, SharePresenter present);
    bool preparingShare() const { return preparingShare_; }

    QString readKey() const override;
    bool hasRead(const QString&) const override { return false; }
    void read(bool again, CancellationToken cancel) override;

protected:
    void accountReset() override { reset(); }

private:
    QCoro::Task<> run(bool checkEligibility, CancellationToken cancel);
    QCoro::Task<> runShare(bool asPDF, SharePresenter present);

    NativeTripReference reference_;
    Unavailable onUnavailable_;
    std::optional<NativeTripDetail> data_;
    std::optional<QString> eligibilityError_;
    StoreRead read_{this};
    bool preparingShare_ = false;
    // Cancelled by another account: the itinerary being made is not shown.
    CancellationToken shareCancel_;
};

} // namespace tessary
