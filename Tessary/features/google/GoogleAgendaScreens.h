#pragma once

#include "Tessary/ui/miniapp/MiniAppPage.h"
#include "TessaryCore/base/DeviceCalendar.h"
#include "TessaryCore/google/NativeCalendarAgendaModel.h"
#include "TessaryCore/google/NativeOutlookAgendaModel.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>

namespace tessary {

// Outlook's week as its page reads it: the agenda store, and the account the event pages read for.
// The page owns the screen.
class OutlookAgendaScreen : public QObject, public MiniAppRead {
    Q_OBJECT
public:
    OutlookAgendaScreen(OutlookClient& client, QString token, NativeOutlookAgendaModel::TokenSource tokens,
                        QDateTime now, DeviceCalendar device, QObject* parent = nullptr);

    NativeOutlookAgendaModel& store() { return store_; }
    OutlookClient& client() const { return client_; }
    const QString& token() const { return token_; }
    const NativeOutlookAgendaModel::TokenSource& tokens() const { return tokens_; }

    // The next page of the week, once the progress row shows.
    void more();

    QString readKey() const override;
    bool hasRead(const QString& key) const override;
    void read(bool again, CancellationToken cancel) override;

private:
    OutlookClient& client_;
    QString token_;
    NativeOutlookAgendaModel::TokenSource tokens_;
    NativeOutlookAgendaModel store_;
};

// Google Calendar's week: the calendars to choose from and the chosen one's events.
class CalendarAgendaScreen : public QObject, public MiniAppRead {
    Q_OBJECT
public:
    CalendarAgendaScreen(GoogleCommunicationClient& client, QString token,
                         NativeCalendarAgendaModel::TokenSource tokens, QDateTime now, DeviceCalendar device,
                         QObject* parent = nullptr);

    NativeCalendarAgendaModel& store() { return store_; }
    GoogleCommunicationClient& client() const { return client_; }
    const QString& token() const { return token_; }
    const NativeCalendarAgendaModel::TokenSource& tokens() const { return tokens_; }

    // "Retry calendars"; "Try again" under the events.
    void readCalendars();
    void readEvents();

    QString readKey() const override;
    bool hasRead(const QString& key) const override;
    // Read again: the calendars, then the events.
    void read(bool again, CancellationToken cancel) override;

private:
    QCoro::Task<> readAll();

    GoogleCommunicationClient& client_;
    QString token_;
    NativeCalendarAgendaModel::TokenSource tokens_;
    NativeCalendarAgendaModel store_;
};

} // namespace tessary
