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

    const QDateTime& day() const { return day_; }
    void setDay(const QDateTime& day);
    bool invitationsOnly() const { return invitationsOnly_; }
    void setInvitationsOnly(bool on);
    const QString& search() const { return search_; }
    void setSearch(const QString& text);

    const std::optional<ServiceConnection>& connection() const { return connection_; }
    bool connected() const { return connection_ && connection_->isConnected(); }
    const std::optional<QDateTime>& recurringThrough() const { return recurringThrough_; }
    const std::optional<QString>& loadedKey() const { return loadedKey_; }
    // Until its first load begins, the week shows as loading.
    bool loading() const { return !begun_ || read_.busy(); }
    bool error() const { return read_.error().has_value(); }
    const DeviceCalendar& device() const { return device_; }

    QString loadKey() const;
    // The account's token changed: the week on screen belongs to the old one until a load applies.
    void sessionChanged();
    bool keyLoaded() const { return loadedKey_ && *loadedKey_ == loadKey(); }
    // Checks the connection and, when it is connected, reads the week of `day`; ends with the load.
    QCoro::Task<> load(CancellationToken cancel = {});

    // The shown events of the loaded week, in the order received.
    const std::vector<const QuibbCalendarEvent*>& visibleEvents() const { return visible_; }
    const std::vector<DaySection>& sections() const { return sections_; }
    QString sectionTitle(const QDate& day) const;

    Content content() const;
    bool showsLoadingRow() const { return loading() && !keyLoaded(); }
    bool showsEmpty() const { return keyLoaded() && visible_.empty() && !loading() && !error(); }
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

    QuibbCalendarClient& client_;
    ConnectionsClient& connections_;
    TokenSource tokens_;
    Clock& clock_;
    DeviceCalendar device_;
    QDateTime day_;
    bool invitationsOnly_ = false;
    QString search_;
    std::optional<ServiceConnection> connection_;
    std::vector<QuibbCalendarEvent> events_;
    std::vector<Entry> entries_;
    std::optional<QDateTime> recurringThrough_;
    std::optional<QString> loadedKey_;
    bool begun_ = false;
    StoreRead read_{this};
    std::vector<const QuibbCalendarEvent*> visible_;
    std::vector<DaySection> sections_;
};

} // namespace tessary
