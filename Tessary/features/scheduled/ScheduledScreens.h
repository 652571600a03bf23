#pragma once

#include "Tessary/features/scheduled/ScheduledServices.h"
#include "Tessary/ui/miniapp/MiniAppScreen.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/scheduled/ScheduledDetailStore.h"
#include "TessaryCore/scheduled/ScheduledHistoryStore.h"
#include "TessaryCore/scheduled/ScheduledListStore.h"

#include <QObject>

#include <functional>
#include <memory>

class QWidget;

namespace tessary {

class MiniAppPageStack;
class ScheduledDetailView;
class ScheduledHistoryView;
class NativeScheduledView;

// The schedules list outside its widgets: it owns the list, reads it when the page shows for a key
// it has not read (another account, a change confirmed in a schedule), and opens a schedule or
// every schedule over it. The page owns its screen.
class ScheduledListScreen : public MiniAppScreen {
    Q_OBJECT
public:
    ScheduledListScreen(ScheduledServices services, bool allChats);
    // The scheduled tasks mini app: the current chat's schedules as the first page of a page stack.
    static MiniAppPageStack* miniApp(ScheduledServices services, QWidget* parent = nullptr);
    // A list page; it takes the screen.
    static NativeScheduledView* page(ScheduledServices services, bool allChats, QWidget* parent = nullptr);

    const ScheduledServices& services() const { return services_; }
    ScheduledListStore& model() { return model_; }
    const ScheduledListStore& model() const { return model_; }

    // "Try again": the list read again whatever is loaded.
    void retry();
    // The schedule on a page over the list.
    void openSchedule(const NativeSchedule& schedule);
    // Every schedule, on a page over the list.
    void openAll();

    QString readKey() const override;
    bool hasRead(const QString& key) const override;
    void read(bool again, CancellationToken cancel) override;

protected:
    void accountReset() override { model_.tokenChanged(); }

private:
    ScheduledServices services_;
    ScheduledListStore model_;
    // The key of the last keyed read: what is loaded answers it.
    QString readKey_;
};

// A schedule's runs outside their widgets: the first page when they first come on screen, then a
// page at a time as asked; the reads stop with the screen.
class ScheduledHistoryScreen : public QObject {
    Q_OBJECT
public:
    ScheduledHistoryScreen(const ScheduledServices& services, const NativeSchedule& schedule);
    ~ScheduledHistoryScreen() override;

    ScheduledHistoryStore& model() { return model_; }

    // The runs came on screen.
    void shown();
    // "More runs" and "Try again".
    void more();

private:
    ScheduledHistoryStore model_;
    CancellationToken lifetime_;
};

// One schedule outside its widgets: it owns the schedule's changes, makes its run history anew each
// time it is asked for, and hands its question or its chat on.
class ScheduledDetailScreen : public QObject {
    Q_OBJECT
public:
    ScheduledDetailScreen(ScheduledServices services, NativeSchedule initial, std::function<void()> onChange);
    // The schedule's page; it takes the screen.
    static ScheduledDetailView* page(ScheduledServices services, NativeSchedule initial, std::function<void()> onChange,
                                     QWidget* parent = nullptr);

    const ScheduledServices& services() const { return services_; }
    ScheduledDetailStore& model() { return *model_; }
    const std::shared_ptr<ScheduledDetailStore>& shared() const { return model_; }

    // The run history of the schedule, from its first page; it takes a screen of its own.
    ScheduledHistoryView* history(QWidget* parent = nullptr);
    // The schedule's question, to the chat.
    void ask();
    void openChat();

private:
    ScheduledServices services_;
    std::shared_ptr<ScheduledDetailStore> model_;
};

} // namespace tessary
