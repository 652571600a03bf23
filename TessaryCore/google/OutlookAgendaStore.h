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

    const QDateTime& day() const { return day_; }
    void setDay(const QDateTime& day);
    const QString& query() const { return query_; }
    void setQuery(const QString& query);
    std::pair<QString, QString> weekRange() const;
    bool weekCurrent() const { return loadedDay_ == weekRange().first; }
    const std::vector<NativeOutlookEvent>& events() const { return events_; }
    const std::optional<QString>& cursor() const { return cursor_; }
    bool loading() const { return read_.busy(); }
    bool error() const { return read_.error().has_value(); }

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
    bool showsProgressRow() const { return weekCurrent() && cursor_ && !error(); }
    bool showsEmpty() const;
    QString emptyTitle() const;
    QString emptyMessage() const;
    std::optional<MiniAppLoadVisit::Outcome> outcome() const;

private:
    bool sessionHolds() const;

    OutlookClient& client_;
    QString token_;
    TokenSource tokens_;
    DeviceCalendar device_;
    QDateTime day_;
    QString query_;
    std::vector<NativeOutlookEvent> events_;
    QSet<QString> ids_;
    QString loadedDay_;
    std::optional<QString> cursor_;
    QSet<QString> consumedCursors_;
    StoreRead read_{this};
};

} // namespace tessary
