#pragma once

#include "TessaryCore/analytics/MiniAppLoadVisit.h"
#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/base/DeviceCalendar.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/connectors/ConnectionsClient.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/google/QuibbCalendarClient.h"

#include <QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tessary {

// The assistant calendar's week: the "agentmail" connection check, the week's agenda, and what the
// screen shows of them (mode, search, day sections, notices, outcome). Only the newest load for
// the unchanged account and week may change what shows. Main thread only.
class QuibbCalendarAgendaStore : public ChangeNotifier {
    Q_OBJECT
public:
    using TokenSource = std::function<std::optional<QString>()>;

    // What fills the page.
    enum class Content { unavailable, setup, week, failure, loading };

    struct DaySection {
        QDate day;
        std::vector<const QuibbCalendarEvent*> events;
    };

    QuibbCalendarAgendaStore(QuibbCalendarClient& client, ConnectionsClient& connections, TokenSource tokens,
                             Clock& clock, DeviceCalendar device = {}, QObject* parent = nullptr);

    const QDateTime& day() const { return m_day; }
    void setDay(const QDateTime& day);
    bool invitationsOnly() const { return m_invitationsOnly; }
    void setInvitationsOnly(bool on);
    const QString& search() const { return m_search; }
    void setSearch(const QString& text);

    const std::optional<ServiceConnection>& connection() const { return m_connection; }
    bool connected() const { return m_connection && m_connection->isConnected(); }
    const std::optional<QDateTime>& recurringThrough() const { return m_recurringThrough; }
    const std::optional<QString>& loadedKey() const { return m_loadedKey; }
    // Until its first load begins, the week shows as loading.
    bool loading() const { return !m_begun || m_read.busy(); }
    bool error() const { return m_read.error().has_value(); }
    const DeviceCalendar& device() const { return m_device; }

    QString loadKey() const;
    // The account's token changed: the week on screen belongs to the old one until a load applies.
    void sessionChanged();
    bool keyLoaded() const { return m_loadedKey && *m_loadedKey == loadKey(); }
    // Checks the connection and, when it is connected, reads the week of `day`; ends with the load.
    QCoro::Task<> load(CancellationToken cancel = {});

    // The shown events of the loaded week, in the order received.
    const std::vector<const QuibbCalendarEvent*>& visibleEvents() const { return m_visible; }
    const std::vector<DaySection>& sections() const { return m_sections; }
    QString sectionTitle(const QDate& day) const;

    Content content() const;
    bool showsLoadingRow() const { return loading() && !keyLoaded(); }
    bool showsEmpty() const { return keyLoaded() && m_visible.empty() && !loading() && !error(); }
    QString emptyText() const;
    bool showsCoverageNotice() const;
    bool showsNewEvent() const { return connected(); }
    std::optional<MiniAppLoadVisit::Outcome> outcome() const;
    QuibbHandoff newEventHandoff() const;

    // A row's time column: "All day", the start time, or a dash.
    QString timeColumn(const QuibbCalendarEvent& event) const;
    // Whether a row repeats its time range: the event began before today.
    bool startedBeforeToday(const QuibbCalendarEvent& event) const;

private:
    struct Entry {
        std::optional<QDate> localDay;
        QString searchText;
    };

    void apply(std::vector<QuibbCalendarEvent> events, const QString& recurringThrough, const QString& key);
    // Filters and groups the loaded week again, for a new week, mode or search.
    void regroup();
    template <typename T>
    void refilter(T& slot, T value);
    QDate weekStartDay() const;

    QuibbCalendarClient& m_client;
    ConnectionsClient& m_connections;
    TokenSource m_tokens;
    Clock& m_clock;
    DeviceCalendar m_device;
    QDateTime m_day;
    bool m_invitationsOnly = false;
    QString m_search;
    std::optional<ServiceConnection> m_connection;
    std::vector<QuibbCalendarEvent> m_events;
    std::vector<Entry> m_entries;
    std::optional<QDateTime> m_recurringThrough;
    std::optional<QString> m_loadedKey;
    bool m_begun = false;
    StoreRead m_read{this};
    std::vector<const QuibbCalendarEvent*> m_visible;
    std::vector<DaySection> m_sections;
};

} // namespace tessary
