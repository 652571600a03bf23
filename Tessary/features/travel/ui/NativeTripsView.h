#pragma once

#include "Tessary/ui/miniapp/MiniAppPage.h"
#include "TessaryCore/analytics/LoadOutcomeReport.h"
#include "TessaryCore/analytics/MiniAppLoadVisit.h"

#include <optional>

class QLabel;

namespace tessary {

class MiniDesignAction;
class MiniDesignEmpty;
class NativeFinanceError;
class NativeFinanceLoading;
class NativeTripDetailView;
class TripsRows;
class NativeTripsStore;
class PaintedListView;
class TripsScreen;

// The trips list, the mini app's first page: the bookings page by page, those needing attention in
// their own section, and the empty state that hands planning to the assistant. Its screen reads;
// a booking's page goes over it on the page stack.
class NativeTripsView : public MiniAppPage {
    Q_OBJECT
public:
    explicit NativeTripsView(TripsScreen& screen, QWidget* parent = nullptr);
    ~NativeTripsView() override;

    QString title() const override { return QStringLiteral("Trips"); }

    NativeTripsStore& store() const;
    TripsRows& model() const { return *model_; }
    PaintedListView* list() const { return list_; }
    // The booking's page over the list, if one is open.
    NativeTripDetailView* detail() const;
    MiniDesignEmpty* emptyState() const { return empty_; }
    std::optional<MiniAppLoadVisit::Outcome> outcome() const;

    void loadMore();
    void open(int row);
    void back();

private:
    void render();
    void checkPaging();

    TripsScreen& screen_;
    TripsRows* model_;
    LoadOutcomeReport report_;
    QLabel* header_;
    NativeFinanceError* error_;
    NativeFinanceLoading* loading_;
    QWidget* emptyBlock_;
    MiniDesignEmpty* empty_;
    MiniDesignAction* plan_;
    PaintedListView* list_;
};

} // namespace tessary
