#pragma once

#include "Tessary/ui/miniapp/MiniAppScreen.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/base/DeviceCalendar.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/google/QuibbCalendarAgendaStore.h"
#include "TessaryCore/google/QuibbCalendarEventStore.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace tessary {

class AppState;

// One event of the assistant's calendar as its page reads it: a new account reads it again. Every
// action goes to the chat as an unsent draft. The page owns the screen.
class QuibbEventScreen : public MiniAppScreen {
    Q_OBJECT
public:
    QuibbEventScreen(QuibbCalendarClient& client, QString id, AppState* appState,
                     QuibbCalendarEventStore::TokenSource tokens, std::function<void(const QuibbHandoff&)> onAsk,
                     DeviceCalendar device = {}, QObject* parent = nullptr);

    QuibbCalendarEventStore& store() { return store_; }
    QString assistantName() const;

    QString readKey() const override { return store_.loadKey(); }
    bool hasRead(const QString& key) const override { return store_.loadedKey() == key; }
    void read(bool again, CancellationToken cancel) override;

    // "Try again", the refresh key and the return to the application.
    void readAgain();
    void ask(QuibbCalendarEventStore::Action action);

private:
    QuibbCalendarEventStore store_;
    QPointer<AppState> appState_;
    std::function<void(const QuibbHandoff&)> onAsk_;
};

// The assistant's own calendar, one week at a time: the week's store, what the set-up card opens
// and the pages of its events. The view owns the screen.
class QuibbCalendarScreen : public MiniAppScreen {
    Q_OBJECT
public:
    struct Services {
        QuibbCalendarClient* calendar = nullptr;
        ConnectionsClient* connections = nullptr;
        AppState* appState = nullptr;
        QuibbCalendarAgendaStore::TokenSource tokens;
        std::function<void(const QuibbHandoff&)> onAsk;
        // The assistant's e-mail and calendar settings, which the set-up card opens over the week.
        std::function<QWidget*(QWidget* parent)> emailSettings;
        Clock* clock = nullptr;
        DeviceCalendar device;
    };

    explicit QuibbCalendarScreen(Services services, QObject* parent = nullptr);

    QuibbCalendarAgendaStore& store() { return store_; }
    const Clock& clock() const { return services_.clock ? *services_.clock : Clock::system(); }
    const DeviceCalendar& device() const { return services_.device; }
    QString assistantName() const;

    // The week's page reads the week, the mode and the account shown.
    QString readKey() const override { return store_.loadKey(); }
    bool hasRead(const QString& key) const override { return store_.loadedKey() == key; }
    void read(bool again, CancellationToken cancel) override;

    // "Try again", the refresh key and the return to the application.
    void readAgain();
    // "New event": the assistant is asked for the chosen day.
    void askNewEvent();
    // The event behind a row, for its page to own.
    QuibbEventScreen* openEvent(const QString& id) const;
    // The e-mail and calendar settings, or none when the app has none.
    QWidget* emailSettings(QWidget* parent) const;
    bool hasEmailSettings() const { return bool(services_.emailSettings); }

protected:
    void accountReset() override { store_.sessionChanged(); }

private:
    Services services_;
    QuibbCalendarAgendaStore store_;
};

} // namespace tessary
