#include "Tessary/features/google/GoogleAgendaScreens.h"

#include "TessaryCore/base/Generation.h"

namespace tessary {

OutlookAgendaScreen::OutlookAgendaScreen(OutlookClient& client, QString token,
                                         NativeOutlookAgendaModel::TokenSource tokens, QDateTime now,
                                         DeviceCalendar device, QObject* parent)
    : QObject(parent), client_(client), token_(token), tokens_(tokens),
      store_(client, std::move(token), std::move(tokens), std::move(now), std::move(device))
{
}

void OutlookAgendaScreen::more()
{
    store_.load(true);
}

QString OutlookAgendaScreen::readKey() const
{
    return store_.weekRange().first;
}

bool OutlookAgendaScreen::hasRead(const QString& key) const
{
    return store_.weekCurrent() && key == readKey();
}

void OutlookAgendaScreen::read(bool, CancellationToken cancel)
{
    store_.load(false, std::move(cancel));
}

CalendarAgendaScreen::CalendarAgendaScreen(GoogleCommunicationClient& client, QString token,
                                           NativeCalendarAgendaModel::TokenSource tokens, QDateTime now,
                                           DeviceCalendar device, QObject* parent)
    : QObject(parent), client_(client), token_(token), tokens_(tokens),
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
    if (again)
        readAll();
    else
        store_.loadEvents(std::move(cancel));
}

QCoro::Task<> CalendarAgendaScreen::readAll()
{
    const GenerationGuard alive(this, {});
    co_await store_.loadCalendars();
    if (alive.ownerAlive())
        co_await store_.loadEvents();
}

} // namespace tessary
