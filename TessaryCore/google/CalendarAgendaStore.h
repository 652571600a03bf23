#pragma once

#include "TessaryCore/analytics/MiniAppLoadVisit.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/DeviceCalendar.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/google/GoogleCommunicationClient.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tessary {

// The Google Calendar week agenda: the calendar list, the events of one calendar's week for a
// search, cancelled events left out, grouping by local day. Only the newest events load for the
// unchanged session and key may change what shows. Main thread only.
class CalendarAgendaStore : public RowsNotifier {
    Q_OBJECT
public:
    using TokenSource = std::function<std::optional<QString>()>;

    CalendarAgendaStore(GoogleCommunicationClient& client, QString token, TokenSource tokens, QDateTime now,
                        DeviceCalendar device = {}, QObject* parent = nullptr);

    const std::vector<NativeCalendarInfo>& calendars() const { return m_calendars; }
    const QString& calendarID() const { return m_calendarID; }
    void setCalendarID(const QString& id);
    const QDateTime& day() const { return m_day; }
    void setDay(const QDateTime& day);
    const QString& input() const { return m_input; }
    void setInput(const QString& input);
    void submitSearch();
    const QString& query() const { return m_query; }
    bool loading() const { return m_read.busy(); }
    bool error() const { return m_read.error().has_value(); }
    bool calendarError() const { return m_calendarError; }
    bool calendarsLoaded() const { return m_calendarsLoaded; }

    QString loadKey() const;
    bool keyLoaded() const { return m_loadedKey == loadKey(); }
    const std::vector<NativeCalendarEvent>& visibleEvents() const;
    // Moves on with every load that replaces the events.
    std::optional<NativeCalendarInfo> selectedCalendar() const;
    // The calendars the chooser offers after "Primary calendar".
    std::vector<NativeCalendarInfo> offeredCalendars() const;
    bool writable() const;
    struct DaySection {
        QString key;
        std::vector<NativeCalendarEvent> events;
    };
    std::vector<DaySection> sections() const;
    static QString sectionTitle(const QString& key, const DeviceCalendar& device = {});
    QStringList timeZoneNote() const;
    QuibbHandoff newEventHandoff() const;

    QCoro::Task<> loadCalendars(CancellationToken cancel = {});
    QCoro::Task<> loadEvents(CancellationToken cancel = {});

    bool showsSkeleton() const { return loading() && !keyLoaded(); }
    bool showsEmpty() const { return keyLoaded() && visibleEvents().empty() && !error() && !loading(); }
    QString emptyTitle() const;
    QString emptyMessage() const;
    std::optional<MiniAppLoadVisit::Outcome> outcome() const;

private:
    bool sessionHolds() const;
    // Applies an edit of what is asked (when `changes`), announcing the rows when what shows changes.
    void ask(const std::function<void()>& edit, bool changes = true);

    GoogleCommunicationClient& m_client;
    QString m_token;
    TokenSource m_tokens;
    DeviceCalendar m_device;
    std::vector<NativeCalendarInfo> m_calendars;
    QString m_calendarID = QStringLiteral("primary");
    QDateTime m_day;
    QString m_input;
    QString m_query;
    std::vector<NativeCalendarEvent> m_events;
    QString m_loadedKey;
    bool m_calendarError = false;
    bool m_calendarsLoaded = false;
    // The calendar list and the week's events are read apart: neither stales the other.
    StoreRead m_calendarRead{this};
    StoreRead m_read{this};
};

} // namespace tessary
