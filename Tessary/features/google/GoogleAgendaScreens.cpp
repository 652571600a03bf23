/*
 * Passes the reads of Outlook and Google Calendar pages on to the store each screen holds. The
 * agenda screens also keep the client, token and token source, so they can open an event's screen
 * with the same access. Google Calendar has a list of calendars besides its events: it is loaded
 * when the agenda screen is made, and again before the events on a repeated read.
 */
#include "Tessary/features/google/GoogleAgendaScreens.h"

#include "TessaryCore/base/Generation.h"

namespace tessary {

OutlookEventScreen::OutlookEventScreen(OutlookClient& client, QString id, QString token,
                                       OutlookEventStore::TokenSource tokens, DeviceCalendar device, QObject* parent)
    : MiniAppScreen(parent), store_(client, std::move(id), std::move(token), std::move(tokens), std::move(device))
{
}

void OutlookEventScreen::read(bool, CancellationToken cancel)
{
    store_.load(std::move(cancel));
}

CalendarEventScreen::CalendarEventScreen(GoogleCommunicationClient& client, QString calendarID, QString id,
                                         QString token, QString account, bool writable,
                                         CalendarEventStore::TokenSource tokens, DeviceCalendar device, QObject* parent)
    : MiniAppScreen(parent), store_(client, std::move(calendarID), std::move(id), std::move(token), std::move(account),
                                    writable, std::move(tokens), std::move(device))
{
}

void CalendarEventScreen::read(bool, CancellationToken cancel)
{
    store_.load(std::move(cancel));
}

// Members are initialised in the order of their declaration, so token_ and tokens_ must stand
// before store_: they copy what store_ then moves away.
OutlookAgendaScreen::OutlookAgendaScreen(OutlookClient& client, QString token, OutlookAgendaStore::TokenSource tokens,
                                         QDateTime now, DeviceCalendar device, QObject* parent)
    : MiniAppScreen(parent), client_(client), token_(token), tokens_(tokens),
      store_(client, std::move(token), std::move(tokens), std::move(now), std::move(device))
{
}

void OutlookAgendaScreen::more()
{
    store_.load(true);
}

OutlookEventScreen* OutlookAgendaScreen::openEvent(const QString& id, DeviceCalendar device) const
{
    return new OutlookEventScreen(client_, id, token_, tokens_, std::move(device));
}

QString OutlookAgendaScreen::readKey() const
{
    return store_.weekRange().first;
}

// Both parts must hold: the key of another week fails even while the week in the store is current.
bool OutlookAgendaScreen::hasRead(const QString& key) const
{
    return store_.weekCurrent() && key == readKey();
}

void OutlookAgendaScreen::read(bool, CancellationToken cancel)
{
    store_.load(false, std::move(cancel));
}

CalendarAgendaScreen::CalendarAgendaScreen(GoogleCommunicationClient& client, QString token,
                                           CalendarAgendaStore::TokenSource tokens, QDateTime now,
                                           DeviceCalendar device, QObject* parent)
    : MiniAppScreen(parent), client_(client), token_(token), tokens_(tokens),
      store_(client, std::move(token), std::move(tokens), std::move(now), std::move(device))
{
    store_.loadCalendars();
}

void CalendarAgendaScreen::readCalendars()
{
    store_.loadCalendars();
}

void CalendarAgendaScreen::readEvents()
{
    store_.loadEvents();
}

// The calendar and its write access are taken from the store at this moment, so a later change of
// calendar doesn't reach a screen already opened.
CalendarEventScreen* CalendarAgendaScreen::openEvent(const QString& id, QString account, DeviceCalendar device) const
{
    return new CalendarEventScreen(client_, store_.calendarID(), id, token_, std::move(account), store_.writable(),
                                   tokens_, std::move(device));
}

QString CalendarAgendaScreen::readKey() const
{
    return store_.loadKey();
}

bool CalendarAgendaScreen::hasRead(const QString& key) const
{
    return store_.keyLoaded() && key == readKey();
}

void CalendarAgendaScreen::read(bool again, CancellationToken cancel)
{
    // readAll() starts at once and isn't awaited, so read() returns when it first suspends, with
    // the events still to come.
    if (again)
        readAll();
    else
        store_.loadEvents(std::move(cancel));
}

QCoro::Task<> CalendarAgendaScreen::readAll()
{
    // The screen, and store_ with it, can be destroyed while the calendars load, so the guard is
    // asked before store_ is used again.
    const GenerationGuard alive(this, {});
    co_await store_.loadCalendars();
    if (alive.ownerAlive())
        co_await store_.loadEvents();
}

} // namespace tessary
