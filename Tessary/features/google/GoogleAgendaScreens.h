#pragma once

#include "Tessary/ui/miniapp/MiniAppScreen.h"
#include "TessaryCore/base/DeviceCalendar.h"
#include "TessaryCore/google/CalendarAgendaStore.h"
#include "TessaryCore/google/EventPageStores.h"
#include "TessaryCore/google/OutlookAgendaStore.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>

namespace tessary {

// One Outlook event as its page reads it: again on each appearance. The page owns the screen.
class OutlookEventScreen : public MiniAppScreen {
    Q_OBJECT
public:
    OutlookEventScreen(OutlookClient& client, QString id, QString token, OutlookEventStore::TokenSource tokens,
                       DeviceCalendar device = {}, QObject* parent = nullptr);

    OutlookEventStore& store() { return store_; }

    QString readKey() const override { return store_.id(); }
    bool hasRead(const QString&) const override { return false; }
    void read(bool again, CancellationToken cancel) override;

private:
    OutlookEventStore store_;
};

// One Google Calendar event, read by its calendar and event ids, again on each appearance.
class CalendarEventScreen : public MiniAppScreen {
    Q_OBJECT
public:
    CalendarEventScreen(GoogleCommunicationClient& client, QString calendarID, QString id, QString token,
                        QString account, bool writable, CalendarEventStore::TokenSource tokens,
                        DeviceCalendar device = {}, QObject* parent = nullptr);

    CalendarEventStore& store() { return store_; }

    QString readKey() const override { return store_.id(); }
    bool hasRead(const QString&) const override { return false; }
    void read(bool again, CancellationToken cancel) override;

private:
    CalendarEventStore store_;
};

// Outlook's week as its page reads it: the agenda store, and the account the event pages read for.
// The page owns the screen.
class OutlookAgendaScreen : public MiniAppScreen {
    Q_OBJECT
public:
    OutlookAgendaScreen(OutlookClient& client, QString token, OutlookAgendaStore::TokenSource tokens, QDateTime now,
                        DeviceCalendar device, QObject* parent = nullptr);

    OutlookAgendaStore& store() { return store_; }
    OutlookClient& client() const { return client_; }
    const QString& token() const { return token_; }
    const OutlookAgendaStore::TokenSource& tokens() const { return tokens_; }

    // The next page of the week, once the progress row shows.
    void more();
    // The event behind a row, for its page to own.
    OutlookEventScreen* openEvent(const QString& id, DeviceCalendar device) const;

    QString readKey() const override;
    bool hasRead(const QString& key) const override;
    void read(bool again, CancellationToken cancel) override;

private:
    OutlookClient& client_;
    QString token_;
    OutlookAgendaStore::TokenSource tokens_;
    OutlookAgendaStore store_;
};

// Google Calendar's week: the calendars to choose from and the chosen one's events.
class CalendarAgendaScreen : public MiniAppScreen {
    Q_OBJECT
public:
    CalendarAgendaScreen(GoogleCommunicationClient& client, QString token, CalendarAgendaStore::TokenSource tokens,
                         QDateTime now, DeviceCalendar device, QObject* parent = nullptr);

    CalendarAgendaStore& store() { return store_; }
    GoogleCommunicationClient& client() const { return client_; }
    const QString& token() const { return token_; }
    const CalendarAgendaStore::TokenSource& tokens() const { return tokens_; }

    // "Retry calendars"; "Try again" under the events.
    void readCalendars();
    void readEvents();
    // The chosen calendar's event behind a row, for its page to own.
    CalendarEventScreen* openEvent(const QString& id, QString account, DeviceCalendar device) const;

    QString readKey() const override;
    bool hasRead(const QString& key) const override;
    // Read again: the calendars, then the events.
    void read(bool again, CancellationToken cancel) override;

private:
    QCoro::Task<> readAll();

    GoogleCommunicationClient& client_;
    QString token_;
    CalendarAgendaStore::TokenSource tokens_;
    CalendarAgendaStore store_;
};

} // namespace tessary
