/*
 * Keeps one account's calendars and a week of events, and derives the agenda's sections, notes and
 * outcome from them. The setters change what is asked for and signal it through ask();
 * loadCalendars() and loadEvents() fetch the answers. Events are stored with the key they were
 * loaded for, and views read them through visibleEvents(), which hides them as soon as calendar,
 * week or search differ. Both loads do nothing unless the session's token is still the one the
 * store was made with.
 */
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
    : RowsNotifier(parent), client_(client), token_(std::move(token)), tokens_(std::move(tokens)),
      device_(std::move(device)), day_(std::move(now))
{
    calendarRead_.account(tokens_);
    // The events' failure shows as a flag, without words of its own.
    read_.account(tokens_).onFailure(QString());
}

void CalendarAgendaStore::setCalendarID(const QString& id)
{
    ask([&] { calendarID_ = id; }, calendarID_ != id);
}

void CalendarAgendaStore::setDay(const QDateTime& day)
{
    ask([&] { day_ = day; }, day_ != day);
}

// Typing leaves the current search alone until submitSearch(), but emptying the field ends the
// search at once, without a submit.
void CalendarAgendaStore::setInput(const QString& input)
{
    if (input == input_)
        return;
    ask([&] {
        input_ = input;
        if (input_.isEmpty())
            query_.clear();
    });
}

// The trimmed text is what counts: submitting " tax " while "tax" is already the search changes
// nothing and sends no signal.
void CalendarAgendaStore::submitSearch()
{
    const QString query = input_.trimmed();
    ask([&] { query_ = query; }, query_ != query);
}

void CalendarAgendaStore::ask(const std::function<void()>& edit, bool changes)
{
    if (!changes)
        return;
    // Both values must be taken before the edit, since they describe what was on show. Moving from
    // loaded week A to week B resets the rows to 0; going back to A before B has loaded shows A's
    // events again and resets to their count. Between two keys that aren't loaded no row signal is
    // needed.
    const bool wasLoaded = keyLoaded();
    const QString key = loadKey();
    edit();
    // The loaded events show only while what they were loaded for is asked.
    if (loadKey() != key && (wasLoaded || keyLoaded()))
        emit rowsChanged({{RowChange::Kind::reset, 0, qsizetype(visibleEvents().size())}});
    emit changed();
}

// A missing token counts as a lost session, just like a different one.
bool CalendarAgendaStore::sessionHolds() const
{
    const auto now = tokens_();
    return now && *now == token_;
}

// The day enters only through the start of its seven-day range, so choosing a day with the same
// start keeps the loaded events.
QString CalendarAgendaStore::loadKey() const
{
    return calendarID_ + P::range(day_, 7, device_).first + query_;
}

const std::vector<NativeCalendarEvent>& CalendarAgendaStore::visibleEvents() const
{
    // A lasting empty list lets the method return a reference even when nothing may be shown.
    static const std::vector<NativeCalendarEvent> none;
    return keyLoaded() ? events_ : none;
}

// "primary" works as an alias: it matches the calendar flagged as primary, whatever its id. Until
// the calendars have loaded there is no selection.
std::optional<NativeCalendarInfo> CalendarAgendaStore::selectedCalendar() const
{
    const bool primary = calendarID_ == QStringLiteral("primary");
    for (const auto& c : calendars_) {
        if (c.id == calendarID_ || (primary && c.primary))
            return c;
    }
    return std::nullopt;
}

std::vector<NativeCalendarInfo> CalendarAgendaStore::offeredCalendars() const
{
    std::vector<NativeCalendarInfo> out;
    std::copy_if(calendars_.begin(), calendars_.end(), std::back_inserter(out), [](const NativeCalendarInfo& c) {
        // The primary calendar is left out, as are roles not named here, such as one that reveals
        // only free and busy times.
        return !c.primary && oneOf(c.accessRole, {"owner", "writer", "reader", "writerWithoutPrivateAccess"});
    });
    return out;
}

// Stays false while the selected calendar is unknown, so nothing counts as writable before the
// list has loaded.
bool CalendarAgendaStore::writable() const
{
    const auto selected = selectedCalendar();
    return selected && oneOf(selected->accessRole, {"owner", "writer", "writerWithoutPrivateAccess"});
}

std::vector<CalendarAgendaStore::DaySection> CalendarAgendaStore::sections() const
{
    std::vector<DaySection> out;
    // Maps a day to its position in the result. Positions stay valid when the vector grows, which
    // pointers to its sections would not.
    QHash<QString, size_t> index;
    for (const auto& event : visibleEvents()) {
        const QString key = P::eventDay(event, device_);
        auto it = index.constFind(key);
        if (it == index.cend()) {
            it = index.insert(key, out.size());
            out.push_back({key, {}});
        }
        out[*it].events.push_back(event);
    }
    // Sorting moves the sections, so the index must not be used from here on. Keys are compared as
    // text, which puts an empty key first.
    std::sort(out.begin(), out.end(), [](const DaySection& a, const DaySection& b) { return a.key < b.key; });
    for (auto& section : out)
        section.events = P::orderedCalendarEvents(std::move(section.events));
    return out;
}

QString CalendarAgendaStore::sectionTitle(const QString& key, const DeviceCalendar& device)
{
    // An empty key and one that can't be read as a day end in the same fallback title.
    const auto day = key.isEmpty() ? std::nullopt : P::day(key, device);
    return day ? formatMediumDate(*day, device.zone, device.locale) : QStringLiteral("Date unavailable");
}

QStringList CalendarAgendaStore::timeZoneNote() const
{
    const QString deviceZone = QString::fromUtf8(device_.zone.id());
    // The replacement works on a copy, because the comparison below needs the untouched
    // identifier: "America/New_York" is shown as "America/New York".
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
    // Before the calendars have loaded the title is generic, but the reference still carries the
    // chosen calendar's id.
    h.title = selected ? selected->name : QStringLiteral("Google Calendar");
    QuibbSourceReference source;
    source.source = QuibbSourceReference::Source::calendar;
    source.calendarID = calendarID_;
    h.source = source;
    h.behavior = QuibbHandoff::Behavior::holdQuestion;
    return h;
}

QCoro::Task<> CalendarAgendaStore::loadCalendars(CancellationToken cancel)
{
    if (!sessionHolds())
        co_return;
    auto request = client_.calendars(token_);
    co_await calendarRead_.run(
        std::move(request), std::move(cancel),
        [this](std::vector<NativeCalendarInfo>& list) {
            calendars_ = std::move(list);
            calendarError_ = false;
            calendarsLoaded_ = true;
        },
        [this](const std::exception_ptr&) {
            // A failure keeps any earlier list and still marks the calendars as loaded; otherwise
            // outcome() would wait for them forever.
            calendarError_ = true;
            calendarsLoaded_ = true;
            return std::optional<QString>();
        });
}

QCoro::Task<> CalendarAgendaStore::loadEvents(CancellationToken cancel)
{
    if (!sessionHolds())
        co_return;
    // The question is copied before the wait, because the setters may change it while the request
    // runs. The callback compares this copy with the key at the time of the answer.
    const QString key = loadKey();
    const auto [start, end] = P::range(day_, 7, device_);
    const QString calendar = calendarID_;
    const QString query = query_;
    auto request = client_.calendarEvents(calendar, start, end, query, token_);
    co_await read_.run(std::move(request), std::move(cancel), [&](std::vector<NativeCalendarEvent>& events) {
        // The week, the calendar and the search it was asked for: an answer for another is dropped.
        if (loadKey() != key)
            return;
        // Replaces the old events only after the key check, so a dropped answer leaves them
        // intact. Cancelled events are removed here and don't count in the row signal.
        events_.clear();
        for (auto& e : events) {
            if (e.status != QStringLiteral("cancelled"))
                events_.push_back(std::move(e));
        }
        // The key is set before the signal, so listeners that call visibleEvents() already get the
        // new events. It is set for an empty answer too, which tells an empty week from one not
        // yet loaded.
        loadedKey_ = key;
        emit rowsChanged({{RowChange::Kind::reset, 0, qsizetype(events_.size())}});
    });
}

// Goes by the submitted search, so text still being typed doesn't change the wording.
QString CalendarAgendaStore::emptyTitle() const
{
    return query_.isEmpty() ? QStringLiteral("No events this week") : QStringLiteral("No matching events");
}

QString CalendarAgendaStore::emptyMessage() const
{
    return query_.isEmpty() ? QStringLiteral("Events for this week will appear here.")
                            : QStringLiteral("Try another search.");
}

std::optional<MiniAppLoadVisit::Outcome> CalendarAgendaStore::outcome() const
{
    using O = MiniAppLoadVisit::Outcome;
    // No verdict until the events have stopped loading and the calendars have answered, whether
    // with a list or a failure.
    if (loading() || !calendarsLoaded_)
        return std::nullopt;
    // If a reload fails while events for the same key are still held, the visit is partial rather
    // than failed.
    if (error())
        return keyLoaded() ? O::partial : O::error;
    // A calendar failure is considered before emptiness, so a week without events is then reported
    // as partial, not empty.
    if (keyLoaded())
        return calendarError_ ? O::partial : events_.empty() ? O::empty : O::ready;
    // Nothing failed and nothing fits the current key, as after a change of week whose load hasn't
    // begun.
    return std::nullopt;
}

} // namespace tessary
