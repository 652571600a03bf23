#pragma once

#include "TessaryCore/analytics/MiniAppLoadVisit.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/DeviceCalendar.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/google/GoogleCommunicationClient.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tessary {

// Outlook's date and time rules: a date-time without its own zone is UTC.
struct OutlookTimes {
    static std::optional<QDateTime> date(const QString& text);
    static bool hasMidnightBounds(const NativeOutlookEvent& event);
    // The day an event is listed under ("yyyy-MM-dd"), or empty when its dates cannot be trusted.
    static QString dayKey(const NativeOutlookEvent& event, const DeviceCalendar& device = {});
    static QString timeLabel(const NativeOutlookEvent& event, const DeviceCalendar& device = {});
    // The event's day or days (all-day), or its start's complete date.
    static QString dateLabel(const NativeOutlookEvent& event, const DeviceCalendar& device = {});
    // The row's time column: "All day", the short start time, or an em dash.
    static QString timeColumn(const NativeOutlookEvent& event, const DeviceCalendar& device = {});
    static bool precedes(const NativeOutlookEvent& a, const NativeOutlookEvent& b);
};

// The Outlook week agenda: one week from the selected day, cursor paging that never follows a
// cursor twice and stops on a page without anything new, search over loaded events and grouping
// by day. Only the newest load for the unchanged session and week may change it. Its rows are
// `events`: a page announces the events it added, another week, load or search their reset. Main
// thread only.
class OutlookAgendaStore : public RowsNotifier {
    Q_OBJECT
public:
    using TokenSource = std::function<std::optional<QString>()>;

    OutlookAgendaStore(OutlookClient& client, QString token, TokenSource tokens, QDateTime now,
                       DeviceCalendar device = {}, QObject* parent = nullptr);

    const QDateTime& day() const { return m_day; }
    void setDay(const QDateTime& day);
    const QString& query() const { return m_query; }
    void setQuery(const QString& query);
    std::pair<QString, QString> weekRange() const;
    bool weekCurrent() const { return m_loadedDay == weekRange().first; }
    const std::vector<NativeOutlookEvent>& events() const { return m_events; }
    const std::optional<QString>& cursor() const { return m_cursor; }
    bool loading() const { return m_read.busy(); }
    bool error() const { return m_read.error().has_value(); }

    QCoro::Task<> loadIfNeeded(CancellationToken cancel = {});
    QCoro::Task<> load(bool more, CancellationToken cancel = {});

    bool matches(const NativeOutlookEvent& event) const;
    std::vector<NativeOutlookEvent> visibleEvents() const;
    // Whether any event shows, without sorting them.
    bool anyVisible() const;
    struct DaySection {
        QString key;
        std::vector<NativeOutlookEvent> events;
    };
    std::vector<DaySection> sections() const;
    static QString sectionTitle(const QString& key, const DeviceCalendar& device = {});

    bool showsSkeleton() const { return loading() && !weekCurrent(); }
    bool showsProgressRow() const { return weekCurrent() && m_cursor && !error(); }
    bool showsEmpty() const;
    QString emptyTitle() const;
    QString emptyMessage() const;
    std::optional<MiniAppLoadVisit::Outcome> outcome() const;

private:
    bool sessionHolds() const;

    OutlookClient& m_client;
    QString m_token;
    TokenSource m_tokens;
    DeviceCalendar m_device;
    QDateTime m_day;
    QString m_query;
    std::vector<NativeOutlookEvent> m_events;
    QSet<QString> m_ids;
    QString m_loadedDay;
    std::optional<QString> m_cursor;
    QSet<QString> m_consumedCursors;
    StoreRead m_read{this};
};

} // namespace tessary
