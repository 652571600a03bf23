/*
 * Loads a week of calendar events page by page and turns them into searched, sorted day sections
 * with their labels. load() merges each page into events_ and records the week it belongs to; the
 * views show those events only while that week is the chosen one. sections() builds on
 * visibleEvents(), which filters through matches() and sorts by start. Changing the day or the
 * query alters only what is shown, so a new week appears after a call to load() or loadIfNeeded().
 */
#include "TessaryCore/google/OutlookAgendaStore.h"

#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/google/GoogleCommunicationPresentation.h"

#include <QRegularExpression>

#include <algorithm>
#include <tuple>
#include <iterator>

namespace tessary {

using P = GoogleCommunicationPresentation;

std::optional<QDateTime> OutlookTimes::date(const QString& text)
{
    // Text ending in "Z" or an offset such as "+02:00" is parsed as is; anything else gets a "Z"
    // and so counts as UTC.
    static const QRegularExpression zoned(QStringLiteral("(?:[Zz]|[+-][0-9]{2}:[0-9]{2})$"));
    return P::instant(zoned.match(text).hasMatch() ? text : text + QLatin1Char('Z'));
}

bool OutlookTimes::hasMidnightBounds(const NativeOutlookEvent& event)
{
    // The test is on the written text, before any zone conversion. Fractions of zeros pass, while
    // a numeric offset does not.
    static const QRegularExpression midnight(QStringLiteral("T00:00:00(?:\\.0+)?(?:Z)?$"));
    return midnight.match(event.start.dateTime).hasMatch() && midnight.match(event.end.dateTime).hasMatch();
}

QString OutlookTimes::dayKey(const NativeOutlookEvent& event, const DeviceCalendar& device)
{
    // An all-day event keeps the date as written, since converting its midnight to the device's
    // zone could move it to the day before. A timed event is filed under the device's day. An
    // empty key marks a date that can't be told.
    if (event.isAllDay.value_or(false))
        return hasMidnightBounds(event) ? event.start.dateTime.left(10) : QString();
    const auto start = date(event.start.dateTime);
    return start ? P::dateKey(*start, device) : QString();
}

QString OutlookTimes::timeLabel(const NativeOutlookEvent& event, const DeviceCalendar& device)
{
    if (event.isAllDay.value_or(false))
        return QStringLiteral("All day");
    const auto start = date(event.start.dateTime);
    if (!start)
        return QStringLiteral("Time unavailable");
    QString text = formatShortTime(*start, device.zone, device.locale);
    // An unreadable end leaves the start time alone as the label.
    if (const auto end = date(event.end.dateTime))
        text += QStringLiteral(" – ") + formatShortTime(*end, device.zone, device.locale);
    return text;
}

QString OutlookTimes::dateLabel(const NativeOutlookEvent& event, const DeviceCalendar& device)
{
    const QString unavailable = QStringLiteral("Original calendar dates unavailable");
    if (event.isAllDay.value_or(false)) {
        if (!hasMidnightBounds(event))
            return unavailable;
        const auto first = P::day(event.start.dateTime, device);
        const auto end = P::day(event.end.dateTime, device);
        if (!first || !end)
            return unavailable;
        // The end of an all-day event is exclusive: from the 4th to the 6th covers the 4th and
        // 5th, and from the 4th to the 5th shows a single date.
        const QDate lastDate = end->toTimeZone(device.zone).date().addDays(-1);
        if (!lastDate.isValid())
            return unavailable;
        const QString firstText = formatMediumDate(*first, device.zone, device.locale);
        if (lastDate == first->toTimeZone(device.zone).date())
            return firstText;
        // Twelve hours into the day keeps the instant clear of midnight, so formatting it yields
        // the intended date.
        const QDateTime last = lastDate.startOfDay(device.zone).addSecs(12 * 3600);
        return firstText + QStringLiteral(" \u2013 ") + formatMediumDate(last, device.zone, device.locale);
    }
    const auto start = date(event.start.dateTime);
    if (!start)
        return QStringLiteral("Date unavailable");
    return device.locale.toString(start->toTimeZone(device.zone).date(), QLocale::LongFormat);
}

QString OutlookTimes::timeColumn(const NativeOutlookEvent& event, const DeviceCalendar& device)
{
    if (event.isAllDay.value_or(false))
        return QStringLiteral("All day");
    const auto start = date(event.start.dateTime);
    return start ? formatShortTime(*start, device.zone, device.locale) : QStringLiteral("—");
}

// All-day events come first, then readable starts in time order, then unreadable ones. Two
// unreadable starts are equal, which keeps this a valid sort order. visibleEvents() sorts by the
// same rule and must change along with it.
bool OutlookTimes::precedes(const NativeOutlookEvent& a, const NativeOutlookEvent& b)
{
    const bool allDayA = a.isAllDay.value_or(false);
    const bool allDayB = b.isAllDay.value_or(false);
    if (allDayA != allDayB)
        return allDayA;
    const auto startA = date(a.start.dateTime);
    const auto startB = date(b.start.dateTime);
    if (startA && startB)
        return *startA < *startB;
    return startA.has_value() && !startB;
}

OutlookAgendaStore::OutlookAgendaStore(OutlookClient& client, QString token, TokenSource tokens, QDateTime now,
                                       DeviceCalendar device, QObject* parent)
    : RowsNotifier(parent), client_(client), token_(std::move(token)), tokens_(std::move(tokens)),
      device_(std::move(device)), day_(std::move(now))
{
    // A failure shows as a flag, without words of its own.
    read_.account(tokens_).onFailure(QString());
}

void OutlookAgendaStore::setDay(const QDateTime& day)
{
    if (day == day_)
        return;
    // This has to be read before day_ changes. Only a flip needs a row reset: moving between two
    // weeks that aren't loaded shows no rows either way.
    const bool wasCurrent = weekCurrent();
    day_ = day;
    // Another week shows none of the loaded events until it loads; the same week keeps them.
    if (wasCurrent != weekCurrent())
        emit rowsChanged({{RowChange::Kind::reset, 0, qsizetype(events_.size())}});
    emit changed();
}

void OutlookAgendaStore::setQuery(const QString& query)
{
    if (query == query_)
        return;
    query_ = query;
    emit rowsChanged({{RowChange::Kind::reset, 0, qsizetype(events_.size())}});
    emit changed();
}

std::pair<QString, QString> OutlookAgendaStore::weekRange() const
{
    return P::range(day_, 7, device_);
}

// A missing token counts as an ended session, just like a different one.
bool OutlookAgendaStore::sessionHolds() const
{
    const auto now = tokens_();
    return now && *now == token_;
}

QCoro::Task<> OutlookAgendaStore::loadIfNeeded(CancellationToken cancel)
{
    if (weekCurrent())
        co_return;
    co_await load(false, std::move(cancel));
}

QCoro::Task<> OutlookAgendaStore::load(bool more, CancellationToken cancel)
{
    std::optional<QString> requestCursor;
    if (more) {
        // Another page is fetched only for the loaded week, with no load running and a cursor that
        // hasn't been used.
        if (loading() || !weekCurrent() || !cursor_ || consumedCursors_.contains(*cursor_))
            co_return;
        requestCursor = cursor_;
    } else {
        // A fresh load starts the paging over, so cursors used before may be offered and used
        // again.
        consumedCursors_.clear();
    }
    if (!sessionHolds())
        co_return;
    const auto [start, end] = weekRange();
    auto request = client_.agenda(start, end, requestCursor, token_);
    co_await read_.run(std::move(request), std::move(cancel), [&](NativeOutlookPage& page) {
        // An answer for a week no longer shown is dropped.
        if (weekRange().first != start)
            return;
        // The old events go only once their replacement has arrived, so they stay visible while a
        // reload runs.
        if (!more) {
            events_.clear();
            ids_.clear();
        }
        const size_t previous = events_.size();
        for (auto& event : page.value) {
            // Pages may overlap; the event already held keeps its place.
            if (ids_.contains(event.id))
                continue;
            ids_.insert(event.id);
            events_.push_back(std::move(event));
        }
        // This must come before the next cursor is judged, so that a page offering the very cursor
        // it was asked with ends the paging.
        if (requestCursor)
            consumedCursors_.insert(*requestCursor);
        const auto& next = page.cursor;
        const bool grew = events_.size() > previous;
        // A page that added no new event also ends the paging, whatever cursor it offers.
        cursor_ = grew && next && !next->isEmpty() && !consumedCursors_.contains(*next) ? next : std::nullopt;
        // Set before the row signals, so that listeners already see the week as loaded.
        loadedDay_ = start;
        using Kind = RowChange::Kind;
        if (!more)
            emit rowsChanged({{Kind::reset, 0, qsizetype(events_.size())}});
        else if (grew)
            emit rowsChanged({{Kind::inserted, qsizetype(previous), qsizetype(events_.size() - previous)}});
    });
}

bool OutlookAgendaStore::matches(const NativeOutlookEvent& event) const
{
    if (query_.isEmpty())
        return true;
    // The fields are joined by spaces, so a query can span them: "budget room" finds subject
    // "Budget" in location "Room 4". Missing fields add nothing.
    const QString text = event.subject.value_or(QString()) + QLatin1Char(' ')
                         + (event.location ? event.location->displayName.value_or(QString()) : QString())
                         + QLatin1Char(' ')
                         + (event.organizer ? event.organizer->emailAddress.name.value_or(QString()) : QString());
    return device_.locale.toLower(text).contains(device_.locale.toLower(query_));
}

std::vector<NativeOutlookEvent> OutlookAgendaStore::visibleEvents() const
{
    std::vector<NativeOutlookEvent> out;
    if (!weekCurrent())
        return out;
    // Each start is read once, not at every comparison; the order is the one precedes() gives.
    struct Keyed {
        bool timed;
        bool unread;
        qint64 msecs;
        const NativeOutlookEvent* event;
    };
    // The pointers refer into events_, which stays unchanged until the copies are made below.
    std::vector<Keyed> keyed;
    for (const auto& e : events_) {
        if (!matches(e))
            continue;
        const auto start = OutlookTimes::date(e.start.dateTime);
        keyed.push_back({!e.isAllDay.value_or(false), !start, start ? start->toMSecsSinceEpoch() : 0, &e});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        // False sorts before true, so all-day events lead. The unread flag is compared before
        // msecs, so the 0 given to an unreadable start never ranks as a real time. Equal keys keep
        // their loaded order.
        return std::tie(a.timed, a.unread, a.msecs) < std::tie(b.timed, b.unread, b.msecs);
    });
    out.reserve(keyed.size());
    for (const Keyed& k : keyed)
        out.push_back(*k.event);
    return out;
}

std::vector<OutlookAgendaStore::DaySection> OutlookAgendaStore::sections() const
{
    std::vector<DaySection> out;
    // Maps a day key to a position in out; positions stay right while the vector grows, where
    // pointers would not.
    QHash<QString, size_t> index;
    for (auto& event : visibleEvents()) {
        const QString key = OutlookTimes::dayKey(event, device_);
        auto it = index.constFind(key);
        if (it == index.cend()) {
            it = index.insert(key, out.size());
            out.push_back({key, {}});
        }
        out[*it].events.push_back(std::move(event));
    }
    // Sorting comes last because it makes the positions in index stale. Keys compare as text, so
    // the section with an empty key comes first; events inside a section keep the order of
    // visibleEvents().
    std::sort(out.begin(), out.end(), [](const DaySection& a, const DaySection& b) { return a.key < b.key; });
    return out;
}

QString OutlookAgendaStore::sectionTitle(const QString& key, const DeviceCalendar& device)
{
    const auto day = P::day(key, device);
    return day ? formatMediumDate(*day, device.zone, device.locale)
               : QStringLiteral("Original calendar dates unavailable");
}

// Answers without the copying and sorting that visibleEvents() does.
bool OutlookAgendaStore::anyVisible() const
{
    return weekCurrent() && std::any_of(events_.begin(), events_.end(), [this](const auto& e) { return matches(e); });
}

bool OutlookAgendaStore::showsEmpty() const
{
    return weekCurrent() && !loading() && !error() && !anyVisible();
}

QString OutlookAgendaStore::emptyTitle() const
{
    return query_.isEmpty() ? QStringLiteral("Nothing on the calendar") : QStringLiteral("No matching events");
}

QString OutlookAgendaStore::emptyMessage() const
{
    return query_.isEmpty() ? QStringLiteral("Events for this week will appear here.")
                            : QStringLiteral("Try another search.");
}

std::optional<MiniAppLoadVisit::Outcome> OutlookAgendaStore::outcome() const
{
    using O = MiniAppLoadVisit::Outcome;
    // A running load gives no outcome yet, even when the week's events are already shown.
    if (loading())
        return std::nullopt;
    // A failure while the chosen week is loaded, such as on a later page, counts as partial
    // because the earlier events remain.
    if (error())
        return weekCurrent() ? O::partial : O::error;
    if (weekCurrent())
        return anyVisible() ? O::ready : O::empty;
    return std::nullopt;
}

} // namespace tessary
