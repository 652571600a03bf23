/*
 * Screens for the assistant's calendar week and for one of its events. Both let their store do the
 * reading, and compare the store's load key with its loaded key to tell whether a read is due.
 * Both follow account changes through `followAccount`, and hand actions to the `onAsk` callback as
 * a handoff instead of changing the calendar themselves.
 */
#include "Tessary/features/google/QuibbCalendarScreens.h"

#include "Tessary/state/AppState.h"
#include "Tessary/state/AssistantName.h"
#include "Tessary/state/FollowAccount.h"

namespace tessary {

QuibbEventScreen::QuibbEventScreen(QuibbCalendarClient& client, QString id, AppState* appState,
                                   QuibbCalendarEventStore::TokenSource tokens,
                                   std::function<void(const QuibbHandoff&)> onAsk, DeviceCalendar device,
                                   QObject* parent)
    : MiniAppScreen(parent), store_(client, std::move(id), std::move(tokens), std::move(device)), appState_(appState),
      onAsk_(std::move(onAsk))
{
    followAccount(appState, this, [this] { accountMoved(); });
}

QString QuibbEventScreen::assistantName() const
{
    return tessary::assistantName(appState_.data());
}

void QuibbEventScreen::read(bool, CancellationToken cancel)
{
    store_.load(std::move(cancel));
}

void QuibbEventScreen::readAgain()
{
    store_.load();
}

// Nothing happens when the store has no handoff for the action or when no `onAsk` was given.
void QuibbEventScreen::ask(QuibbCalendarEventStore::Action action)
{
    if (const auto handoff = store_.handoff(action); handoff && onAsk_)
        onAsk_(*handoff);
}

// `services_` is filled first and the store is built from it, since the parameter is already moved
// from. `calendar` and `connections` are dereferenced here and must be set; a null `clock` falls
// back to the system clock.
QuibbCalendarScreen::QuibbCalendarScreen(Services services, QObject* parent)
    : MiniAppScreen(parent), services_(std::move(services)),
      store_(*services_.calendar, *services_.connections, services_.tokens,
             services_.clock ? *services_.clock : Clock::system(), services_.device)
{
    followAccount(services_.appState, this, [this] { accountMoved(); });
}

// Without an app state, the name is that of default-constructed preferences.
QString QuibbCalendarScreen::assistantName() const
{
    return services_.appState ? services_.appState->assistantPreferences().name : AssistantPreferences{}.name;
}

void QuibbCalendarScreen::read(bool, CancellationToken cancel)
{
    store_.load(std::move(cancel));
}

void QuibbCalendarScreen::readAgain()
{
    store_.load();
}

void QuibbCalendarScreen::askNewEvent()
{
    if (services_.onAsk)
        services_.onAsk(store_.newEventHandoff());
}

QuibbEventScreen* QuibbCalendarScreen::openEvent(const QString& id) const
{
    return new QuibbEventScreen(*services_.calendar, id, services_.appState, services_.tokens, services_.onAsk,
                                services_.device);
}

QWidget* QuibbCalendarScreen::emailSettings(QWidget* parent) const
{
    return services_.emailSettings ? services_.emailSettings(parent) : nullptr;
}

} // namespace tessary
