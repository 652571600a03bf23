/*
 * Builds the bookings list page and keeps its parts in step with the trips store. Store changes
 * and a new assistant name both lead to render(), which reports the load outcome, picks which of
 * the error, loading, empty and list parts show, and then checks whether another page is due.
 * Scrolling reaches the same paging check. A row goes to the screen to be opened, and an account
 * change pops whatever lies over the list.
 */
#include "Tessary/features/travel/ui/NativeTripsView.h"

#include "Tessary/features/travel/TripsRows.h"
#include "Tessary/features/travel/TripsScreens.h"
#include "Tessary/features/travel/TripsSession.h"
#include "Tessary/features/travel/ui/NativeTripCardDelegate.h"
#include "Tessary/features/travel/ui/NativeTripDetailView.h"
#include "Tessary/platform/media/ConnectorArtworkCache.h"
#include "Tessary/ui/kit/KitAppearance.h"
#include "Tessary/ui/kit/MiniDesignAction.h"
#include "Tessary/ui/kit/MiniDesignEmpty.h"
#include "Tessary/ui/kit/MiniDesignPageLayout.h"
#include "Tessary/ui/kit/MiniDesignText.h"
#include "Tessary/ui/kit/PaintedListView.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"
#include "Tessary/ui/miniapp/NativeFinanceSupport.h"
#include "Tessary/ui/style/Palette.h"
#include "Tessary/ui/kit/KitLayout.h"

#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

namespace tessary {

NativeTripsView::NativeTripsView(TripsScreen& screen, QWidget* parent)
    : MiniAppPage(&screen, parent), screen_(screen), model_(new TripsRows(screen.store(), this))
{
    setAccessibleName(QStringLiteral("Trips"));
    TripsSession& session = screen_.session();
    auto* column = flatColumn(this, 0);
    auto* listPage = new QWidget(this);
    auto* listColumn = flatColumn(listPage, 8);
    header_ = new MiniDesignLabel(QString(), MiniDesignText::font(TextStyle::subheadline), Palette::secondaryText(),
                                  listPage);
    header_->setWordWrap(false);
    header_->setContentsMargins(20, 0, 20, 0);
    listColumn->addWidget(header_);
    error_ = new NativeFinanceError(
        QString(), [this] { refresh(); }, listPage);
    listColumn->addWidget(error_);
    loading_ = new NativeFinanceLoading(QStringLiteral("Trips"), listPage);
    listColumn->addWidget(loading_);
    emptyBlock_ = new QWidget(listPage);
    auto* emptyColumn = new QVBoxLayout(emptyBlock_);
    const QString name = session.assistantName();
    empty_ = new MiniDesignEmpty(
        QStringLiteral("airplane"), QStringLiteral("Your next adventure starts here"),
        QStringLiteral("Flights and hotels booked with ") + name + QStringLiteral(" will appear here."), std::nullopt,
        MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold), emptyBlock_);
    emptyColumn->addWidget(empty_);
    plan_ = new MiniDesignAction(
        QStringLiteral("Plan a trip with ") + name, QStringLiteral("sparkle"), MiniDesignActionKind::primary, false,
        std::nullopt, std::nullopt,
        [this] {
            // The handoff is built on each press, so two presses carry two different ids.
            screen_.session().ask(QuibbHandoff{QUuid::createUuid(), QStringLiteral("Help me plan a trip."),
                                               QStringLiteral("Trips"), std::nullopt, std::nullopt,
                                               QuibbHandoff::Behavior::holdQuestion, std::nullopt});
        },
        emptyBlock_);
    plan_->setAccessibleName(plan_->text());
    emptyColumn->addWidget(plan_);
    emptyColumn->addStretch(1);
    listColumn->addWidget(emptyBlock_);
    list_ = new PaintedListView(listPage);
    list_->setAccessibleName(QStringLiteral("Bookings"));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setModel(model_);
    list_->setItemDelegate(tripCardPainter(
        *model_,
        [this](int row) -> const NativeTripDetail* {
            // Rows and bookings are numbered apart, and a row without a booking gives a negative
            // number. The painter also gets null for a booking whose details the store does not
            // hold. Otherwise the pointer leads into the store's own container, so it is for use
            // during painting and not for keeping.
            const int trip = model_->bookingAt(row);
            if (trip < 0)
                return nullptr;
            const NativeTripsStore& store = screen_.store();
            const auto it = store.details().constFind(store.trips()[size_t(trip)].id);
            return it == store.details().constEnd() ? nullptr : &*it;
        },
        session.services().artwork, list_));
    listColumn->addWidget(list_, 1);
    connect(list_, &PaintedListView::clicked, this, [this](const QModelIndex& index, QPoint) { open(index.row()); });
    connect(list_, &PaintedListView::activated, this, [this](const QModelIndex& index) { open(index.row()); });
    // Scrolling is one way into paging; render() is the other, for a list too short to scroll.
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, &NativeTripsView::checkPaging);
    column->addWidget(readableWidth(listPage, MiniDesignPageLayout::list), 1);

    // Artwork is optional. When a picture arrives the whole viewport repaints, which needs no
    // search for the rows that use it, and the viewport as context ends the connection with the
    // list.
    if (session.services().artwork)
        connect(session.services().artwork, &ConnectorArtworkCache::loaded, list_->viewport(),
                [this] { list_->viewport()->update(); });
    connect(&screen_.store(), &NativeTripsStore::changed, this, &NativeTripsView::render);
    // A booking page left open would belong to the account that has just gone.
    connect(&screen_, &TripsScreen::accountChanged, this, &NativeTripsView::back);
    connect(&session, &MiniAppSession::assistantNameChanged, this, &NativeTripsView::render);
    // The signals above tell only of later changes, so the state the store already has is shown
    // here.
    render();
}

NativeTripsView::~NativeTripsView() = default;

NativeTripsStore& NativeTripsView::store() const
{
    return screen_.store();
}

void NativeTripsView::loadMore()
{
    screen_.more();
}

// Asks for the next page once the top of the last row is no lower than the viewport's bottom edge.
// With a viewport 600 high, a last row starting at 640 waits, while one starting at 600 or above
// loads.
void NativeTripsView::checkPaging()
{
    if (!model_->showsPaging() || store().loading())
        return;
    const int last = model_->rowCount() - 1;
    if (last < 0 || list_->visualRect(last).top() > list_->viewport()->height())
        return;
    // After the current event: the list settles its rows before the next page comes in.
    QTimer::singleShot(0, this, [this] {
        // Checked again because scrolling can queue several of these calls before the first one
        // runs, and a read may have begun meanwhile. With this view as the timer's context, a call
        // still queued when the view is destroyed is dropped.
        if (model_->showsPaging() && !store().loading())
            loadMore();
    });
}

void NativeTripsView::render()
{
    // The mini app shows its splash until the screen says how its load went.
    report_.report(this, outcome());
    const NativeTripsStore& store = screen_.store();
    header_->setText(QStringLiteral("Booked with ") + screen_.session().assistantName());
    // The error does not hide the list: when a later read fails, the trips already held stay
    // visible below the message.
    error_->setVisible(store.error().has_value());
    if (store.error())
        error_->setMessage(*store.error());
    // Loading shows only when there are no trips yet, so reading again does not replace the rows.
    loading_->setVisible(store.loading() && store.trips().empty());
    // The empty state needs a read that is over, found nothing and did not fail. With an error and
    // no trips, the error stands alone.
    emptyBlock_->setVisible(!store.loading() && store.trips().empty() && !store.error());
    list_->setVisible(!store.trips().empty());
    // A first page that leaves room below it sends no scroll signal, so paging has to be checked
    // after each render as well.
    checkPaging();
}

// Says how the load went, or none while that is undecided. The order of the tests matters: an
// unfinished read decides nothing, an error comes before the ownership test, and failed details
// come before the empty and ready cases.
std::optional<MiniAppLoadVisit::Outcome> NativeTripsView::outcome() const
{
    using O = MiniAppLoadVisit::Outcome;
    const auto token = screen_.session().token();
    const NativeTripsStore& store = screen_.store();
    if (store.loading())
        return std::nullopt;
    // If the store's contents belong to the account signed in, a failed read still leaves
    // something to show and counts as partial. If they belong to nobody or to another account, it
    // is an error.
    if (store.error())
        return token && store.loadedOwner() == token ? O::partial : O::error;
    // Without a token, or with contents loaded for another account, the trips held say nothing
    // about this one.
    if (!token || store.loadedOwner() != token)
        return std::nullopt;
    if (!store.failedDetails().isEmpty())
        return O::partial;
    return store.trips().empty() ? O::empty : O::ready;
}

// Null when this page is on no stack, and also when the top page is of another kind, since the
// cast then fails.
NativeTripDetailView* NativeTripsView::detail() const
{
    const MiniAppPageStack* stack = MiniAppPageStack::of(this);
    return stack ? qobject_cast<NativeTripDetailView*>(stack->top()) : nullptr;
}

// Does nothing while a booking page is on top, so clicks and activations, which both end here, do
// not stack a second one.
void NativeTripsView::open(int row)
{
    if (!detail())
        screen_.openBooking(model_->bookingAt(row));
}

void NativeTripsView::back()
{
    if (MiniAppPageStack* stack = MiniAppPageStack::of(this))
        stack->popTo(this);
}

} // namespace tessary
