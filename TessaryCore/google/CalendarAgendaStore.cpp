#include "TessaryCore/google/CalendarAgendaStore.h"

#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/google/GoogleCommunicationPresentation.h"

#include <QHash>

#include <algorithm>
#include <iterator>

namespace tessary {

using P = GoogleCommunicationPresentation;

namespace {
bool oneOf(const QString& role, std::initializer_list<const char*> roles)
{
    return std::any_of(roles.begin(), roles.end(), [&](const char* r) { return role == QLatin1String(r); });
}
} // namespace

CalendarAgendaStore::CalendarAgendaStore(GoogleCommunicationClient& client, QString token, TokenSource tokens,
                                         QDateTime now, DeviceCalendar device, QObject* parent)
    : RowsNotifier(parent), m_client(client), m_token(std::move(token)), m_tokens(std::move(tokens)),
      m_device(std::move(device)), m_day(std::move(now))
{
    m_calendarRead.account(m_tokens);
    // The events' failure shows as a flag, without words of its own.
    m_read.account(m_tokens).onFailure(QString());
}

void CalendarAgendaStore::setCalendarID(const QString& id)
{
    ask([&] { m_calendarID = id; }, m_calendarID != id);
}

void CalendarAgendaStore::setDay(const QDateTime& day)
{
    ask([&] { m_day = day; }, m_day != day);
}

void CalendarAgendaStore::setInput(const QString& input)
{
    if (input == m_input)
        return;
    ask([&] {
        m_input = input;
        if (m_input.isEmpty())
            m_query.clear();
    });
}

void CalendarAgendaStore::submitSearch()
{
    const QString query = m_input.trimmed();
    ask([&] { m_query = query; }, m_query != query);
}

void CalendarAgendaStore::ask(const std::function<void()>& edit, bool changes)
{
    if (!changes)
        return;
    const bool wasLoaded = keyLoaded();
    const QString key = loadKey();
    edit();
    // The loaded events show only while what they were loaded for is asked.
    if (loadKey() != key && (wasLoaded || keyLoaded()))
        emit rowsChanged({{RowChange::Kind::reset, 0, qsizetype(visibleEvents().size())}});
    emit changed();
}

bool CalendarAgendaStore::sessionHolds() const
{
    const auto now = m_tokens();
    return now && *now == m_token;
}

QString CalendarAgendaStore::loadKey() const
{
    return m_calendarID + P::range(m_day, 7, m_device).first + m_query;
}

const std::vector<NativeCalendarEvent>& CalendarAgendaStore::visibleEvents() const
{
    static const std::vector<NativeCalendarEvent> none;
    return keyLoaded() ? m_events : none;
}

std::optional<NativeCalendarInfo> CalendarAgendaStore::selectedCalendar() const
{
    const bool primary = m_calendarID == QStringLiteral("primary");
    for (const auto& c : m_calendars) {
        if (c.id == m_calendarID || (primary && c.primary))
            return c;
    }
    return std::nullopt;
}

std::vector<NativeCalendarInfo> CalendarAgendaStore::offeredCalendars() const
{
    std::vector<NativeCalendarInfo> out;
    std::copy_if(m_calendars.begin(), m_calendars.end(), std::back_inserter(out), [](const NativeCalendarInfo& c) {
        return !c.primary && oneOf(c.accessRole, {"owner", "writer", "reader", "writerWithoutPrivateAccess"});
    });
    return out;
}

bool CalendarAgendaStore::writable() const
{
    const auto selected = selectedCalendar();
    return selected && oneOf(selected->accessRole, {"owner", "writer", "writerWithoutPrivateAccess"});
}

std::vector<CalendarAgendaStore::DaySection> CalendarAgendaStore::sections() const
{
    std::vector<DaySection> out;
    QHash<QString, size_t> index;
    for (const auto& event : visibleEvents()) {
        const QString key = P::eventDay(event, m_device);
        auto it = index.constFind(key);
        if (it == index.cend()) {
            it = index.insert(key, out.size());
            out.push_back({key, {}});
        }
        out[*it].events.push_back(event);
    }
    std::sort(out.begin(), out.end(), [](const DaySection& a, const DaySection& b) { return a.key < b.key; });
    for (auto& section : out)
        section.events = P::orderedCalendarEvents(std::move(section.events));
    return out;
}

QString CalendarAgendaStore::sectionTitle(const QString& key, const DeviceCalendar& device)
{
    const auto day = key.isEmpty() ? std::nullopt : P::day(key, device);
    return day ? formatMediumDate(*day, device.zone, device.locale) : QStringLiteral("Date unavailable");
}

QStringList CalendarAgendaStore::timeZoneNote() const
{
    const QString deviceZone = QString::fromUtf8(m_device.zone.id());
    QStringList lines{QStringLiteral("Event times shown in ") + QString(deviceZone).replace(u'_', u' ')};
    const auto selected = selectedCalendar();
    if (selected && selected->timeZone && *selected->timeZone != deviceZone)
        lines << QStringLiteral("Calendar time zone: ") + *selected->timeZone;
    return lines;
}

QuibbHandoff CalendarAgendaStore::newEventHandoff() const
{
    QuibbHandoff h;
    h.question = QStringLiteral("Help me create an event in this Google Calendar.");
    const auto selected = selectedCalendar();
    h.title = selected ? selected->name : QStringLiteral("Google Calendar");
    QuibbSourceReference source;
    source.source = QuibbSourceReference::Source::calendar;
    source.calendarID = m_calendarID;
    h.source = source;
    h.behavior = QuibbHandoff::Behavior::holdQuestion;
    return h;
}

QCoro::Task<> CalendarAgendaStore::loadCalendars(CancellationToken cancel)
{
    if (!sessionHolds())
        co_return;
    auto request = m_client.calendars(m_token);
    co_await m_calendarRead.run(
        std::move(request), std::move(cancel),
        [this](std::vector<NativeCalendarInfo>& list) {
            m_calendars = std::move(list);
            m_calendarError = false;
            m_calendarsLoaded = true;
        },
        [this](const std::exception_ptr&) {
            m_calendarError = true;
            m_calendarsLoaded = true;
            return std::optional<QString>();
        });
}

QCoro::Task<> CalendarAgendaStore::loadEvents(CancellationToken cancel)
{
    if (!sessionHolds())
        co_return;
    const QString key = loadKey();
    const auto [start, end] = P::range(m_day, 7, m_device);
    const QString calendar = m_calendarID;
    const QString query = m_query;
    auto request = m_client.calendarEvents(calendar, start, end, query, m_token);
    co_await m_read.run(std::move(request), std::move(cancel), [&](std::vector<NativeCalendarEvent>& events) {
        // The week, the calendar and the search it was asked for: an answer for another is dropped.
        if (loadKey() != key)
            return;
        m_events.clear();
        for (auto& e : events) {
            if (e.status != QStringLiteral("cancelled"))
                m_events.push_back(std::move(e));
        }
        m_loadedKey = key;
        emit rowsChanged({{RowChange::Kind::reset, 0, qsizetype(m_events.size())}});
    });
}

QString CalendarAgendaStore::emptyTitle() const
{
    return m_query.isEmpty() ? QStringLiteral("No events this week") : QStringLiteral("No matching events");
}

QString CalendarAgendaStore::emptyMessage() const
{
    return m_query.isEmpty() ? QStringLiteral("Events for this week will appear here.")
                             : QStringLiteral("Try another search.");
}

std::optional<MiniAppLoadVisit::Outcome> CalendarAgendaStore::outcome() const
{
    using O = MiniAppLoadVisit::Outcome;
    if (loading() || !m_calendarsLoaded)
        return std::nullopt;
    if (error())
        return keyLoaded() ? O::partial : O::error;
    if (keyLoaded())
        return m_calendarError ? O::partial : m_events.empty() ? O::empty : O::ready;
    return std::nullopt;
}

} // namespace tessary
