#include "Tessary/features/travel/ui/NativeTripsView.h"

#include "Tessary/features/travel/NativeTripsListModel.h"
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
#include "Tessary/ui/miniapp/NativeFinanceSupport.h"
#include "Tessary/ui/style/Palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>

namespace tessary {

NativeTripsView::NativeTripsView(TripsSession& session, QWidget* parent)
    : QWidget(parent), session_(session), model_(new NativeTripsListModel(store_, this))
{
    setAccessibleName(QStringLiteral("Trips"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(16, 8, 16, 8);
    back_ = new QPushButton(QStringLiteral("Trips"), this);
    setSymbolIcon(back_, QStringLiteral("chevron.left"), Palette::primaryText(), 15);
    back_->setFlat(true);
    back_->setAccessibleName(QStringLiteral("Back"));
    connect(back_, &QPushButton::clicked, this, &NativeTripsView::back);
    bar->addWidget(back_);
    title_ = new QLabel(QStringLiteral("Trips"), this);
    title_->setTextFormat(Qt::PlainText);
    title_->setFont(MiniDesignText::font(TextStyle::body, QFont::DemiBold));
    bar->addStretch(1);
    bar->addWidget(title_);
    bar->addStretch(1);
    column->addLayout(bar);

    pages_ = new QStackedWidget(this);
    auto* listPage = new QWidget(pages_);
    auto* listColumn = new QVBoxLayout(listPage);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(8);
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
    const QString name = session_.assistantName();
    empty_ = new MiniDesignEmpty(
        QStringLiteral("airplane"), QStringLiteral("Your next adventure starts here"),
        QStringLiteral("Flights and hotels booked with ") + name + QStringLiteral(" will appear here."), std::nullopt,
        MiniDesignText::serifFont(TextStyle::title2, QFont::DemiBold), emptyBlock_);
    emptyColumn->addWidget(empty_);
    plan_ = new MiniDesignAction(
        QStringLiteral("Plan a trip with ") + name, QStringLiteral("sparkle"), MiniDesignActionKind::primary, false,
        std::nullopt, std::nullopt,
        [this] {
            session_.ask(QuibbHandoff{QUuid::createUuid(), QStringLiteral("Help me plan a trip."),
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
    list_->setItemDelegate(new NativeTripCardDelegate(
        *model_,
        [this](int row) -> const NativeTripDetail* {
            const int trip = model_->bookingAt(row);
            if (trip < 0)
                return nullptr;
            const auto it = store_.details().constFind(store_.trips()[size_t(trip)].id);
            return it == store_.details().constEnd() ? nullptr : &*it;
        },
        session_.services().artwork, list_));
    listColumn->addWidget(list_, 1);
    connect(list_, &PaintedListView::clicked, this, [this](const QModelIndex& index, QPoint) { open(index.row()); });
    connect(list_, &PaintedListView::activated, this, [this](const QModelIndex& index) { open(index.row()); });
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, &NativeTripsView::checkPaging);
    pages_->addWidget(readableWidth(listPage, MiniDesignPageLayout::list));
    column->addWidget(pages_, 1);

    if (session_.services().artwork)
        connect(session_.services().artwork, &ConnectorArtworkCache::loaded, list_->viewport(),
                [this] { list_->viewport()->update(); });
    connect(&store_, &NativeTripsStore::changed, this, &NativeTripsView::render);
    connect(&session_, &TripsSession::tokenChanged, this, [this] {
        store_.reset();
        back();
        if (isVisible())
            showEvent(nullptr);
    });
    render();
}

NativeTripsView::~NativeTripsView() = default;

void NativeTripsView::showEvent(QShowEvent* event)
{
    if (event)
        QWidget::showEvent(event);
    if (keyed_.moveTo(session_.token().value_or(QString())) || store_.loadedOwner() != session_.token())
        if (store_.loadedOwner() != session_.token())
            refresh();
}

void NativeTripsView::refresh()
{
    if (const auto token = session_.token(); token && session_.services().client)
        store_.load(*token, false, *session_.services().client);
}

void NativeTripsView::loadMore()
{
    if (const auto token = session_.token(); token && session_.services().client)
        store_.load(*token, true, *session_.services().client);
}

void NativeTripsView::checkPaging()
{
    if (!model_->showsPaging() || store_.loading())
        return;
    const int last = model_->rowCount() - 1;
    if (last < 0 || list_->visualRect(last).top() > list_->viewport()->height())
        return;
    // After the current event: the list settles its rows before the next page comes in.
    QTimer::singleShot(0, this, [this] {
        if (model_->showsPaging() && !store_.loading())
            loadMore();
    });
}

void NativeTripsView::render()
{
    // The mini app shows its splash until the screen says how its load went.
    report_.report(this, outcome());
    header_->setText(QStringLiteral("Booked with ") + session_.assistantName());
    error_->setVisible(store_.error().has_value());
    if (store_.error())
        error_->setMessage(*store_.error());
    loading_->setVisible(store_.loading() && store_.trips().empty());
    emptyBlock_->setVisible(!store_.loading() && store_.trips().empty() && !store_.error());
    list_->setVisible(!store_.trips().empty());
    back_->setVisible(pages_->count() > 1);
    title_->setText(pages_->count() > 1 ? QStringLiteral("Booking") : QStringLiteral("Trips"));
    checkPaging();
}

std::optional<MiniAppLoadVisit::Outcome> NativeTripsView::outcome() const
{
    using O = MiniAppLoadVisit::Outcome;
    const auto token = session_.token();
    if (store_.loading())
        return std::nullopt;
    if (store_.error())
        return token && store_.loadedOwner() == token ? O::partial : O::error;
    if (!token || store_.loadedOwner() != token)
        return std::nullopt;
    if (!store_.failedDetails().isEmpty())
        return O::partial;
    return store_.trips().empty() ? O::empty : O::ready;
}

void NativeTripsView::open(int row)
{
    const int trip = model_->bookingAt(row);
    if (trip < 0 || detail_)
        return;
    const NativeTripReference reference = store_.trips()[size_t(trip)];
    const auto cached = store_.details().constFind(reference.id);
    detail_ = new NativeTripDetailView(
        session_, reference,
        cached == store_.details().constEnd() ? std::nullopt : std::optional<NativeTripDetail>(*cached),
        [this, id = reference.id](std::exception_ptr error) { detailUnavailable(error, id); }, pages_);
    pages_->addWidget(detail_);
    pages_->setCurrentWidget(detail_);
    render();
}

void NativeTripsView::back()
{
    if (!detail_)
        return;
    pages_->setCurrentIndex(0);
    pages_->removeWidget(detail_);
    detail_->deleteLater();
    detail_ = nullptr;
    render();
}

void NativeTripsView::detailUnavailable(std::exception_ptr error, const QString& id)
{
    if (tripAccessLost(error))
        store_.reset();
    else
        store_.forgetDetail(id);
}

} // namespace tessary
