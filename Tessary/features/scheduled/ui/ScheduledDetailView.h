#pragma once

#include "Tessary/features/scheduled/ScheduledServices.h"
#include "Tessary/ui/kit/KitAlert.h"
#include "Tessary/ui/miniapp/NativeMiniAppPresentation.h"
#include "TessaryCore/scheduled/ScheduledDetailStore.h"
#include "TessaryCore/scheduled/ScheduledHistoryStore.h"

#include <QPointer>
#include <QToolButton>
#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace tessary {

class MiniAppDetailPage;
class MiniDesignAction;
class ScheduledDetailScreen;
class ScheduledHistoryScreen;
class ScheduledTimingSheet;

// A schedule's runs: a footnote on what "delivered" means, then the runs page by page in the
// schedule's zone. Its screen reads the first page when it first comes on screen.
class ScheduledHistoryView : public QWidget {
    Q_OBJECT
public:
    explicit ScheduledHistoryView(ScheduledHistoryScreen& screen, QWidget* parent = nullptr);
    ~ScheduledHistoryView() override;

    ScheduledHistoryStore& model() const { return model_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();

    ScheduledHistoryScreen& screen_;
    ScheduledHistoryStore& model_;
    QVBoxLayout* column_;
    QWidget* status_ = nullptr;
    QVBoxLayout* rows_;
    size_t shownRows_ = 0;
    MiniDesignAction* more_;
};

// One schedule: its status, name, timing and instructions, pause, resume and delete from the actions
// menu, a change of timing through the editor, the question to the chat, and its run history.
class ScheduledDetailView : public QWidget {
    Q_OBJECT
public:
    explicit ScheduledDetailView(ScheduledDetailScreen& screen, QWidget* parent = nullptr);
    ~ScheduledDetailView() override;

    ScheduledDetailStore& model() { return *model_; }
    // The "Schedule actions" menu, for the bar of the stack the page is pushed on (taken once).
    QToolButton* takeMenu();
    QToolButton* menuButton() const { return menuButton_.data(); }
    void showHistory(bool history);
    ScheduledHistoryView* history() const { return history_; }
    KitAlert* confirmation() const { return confirmation_; }
    ScheduledTimingSheet* sheet() const { return sheet_; }
    void changeTiming();
    void confirmDelete();

private:
    void render();
    void renderMenu();
    void close();

    ScheduledDetailScreen& screen_;
    const ScheduledServices& services_;
    std::shared_ptr<ScheduledDetailStore> model_;
    NativeMiniAppPresentation<bool> editing_;
    NativeMiniAppPresentation<bool> confirming_;
    MiniAppDetailPage* page_;
    QWidget* content_ = nullptr;
    bool showingHistory_ = false;
    QPointer<ScheduledHistoryView> history_;
    QPointer<QToolButton> menuButton_;
    QPointer<KitAlert> confirmation_;
    QPointer<ScheduledTimingSheet> sheet_;
};

} // namespace tessary
