/*
 * Joins a connection check with the week's read and derives the rows and day sections from the
 * result. The loaded key, made of the account's token and the window's start, ties the events to
 * what was asked for, and rows are built only while it matches the current key. The setters and a
 * session change only filter again; load() is what fetches. The visible rows and sections point
 * into the event vector, so each replacement of that vector is followed by regroup().
 */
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
    : ChangeNotifier(parent), client_(client), connections_(connections), tokens_(std::move(tokens)), clock_(clock),
      device_(std::move(device)), day_(clock_.now())
{
    // A failure shows as a flag, without words of its own.
    read_.account(tokens_).onFailure(QString());
}

// The shared path of the three setters. An equal value causes no work and no signal; otherwise the
// slot is written first, because regroup() reads it, and listeners hear of it once the rows are
// rebuilt.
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
    // Starts no load. A day with the same window start keeps its rows, since the key depends only
    // on that start; another week empties them until load() applies.
    refilter(day_, day);
}

void QuibbCalendarAgendaStore::setInvitationsOnly(bool on)
{
    refilter(invitationsOnly_, on);
}

void QuibbCalendarAgendaStore::setSearch(const QString& text)
{
    refilter(search_, text);
}

QString QuibbCalendarAgendaStore::loadKey() const
{
    return tokens_().value_or(QString()) + QuibbCalendarAgenda::window(day_, device_).first;
}

void QuibbCalendarAgendaStore::sessionChanged()
{
    // The key is computed from the live token, so grouping again is enough to drop the old
    // account's rows.
    regroup();
    emit changed();
}

QDate QuibbCalendarAgendaStore::weekStartDay() const
{
    return P::weekStart(day_, device_).toTimeZone(device_.zone).date();
}

QCoro::Task<> QuibbCalendarAgendaStore::load(CancellationToken cancel)
{
    const auto session = tokens_();
    // Without a session begun_ stays as it was, so a store that never loaded still counts as
    // loading.
    if (!session)
        co_return;
    const QString token = *session;
    // Key and day are taken before the first suspension. The setters can change day_ while the
    // read waits, and the result must be filed under the week it was read for.
    const QString key = loadKey();
    const QDateTime day = day_;
    begun_ = true;
    // The week is read only while the mailbox is connected and the same week is asked for.
    auto check = connections_.serviceConnection(QStringLiteral("agentmail"), token);
    auto reading = readBehindConnection<QuibbCalendarAgenda>(
        this, std::move(check),
        [this, day, token, cancel] { return QuibbCalendarAgenda::read(client_, day, token, cancel, clock_, device_); },
        [this, key] { return loadKey() == key; }, cancel);
    co_await read_.run(std::move(reading), std::move(cancel), [&](ConnectedRead<QuibbCalendarAgenda>& week) {
        // Asked again after the wait: if the account or week has moved on, neither the connection
        // nor the events are touched.
        if (loadKey() == key) {
            connection_ = std::move(week.connection);
            // A lost connection drops the events, their entries and the key together, and
            // regroup() then clears the pointers into them. When connected but without content,
            // the earlier events stay.
            if (!connected()) {
                events_.clear();
                entries_.clear();
                loadedKey_.reset();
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
    events_ = std::move(events);
    // Entries run parallel to events_, index for index. Local day and search text are worked out
    // once here, so a new search or mode need not parse dates again.
    entries_.clear();
    entries_.reserve(events_.size());
    for (const QuibbCalendarEvent& event : events_) {
        Entry entry;
        if (const auto date = event.date(device_))
            entry.localDay = date->toTimeZone(device_.zone).date();
        entry.searchText = event.displayTitle() + u' ' + event.location.value_or(QString());
        entries_.push_back(std::move(entry));
    }
    recurringThrough_ = parseInternetDateTime(recurringThrough);
    // Must be set before regroup(), which shows nothing unless the key matches.
    loadedKey_ = key;
    regroup();
}

void QuibbCalendarAgendaStore::regroup()
{
    // Cleared before the check below, so a mismatched key or missing connection leaves no stale
    // rows.
    visible_.clear();
    sections_.clear();
    if (!keyLoaded() || !connected())
        return;
    const QDate weekStart = weekStartDay();
    // Maps a day to a position in sections_ rather than to a pointer, because growing the vector
    // can move its elements.
    QHash<QDate, size_t> index;
    for (size_t i = 0; i < events_.size(); ++i) {
        const QuibbCalendarEvent& event = events_[i];
        const Entry& entry = entries_[i];
        if (event.status == QStringLiteral("cancelled"))
            continue;
        if (invitationsOnly_ && !event.needsResponse())
            continue;
        if (!search_.isEmpty() && !containsIgnoringCase(entry.searchText, search_))
            continue;
        visible_.push_back(&event);
        // An event without a usable date counts as visible but appears in no section.
        if (!entry.localDay)
            continue;
        // An event that began before the week is listed under the first day: with a week starting
        // on the 4th, one from the 2nd goes under the 4th.
        const QDate key = std::max(*entry.localDay, weekStart);
        auto found = index.constFind(key);
        if (found == index.cend()) {
            found = index.insert(key, sections_.size());
            sections_.push_back({key, {}});
        }
        sections_[*found].events.push_back(&event);
    }
    // Sorting makes the positions in the index stale, so it comes last. Within a section the order
    // received remains.
    std::sort(sections_.begin(), sections_.end(),
              [](const DaySection& a, const DaySection& b) { return a.day < b.day; });
}

QString QuibbCalendarAgendaStore::sectionTitle(const QDate& day) const
{
    if (day == clock_.now().toTimeZone(device_.zone).date())
        return QStringLiteral("Today");
    return formatDateTemplate(day.startOfDay(device_.zone), u"EEEEMMMd", device_.zone, device_.locale);
}

QuibbCalendarAgendaStore::Content QuibbCalendarAgendaStore::content() const
{
    // Setup or unavailable shows only once a load has settled without error. A connected store
    // keeps showing the week even if its latest load failed.
    if (connection_ && !connected() && !loading() && !error())
        return connection_->status == QStringLiteral("unavailable") ? Content::unavailable : Content::setup;
    if (connected())
        return Content::week;
    if (error())
        return Content::failure;
    return Content::loading;
}

QString QuibbCalendarAgendaStore::emptyText() const
{
    if (search_.isEmpty())
        return invitationsOnly_ ? QStringLiteral("No invitations this week.") : QStringLiteral("No events this week.");
    return invitationsOnly_ ? QStringLiteral("No matching invitations.") : QStringLiteral("No matching events.");
}

bool QuibbCalendarAgendaStore::showsCoverageNotice() const
{
    if (!connected() || !recurringThrough_)
        return false;
    // Days are added to the date and only then turned into a time, so a clock change within the
    // week cannot shift the end. For a week from the 4th the end is the start of the 11th:
    // coverage to the 9th shows the notice, coverage to exactly that end does not.
    const QDateTime weekEnd = weekStartDay().addDays(7).startOfDay(device_.zone);
    return weekEnd > *recurringThrough_;
}

std::optional<MiniAppLoadVisit::Outcome> QuibbCalendarAgendaStore::outcome() const
{
    using O = MiniAppLoadVisit::Outcome;
    if (loading())
        return std::nullopt;
    if (connection_ && !connected())
        return O::accessRequired;
    // A failure with this week's events already loaded is partial; without them it is an error.
    if (error())
        return keyLoaded() ? O::partial : O::error;
    if (keyLoaded())
        return visible_.empty() ? O::empty : O::ready;
    return std::nullopt;
}

QuibbHandoff QuibbCalendarAgendaStore::newEventHandoff() const
{
    QuibbHandoff handoff;
    handoff.question = QStringLiteral("Create an event on my Quibb calendar for ")
                       + formatDateTemplate(day_, u"yMMMMEEEEd", device_.zone, device_.locale)
                       + QStringLiteral(". Use timezone ") + QString::fromUtf8(device_.zone.id()) + u'.';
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
    // A missing start gives the dash, as does one that does not parse.
    const auto start = event.startAt ? parseInternetDateTime(*event.startAt) : std::nullopt;
    return start ? formatShortTime(*start, device_.zone, device_.locale) : QStringLiteral("\u2014");
}

bool QuibbCalendarAgendaStore::startedBeforeToday(const QuibbCalendarEvent& event) const
{
    const auto date = event.date(device_);
    // Strictly before: an event starting exactly at today's first moment does not count, nor does
    // one without a date.
    return date && *date < clock_.now().toTimeZone(device_.zone).date().startOfDay(device_.zone);
}

} // namespace tessary
