#include "TessaryCore/google/QuibbCalendarAgendaStore.h"

#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/base/TextSearch.h"
#include "TessaryCore/connectors/ConnectedRead.h"
#include "TessaryCore/google/GoogleCommunicationPresentation.h"
#include "TessaryCore/google/QuibbCalendarAgenda.h"

#include <QHash>

#include <algorithm>

namespace tessary {

using P = GoogleCommunicationPresentation;

QuibbCalendarAgendaStore::QuibbCalendarAgendaStore(QuibbCalendarClient& client, ConnectionsClient& connections,
                                                   TokenSource tokens, Clock& clock, DeviceCalendar device,
                                                   QObject* parent)
    : ChangeNotifier(parent), m_client(client), m_connections(connections), m_tokens(std::move(tokens)), m_clock(clock),
      m_device(std::move(device)), m_day(m_clock.now())
{
    // A failure shows as a flag, without words of its own.
    m_read.account(m_tokens).onFailure(QString());
}

template <typename T>
void QuibbCalendarAgendaStore::refilter(T& slot, T value)
{
    if (slot == value)
        return;
    slot = std::move(value);
    regroup();
    emit changed();
}

void QuibbCalendarAgendaStore::setDay(const QDateTime& day)
{
    refilter(m_day, day);
}

void QuibbCalendarAgendaStore::setInvitationsOnly(bool on)
{
    refilter(m_invitationsOnly, on);
}

void QuibbCalendarAgendaStore::setSearch(const QString& text)
{
    refilter(m_search, text);
}

QString QuibbCalendarAgendaStore::loadKey() const
{
    return m_tokens().value_or(QString()) + QuibbCalendarAgenda::window(m_day, m_device).first;
}

void QuibbCalendarAgendaStore::sessionChanged()
{
    regroup();
    emit changed();
}

QDate QuibbCalendarAgendaStore::weekStartDay() const
{
    return P::weekStart(m_day, m_device).toTimeZone(m_device.zone).date();
}

QCoro::Task<> QuibbCalendarAgendaStore::load(CancellationToken cancel)
{
    const auto session = m_tokens();
    if (!session)
        co_return;
    const QString token = *session;
    const QString key = loadKey();
    const QDateTime day = m_day;
    m_begun = true;
    // The week is read only while the mailbox is connected and the same week is asked for.
    auto check = m_connections.serviceConnection(QStringLiteral("agentmail"), token);
    auto reading = readBehindConnection<QuibbCalendarAgenda>(
        this, std::move(check),
        [this, day, token, cancel] {
            return QuibbCalendarAgenda::read(m_client, day, token, cancel, m_clock, m_device);
        },
        [this, key] { return loadKey() == key; }, cancel);
    co_await m_read.run(std::move(reading), std::move(cancel), [&](ConnectedRead<QuibbCalendarAgenda>& week) {
        if (loadKey() == key) {
            m_connection = std::move(week.connection);
            if (!connected()) {
                m_events.clear();
                m_entries.clear();
                m_loadedKey.reset();
                regroup();
            } else if (week.content) {
                apply(std::move(week.content->events), week.content->recurringThrough, key);
            }
        }
        // A failure counts for the load that still owns the request, whatever week is on screen now.
        if (week.failure)
            std::rethrow_exception(week.failure);
    });
}

void QuibbCalendarAgendaStore::apply(std::vector<QuibbCalendarEvent> events, const QString& recurringThrough,
                                     const QString& key)
{
    m_events = std::move(events);
    m_entries.clear();
    m_entries.reserve(m_events.size());
    for (const QuibbCalendarEvent& event : m_events) {
        Entry entry;
        if (const auto date = event.date(m_device))
            entry.localDay = date->toTimeZone(m_device.zone).date();
        entry.searchText = event.displayTitle() + u' ' + event.location.value_or(QString());
        m_entries.push_back(std::move(entry));
    }
    m_recurringThrough = parseInternetDateTime(recurringThrough);
    m_loadedKey = key;
    regroup();
}

void QuibbCalendarAgendaStore::regroup()
{
    m_visible.clear();
    m_sections.clear();
    if (!keyLoaded() || !connected())
        return;
    const QDate weekStart = weekStartDay();
    QHash<QDate, size_t> index;
    for (size_t i = 0; i < m_events.size(); ++i) {
        const QuibbCalendarEvent& event = m_events[i];
        const Entry& entry = m_entries[i];
        if (event.status == QStringLiteral("cancelled"))
            continue;
        if (m_invitationsOnly && !event.needsResponse())
            continue;
        if (!m_search.isEmpty() && !containsIgnoringCase(entry.searchText, m_search))
            continue;
        m_visible.push_back(&event);
        if (!entry.localDay)
            continue;
        const QDate key = std::max(*entry.localDay, weekStart);
        auto found = index.constFind(key);
        if (found == index.cend()) {
            found = index.insert(key, m_sections.size());
            m_sections.push_back({key, {}});
        }
        m_sections[*found].events.push_back(&event);
    }
    std::sort(m_sections.begin(), m_sections.end(),
              [](const DaySection& a, const DaySection& b) { return a.day < b.day; });
}

QString QuibbCalendarAgendaStore::sectionTitle(const QDate& day) const
{
    if (day == m_clock.now().toTimeZone(m_device.zone).date())
        return QStringLiteral("Today");
    return formatDateTemplate(day.startOfDay(m_device.zone), u"EEEEMMMd", m_device.zone, m_device.locale);
}

QuibbCalendarAgendaStore::Content QuibbCalendarAgendaStore::content() const
{
    if (m_connection && !connected() && !loading() && !error())
        return m_connection->status == QStringLiteral("unavailable") ? Content::unavailable : Content::setup;
    if (connected())
        return Content::week;
    if (error())
        return Content::failure;
    return Content::loading;
}

QString QuibbCalendarAgendaStore::emptyText() const
{
    if (m_search.isEmpty())
        return m_invitationsOnly ? QStringLiteral("No invitations this week.") : QStringLiteral("No events this week.");
    return m_invitationsOnly ? QStringLiteral("No matching invitations.") : QStringLiteral("No matching events.");
}

bool QuibbCalendarAgendaStore::showsCoverageNotice() const
{
    if (!connected() || !m_recurringThrough)
        return false;
    const QDateTime weekEnd = weekStartDay().addDays(7).startOfDay(m_device.zone);
    return weekEnd > *m_recurringThrough;
}

std::optional<MiniAppLoadVisit::Outcome> QuibbCalendarAgendaStore::outcome() const
{
    using O = MiniAppLoadVisit::Outcome;
    if (loading())
        return std::nullopt;
    if (m_connection && !connected())
        return O::accessRequired;
    if (error())
        return keyLoaded() ? O::partial : O::error;
    if (keyLoaded())
        return m_visible.empty() ? O::empty : O::ready;
    return std::nullopt;
}

QuibbHandoff QuibbCalendarAgendaStore::newEventHandoff() const
{
    QuibbHandoff handoff;
    handoff.question = QStringLiteral("Create an event on my Quibb calendar for ")
                       + formatDateTemplate(m_day, u"yMMMMEEEEd", m_device.zone, m_device.locale)
                       + QStringLiteral(". Use timezone ") + QString::fromUtf8(m_device.zone.id()) + u'.';
    handoff.title = QStringLiteral("Calendar");
    QuibbSourceReference source;
    source.source = QuibbSourceReference::Source::quibbCalendar;
    handoff.source = std::move(source);
    handoff.behavior = QuibbHandoff::Behavior::holdQuestion;
    return handoff;
}

QString QuibbCalendarAgendaStore::timeColumn(const QuibbCalendarEvent& event) const
{
    if (event.allDay.value_or(false))
        return QStringLiteral("All day");
    const auto start = event.startAt ? parseInternetDateTime(*event.startAt) : std::nullopt;
    return start ? formatShortTime(*start, m_device.zone, m_device.locale) : QStringLiteral("\u2014");
}

bool QuibbCalendarAgendaStore::startedBeforeToday(const QuibbCalendarEvent& event) const
{
    const auto date = event.date(m_device);
    return date && *date < m_clock.now().toTimeZone(m_device.zone).date().startOfDay(m_device.zone);
}

} // namespace tessary
