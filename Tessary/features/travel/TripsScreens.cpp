#include "Tessary/features/travel/TripsScreens.h"

#include "Tessary/features/travel/ui/NativeTripDetailView.h"
#include "Tessary/features/travel/ui/NativeTripsView.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "TessaryCore/base/GuardedAwait.h"

namespace tessary {

TripsScreen::TripsScreen(TripsSession& session) : session_(session), store_(session.tokens())
{
    connect(&session_, &TripsSession::tokenChanged, this, [this] {
        store_.reset();
        emit accountChanged();
        if (page_)
            page_->runKeyed();
    });
}

MiniAppPageStack* TripsScreen::miniApp(TripsSession& session, QWidget* parent)
{
    auto* screen = new TripsScreen(session);
    auto* page = new NativeTripsView(*screen);
    screen->page_ = page;
    screen->setParent(page);
    auto* stack = new MiniAppPageStack(page, parent);
    stack->setAccessibleName(QStringLiteral("Trips"));
    return stack;
}

NativeTripsView* TripsScreen::page() const
{
    return page_;
}

QString TripsScreen::readKey() const
{
    return session_.tokenText();
}

bool TripsScreen::hasRead(const QString& key) const
{
    return store_.loadedOwner().value_or(QString()) == key;
}

void TripsScreen::read(bool, CancellationToken cancel)
{
    if (const auto token = session_.token(); token && session_.services().client)
        store_.load(*token, false, *session_.services().client, std::move(cancel));
}

void TripsScreen::more()
{
    if (const auto token = session_.token(); token && session_.services().client)
        store_.load(*token, true, *session_.services().client);
}

void TripsScreen::openBooking(int trip)
{
    if (!page_ || trip < 0 || trip >= int(store_.trips().size()))
        return;
    MiniAppPageStack* stack = MiniAppPageStack::of(page_);
    if (!stack)
        return;
    const NativeTripReference reference = store_.trips()[size_t(trip)];
    const auto cached = store_.details().constFind(reference.id);
    stack->push(TripScreen::page(session_, reference,
                                 cached == store_.details().constEnd() ? std::nullopt
                                                                       : std::optional<NativeTripDetail>(*cached),
                                 [self = QPointer<TripsScreen>(this), id = reference.id](std::exception_ptr error) {
                                     if (self)
                                         self->detailUnavailable(error, id);
                                 }));
}

void TripsScreen::detailUnavailable(const std::exception_ptr& error, const QString& id)
{
    if (tripAccessLost(error))
        store_.reset();
    else
        store_.forgetDetail(id);
}

TripScreen::TripScreen(TripsSession& session, NativeTripReference reference, std::optional<NativeTripDetail> cached,
                       Unavailable onUnavailable)
    : session_(session), reference_(std::move(reference)), onUnavailable_(std::move(onUnavailable)),
      data_(std::move(cached))
{
    connect(&session_, &TripsSession::tokenChanged, this, &TripScreen::reset);
}

NativeTripDetailView* TripScreen::page(TripsSession& session, NativeTripReference reference,
                                       std::optional<NativeTripDetail> cached, Unavailable onUnavailable,
                                       QWidget* parent)
{
    auto* screen = new TripScreen(session, std::move(reference), std::move(cached), std::move(onUnavailable));
    auto* view = new NativeTripDetailView(*screen, parent);
    screen->setParent(view);
    return view;
}

QString TripScreen::readKey() const
{
    return QString::number(qHash(session_.tokenText())) + u':' + reference_.id;
}

void TripScreen::read(bool again, CancellationToken cancel)
{
    run(false, again ? CancellationToken() : std::move(cancel));
}

void TripScreen::readAgain(bool checkEligibility)
{
    run(checkEligibility, {});
}

void TripScreen::reset()
{
    attempt_.advance();
    data_.reset();
    loading_ = false;
    error_.reset();
    eligibilityError_.reset();
    emit changed();
}

QCoro::Task<> TripScreen::run(bool checkEligibility, CancellationToken cancel)
{
    const auto token = session_.token();
    if (!token || !session_.services().client)
        co_return;
    attempt_.advance();
    loading_ = true;
    error_.reset();
    eligibilityError_.reset();
    emit changed();
    auto guard = GenerationGuard(this, {&attempt_}).account(session_.tokens()).cancelledBy(std::move(cancel));
    auto pending = session_.services().client->tripDetail(reference_.id, *token, checkEligibility);
    auto detail = co_await guardedAwait(std::move(guard), std::move(pending));
    if (!detail.ownerAlive())
        co_return;
    if (detail.failed()) {
        const std::exception_ptr failure = detail.failure();
        if (tripUnavailable(failure)) {
            data_.reset();
            if (onUnavailable_)
                onUnavailable_(failure);
        }
        if (checkEligibility && data_)
            eligibilityError_ = QStringLiteral(
                "Could not check eligibility. Previously loaded details are shown. Tap Refresh to retry.");
        else
            error_ = data_ ? QStringLiteral("Could not refresh this booking. Previously loaded details are shown.")
                           : QStringLiteral("Could not load this booking.");
    } else if (detail) {
        data_ = std::move(*detail);
    }
    if (detail.owns(&TripScreen::attempt_))
        loading_ = false;
    emit changed();
}

} // namespace tessary
