#pragma once

#include "Tessary/features/scheduled/ScheduledServices.h"
#include "Tessary/ui/miniapp/MiniAppPage.h"
#include "Tessary/ui/miniapp/NativeMiniAppPresentation.h"
#include "TessaryCore/analytics/LoadOutcomeReport.h"
#include "TessaryCore/scheduled/ScheduledListStore.h"

#include <QPointer>

class QVBoxLayout;

namespace tessary {

class MiniAppDetailPage;
class ScheduledListScreen;
class ScheduledTimingSheet;

// The assistant's schedules: those of the current chat ("Scheduled"), with ideas for a first one and
// the way to all of them, or every schedule ("All schedules"). A row opens the schedule; "Create a
// schedule" and the ideas open the timing editor, which hands the request to the chat. Its screen
// reads the list.
class NativeScheduledView : public MiniAppPage {
    Q_OBJECT
public:
    explicit NativeScheduledView(ScheduledListScreen& screen, QWidget* parent = nullptr);
    ~NativeScheduledView() override;

    ScheduledListScreen& screen() const { return screen_; }
    ScheduledListStore& model() const;
    QString title() const override;
    // Opens the timing editor with a request text (empty for a new schedule of the user's own).
    void compose(const QString& question);
    void openSchedule(const NativeSchedule& schedule);
    void openAll();
    ScheduledTimingSheet* sheet() const { return sheet_; }

    // The three ideas of an empty current list: title, subtitle, symbol, request text.
    struct Idea {
        const char* title;
        const char* subtitle;
        const char* symbol;
        const char* question;
    };
    static const std::array<Idea, 3>& ideas();

private:
    void render();
    void build(QVBoxLayout* column);

    ScheduledListScreen& screen_;
    const ScheduledServices& services_;
    ScheduledListStore& model_;
    LoadOutcomeReport report_;
    NativeMiniAppPresentation<bool> composing_;
    MiniAppDetailPage* page_;
    QWidget* content_ = nullptr;
    QPointer<ScheduledTimingSheet> sheet_;
};

} // namespace tessary
