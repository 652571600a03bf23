#pragma once

#include "TessaryCore/analytics/LoadOutcomeReport.h"
#include "TessaryCore/analytics/MiniAppLoadVisit.h"
#include "TessaryCore/base/KeyedTask.h"
#include "TessaryCore/travel/NativeTripsStore.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace tessary {

class MiniDesignAction;
class MiniDesignEmpty;
class NativeFinanceError;
class NativeFinanceLoading;
class NativeTripDetailView;
class NativeTripsListModel;
class PaintedListView;
class TripsSession;

// The trips mini app: the bookings page by page, those needing attention in their own section,
// the empty state that hands planning to the assistant, and a booking's page pushed over the list.
// The store is its own; a change of account empties it and reads again.
class NativeTripsView : public QWidget {
    Q_OBJECT
public:
    explicit NativeTripsView(TripsSession& session, QWidget* parent = nullptr);
    ~NativeTripsView() override;

    NativeTripsStore& store() { return store_; }
    NativeTripsListModel& model() const { return *model_; }
    PaintedListView* list() const { return list_; }
    NativeTripDetailView* detail() const { return detail_; }
    QPushButton* backButton() const { return back_; }
    MiniDesignEmpty* emptyState() const { return empty_; }
    std::optional<MiniAppLoadVisit::Outcome> outcome() const;

    void refresh();
    void loadMore();
    void open(int row);
    void back();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void checkPaging();
    void detailUnavailable(std::exception_ptr error, const QString& id);

    TripsSession& session_;
    NativeTripsStore store_;
    NativeTripsListModel* model_;
    KeyedTask keyed_;
    LoadOutcomeReport report_;
    QPushButton* back_;
    QLabel* title_;
    QStackedWidget* pages_;
    QLabel* header_;
    NativeFinanceError* error_;
    NativeFinanceLoading* loading_;
    QWidget* emptyBlock_;
    MiniDesignEmpty* empty_;
    MiniDesignAction* plan_;
    PaintedListView* list_;
    QPointer<NativeTripDetailView> detail_;
};

} // namespace tessary
