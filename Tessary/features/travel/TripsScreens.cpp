/*
 * Runs the trips list and single booking pages apart from their widgets. The list screen loads
 * pages into its store and opens a booking with whatever detail the store has cached; the booking
 * screen then reads it afresh and reports back if it is unavailable, so that the list drops what
 * no longer holds. Sharing copies the booking's detail to a worker thread and returns through a
 * guarded await, with ownership of the temporary folder passed along by a move-only holder.
 */
#include "Tessary/features/travel/TripsScreens.h"

#include "Tessary/features/travel/ui/NativeTripDetailView.h"
#include "Tessary/features/travel/ui/NativeTripsView.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "TessaryCore/base/GuardedAwait.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace tessary {

TripsScreen::TripsScreen(TripsSession& session) : MiniAppScreenOf(session), store_(session.tokens()) { }

MiniAppPageStack* TripsScreen::miniApp(TripsSession& session, QWidget* parent)
{
    return miniAppOf<NativeTripsView>(new TripsScreen(session), QStringLiteral("Trips"), parent);
}

QString TripsScreen::readKey() const
{
    return session().tokenText();
}

bool TripsScreen::hasRead(const QString& key) const
{
    // The list counts as read only for the token it was loaded with, so a changed token leads to a
    // new read.
    return store_.loadedOwner().value_or(QString()) == key;
}

void TripsScreen::read(bool, CancellationToken cancel)
{
    if (const auto token = session().token(); token && session().services().client)
        store_.load(*token, false, *session().services().client, std::move(cancel));
}

void TripsScreen::more()
{
    // The true asks for the page after those already loaded, where read passes false to start from
    // the first.
    if (const auto token = session().token(); token && session().services().client)
        store_.load(*token, true, *session().services().client);
}

void TripsScreen::openBooking(int trip)
{
    if (trip < 0 || trip >= int(store_.trips().size()))
        return;
    // Copied, as the store's list can be reset or reloaded while the booking's page is open.
    const NativeTripReference reference = store_.trips()[size_t(trip)];
    const auto cached = store_.details().constFind(reference.id);
    push(TripScreen::page(session(), reference,
                          cached == store_.details().constEnd() ? std::nullopt
                                                                : std::optional<NativeTripDetail>(*cached),
                          [self = QPointer<TripsScreen>(this), id = reference.id](std::exception_ptr error) {
                              if (self)
                                  self->detailUnavailable(error, id);
                          }));
}

void TripsScreen::detailUnavailable(const std::exception_ptr& error, const QString& id)
{
    // Losing access concerns the whole list, so all of it goes; otherwise just this booking's
    // cached detail is forgotten and the list stays.
    if (tripAccessLost(error))
        store_.reset();
    else
        store_.forgetDetail(id);
}

TripScreen::TripScreen(TripsSession& session, NativeTripReference reference, std::optional<NativeTripDetail> cached,
                       Unavailable onUnavailable)
    : MiniAppScreenOf(session), reference_(std::move(reference)), onUnavailable_(std::move(onUnavailable)),
      data_(std::move(cached))
{
    read_.account(session.tokens());
}

NativeTripDetailView* TripScreen::page(TripsSession& session, NativeTripReference reference,
                                       std::optional<NativeTripDetail> cached, Unavailable onUnavailable,
                                       QWidget* parent)
{
    return pageOf<NativeTripDetailView>(
        new TripScreen(session, std::move(reference), std::move(cached), std::move(onUnavailable)), parent);
}

QString TripScreen::readKey() const
{
    // The key carries a hash of the token, not its text, along with the booking's id.
    return QString::number(qHash(session().tokenText())) + u':' + reference_.id;
}

void TripScreen::read(bool again, CancellationToken cancel)
{
    // A repeated read gets a fresh token, so cancelling the caller's does not stop it.
    run(false, again ? CancellationToken() : std::move(cancel));
}

void TripScreen::readAgain(bool checkEligibility)
{
    run(checkEligibility, {});
}

void TripScreen::reset()
{
    shareCancel_.cancel();
    // A cancelled token stays cancelled, so the next itinerary needs a new one.
    shareCancel_ = CancellationToken();
    // Cleared here because a cancelled runShare skips its own clearing; otherwise makeShare would
    // refuse every later request.
    preparingShare_ = false;
    read_.reset();
    data_.reset();
    eligibilityError_.reset();
    emit changed();
}

QCoro::Task<> TripScreen::run(bool checkEligibility, CancellationToken cancel)
{
    const auto token = session().token();
    if (!token || !session().services().client)
        co_return;
    eligibilityError_.reset();
    auto request = session().services().client->tripDetail(reference_.id, *token, checkEligibility);
    auto apply = [this](NativeTripDetail& detail) { data_ = std::move(detail); };
    auto fail = [this, checkEligibility](const std::exception_ptr& failure) -> std::optional<QString> {
        // This comes first because it clears data_: the checks below then see no booking and the
        // message becomes "Could not load this booking."
        if (tripUnavailable(failure)) {
            data_.reset();
            if (onUnavailable_)
                onUnavailable_(failure);
        }
        // A failed eligibility check with details on show has its own message, and nullopt keeps
        // it out of the read's general error.
        if (checkEligibility && data_) {
            eligibilityError_ = QStringLiteral(
                "Could not check eligibility. Previously loaded details are shown. Tap Refresh to retry.");
            return std::nullopt;
        }
        return data_ ? QStringLiteral("Could not refresh this booking. Previously loaded details are shown.")
                     : QStringLiteral("Could not load this booking.");
    };
    co_await read_.run(std::move(request), std::move(cancel), std::move(apply), std::move(fail));
}

namespace {

// An itinerary made for the share menu: its folder goes with it unless the page took it.
class MadeShare {
public:
    explicit MadeShare(std::optional<NativeTripSharePresentation> made) : made_(std::move(made)) { }
    // Moving from an optional leaves it engaged, so the exchange is needed to empty the source;
    // otherwise its destructor would remove the folder the new holder still uses.
    MadeShare(MadeShare&& other) noexcept : made_(std::exchange(other.made_, std::nullopt)) { }
    MadeShare& operator=(MadeShare&&) = delete;
    ~MadeShare()
    {
        if (made_)
            made_->removeTemporaryFile();
    }
    // After this the caller answers for the folder, and the destructor has nothing left to remove.
    std::optional<NativeTripSharePresentation> take() { return std::exchange(made_, std::nullopt); }

private:
    std::optional<NativeTripSharePresentation> made_;
};

// Laying out and drawing a long booking's pages takes a while: never on the window's thread.
QCoro::Task<MadeShare> makeOffThread(NativeTripDetail detail, bool asPDF, QString root)
{
    QFuture<std::optional<NativeTripSharePresentation>> making =
        QtConcurrent::run(&NativeTripSharePresentation::workers(), [detail = std::move(detail), asPDF, root] {
            return NativeTripSharePresentation::make(detail, asPDF, root);
        });
    co_return MadeShare(co_await std::move(making));
}

} // namespace

void TripScreen::makeShare(bool asPDF, SharePresenter present)
{
    if (!data_ || preparingShare_)
        return;
    runShare(asPDF, std::move(present));
}

QCoro::Task<> TripScreen::runShare(bool asPDF, SharePresenter present)
{
    const QString root = session().services().shareRoot ? session().services().shareRoot() : QString();
    // Set before the await, so a second makeShare during the work returns at once.
    preparingShare_ = true;
    auto making = makeOffThread(*data_, asPDF, root);
    // Another account or a closed page: the itinerary's folder goes, nothing is shown.
    auto made = co_await guardedAwait(this, std::move(making), shareCancel_);
    // An empty result can mean that this screen is gone, so no member may be touched outside the
    // branch.
    if (made) {
        // Cleared before present runs, so that the presenter may ask for another itinerary.
        preparingShare_ = false;
        present(made->take());
    }
}

} // namespace tessary
