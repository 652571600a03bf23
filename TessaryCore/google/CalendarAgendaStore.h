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

    const std::vector<NativeCalendarInfo>& calendars() const { return calendars_; }
    const QString& calendarID() const { return calendarID_; }
    void setCalendarID(const QString& id);
    const QDateTime& day() const { return day_; }
    void setDay(const QDateTime& day);
    const QString& input() const { return input_; }
    void setInput(const QString& input);
    void submitSearch();
    const QString& query() const { return query_; }
    bool loading() const { return read_.busy(); }
    bool error() const { return read_.error().has_value(); }
    bool calendarError() const { return calendarError_; }
    bool calendarsLoaded() const { return calendarsLoaded_; }

    QString loadKey() const;
    bool keyLoaded() const { return loadedKey_ == loadKey(); }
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

    GoogleCommunicationClient& client_;
    QString token_;
    TokenSource tokens_;
    DeviceCalendar device_;
    std::vector<NativeCalendarInfo> calendars_;
    QString calendarID_ = QStringLiteral("primary");
    QDateTime day_;
    QString input_;
    QString query_;
    std::vector<NativeCalendarEvent> events_;
    QString loadedKey_;
    bool calendarError_ = false;
    bool calendarsLoaded_ = false;
    // The calendar list and the week's events are read apart: neither stales the other.
    StoreRead calendarRead_{this};
    StoreRead read_{this};
};

} // namespace tessary
