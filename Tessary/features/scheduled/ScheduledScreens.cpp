/*
 * Holds the logic behind the list, detail and run history pages, apart from their widgets. Each
 * screen owns or shares a store and passes its services on to the pages it opens. The detail and
 * history screens become children of their views, so closing a page also ends its screen. A change
 * made in a detail travels back to the list through a callback.
 */
#include "Tessary/features/scheduled/ScheduledScreens.h"

#include "Tessary/features/scheduled/ui/ScheduledDetailView.h"
#include "Tessary/features/scheduled/ui/ScheduledTimingView.h"
#include "Tessary/features/scheduled/ui/NativeScheduledView.h"
#include "Tessary/state/AppState.h"
#include "Tessary/state/FollowAccount.h"
#include "Tessary/ui/miniapp/MiniAppPageStack.h"

namespace tessary {

QString ScheduledServices::assistantName() const
{
    // Without an app state the name comes from default-constructed preferences, so callers need no
    // null check.
    return appState ? appState->assistantPreferences().name : AssistantPreferences{}.name;
}

// ---- list ----

ScheduledListScreen::ScheduledListScreen(ScheduledServices services, bool allChats)
    : services_(std::move(services)),
      model_(*services_.client, allChats, services_.tokens, services_.clock ? *services_.clock : Clock::system())
{
    // A change confirmed in a schedule moves the key on: the list reads again when it shows.
    connect(&model_, &ChangeNotifier::changed, this, &ScheduledListScreen::runKeyed);
    followAccount(services_.appState, this, [this] { accountMoved(); });
}

MiniAppPageStack* ScheduledListScreen::miniApp(ScheduledServices services, QWidget* parent)
{
    return new MiniAppPageStack(page(std::move(services), false), parent);
}

NativeScheduledView* ScheduledListScreen::page(ScheduledServices services, bool allChats, QWidget* parent)
{
    return pageOf<NativeScheduledView>(new ScheduledListScreen(std::move(services), allChats), parent);
}

QString ScheduledListScreen::readKey() const
{
    return model_.loadKey();
}

bool ScheduledListScreen::hasRead(const QString& key) const
{
    // A finished load is not enough: the key must also match the last keyed read. If the key moves
    // from k1 to k2, this is false for k2 until read() has recorded it.
    return model_.loaded() && key == readKey_;
}

void ScheduledListScreen::read(bool again, CancellationToken cancel)
{
    if (again) {
        model_.load();
        return;
    }
    // Recorded before the load starts, so a key that moves on while the load runs still counts as
    // unread. A repeated read returns above and leaves the recorded key as it was.
    readKey_ = model_.loadKey();
    model_.load(std::move(cancel));
}

void ScheduledListScreen::retry()
{
    model_.load();
}

void ScheduledListScreen::openSchedule(const NativeSchedule& schedule)
{
    MiniAppPageStack* stack = MiniAppPageStack::of(MiniAppScreen::page());
    if (!stack)
        return;
    // The detail's store is shared and may outlive this list, so the callback checks a weak
    // pointer before it reports the change.
    QPointer<ScheduledListStore> list(&model_);
    auto* detail = ScheduledDetailScreen::page(services_, schedule, [list] {
        if (list)
            list->changedInDetail();
    });
    stack->push(detail, QStringLiteral("Schedule"), detail->takeMenu());
}

void ScheduledListScreen::openAll()
{
    push(page(services_, true));
}

// ---- run history ----

ScheduledHistoryScreen::ScheduledHistoryScreen(const ScheduledServices& services, const NativeSchedule& schedule)
    : model_(*services.client, schedule.id, schedule.timezone, services.tokens, services.device)
{
}

ScheduledHistoryScreen::~ScheduledHistoryScreen()
{
    // Cancels the token that shown() gave to its load.
    lifetime_.cancel();
}

void ScheduledHistoryScreen::shown()
{
    // Runs already loaded are kept when the view comes on screen again.
    if (!model_.loaded())
        model_.load(lifetime_);
}

void ScheduledHistoryScreen::more()
{
    model_.load();
}

// ---- detail ----

ScheduledDetailScreen::ScheduledDetailScreen(ScheduledServices services, NativeSchedule initial,
                                             std::function<void()> onChange)
    : services_(std::move(services)),
      model_(ScheduledDetailStore::create(std::move(initial), *services_.client, services_.tokens, std::move(onChange)))
{
}

ScheduledDetailView* ScheduledDetailScreen::page(ScheduledServices services, NativeSchedule initial,
                                                 std::function<void()> onChange, QWidget* parent)
{
    auto* screen = new ScheduledDetailScreen(std::move(services), std::move(initial), std::move(onChange));
    auto* view = new ScheduledDetailView(*screen, parent);
    // Set once the view exists. Qt deletes children after the view's own destructor body has run,
    // so the view's reference to the screen stays valid there.
    screen->setParent(view);
    return view;
}

ScheduledHistoryView* ScheduledDetailScreen::history(QWidget* parent)
{
    // Takes the schedule as the store holds it now, not the one the page was opened with.
    auto* screen = new ScheduledHistoryScreen(services_, model_->job());
    auto* view = new ScheduledHistoryView(*screen, parent);
    screen->setParent(view);
    return view;
}

void ScheduledDetailScreen::ask()
{
    // The callback is optional, and calling an empty std::function would throw.
    if (services_.onAsk)
        services_.onAsk(model_->askHandoff());
}

void ScheduledDetailScreen::openChat()
{
    if (services_.openLink)
        services_.openLink(QUrl(QStringLiteral("tessaryhq://chat")));
}

} // namespace tessary
