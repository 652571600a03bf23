/*
 * Loads a single Outlook or Google Calendar event and turns its optional fields into display text
 * and chat hand-offs. Each store compares its token with the current one, then lets read_ run the
 * request and put the answer in event_. The formatting helpers are mostly static and take the
 * event and a DeviceCalendar, so they work without a store. The Google hand-off is a member
 * instead, because it combines the store's own ids with whatever event_ holds.
 */
#include "TessaryCore/google/EventPageStores.h"

#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/google/GoogleCommunicationPresentation.h"
#include "TessaryCore/google/OutlookAgendaStore.h"

#include <QRegularExpression>

#include <algorithm>

namespace tessary {

using P = GoogleCommunicationPresentation;

namespace {

QString zoneLine(const DeviceCalendar& device)
{
    return QString::fromUtf8(device.zone.id());
}

// Moves the instant into the device's zone before taking the date, since the day can differ: 23:30
// UTC on the 1st is the 2nd in a zone one hour ahead.
QString completeDate(const QDateTime& instant, const DeviceCalendar& device)
{
    return device.locale.toString(instant.toTimeZone(device.zone).date(), QLocale::LongFormat);
}

} // namespace

// ---- Outlook ----

OutlookEventStore::OutlookEventStore(OutlookClient& client, QString id, QString token, TokenSource tokens,
                                     DeviceCalendar device, QObject* parent)
    : ChangeNotifier(parent), client_(client), id_(std::move(id)), token_(std::move(token)), tokens_(std::move(tokens)),
      device_(std::move(device))
{
    // A refresh keeps what is shown, and a failure is only a flag.
    read_.account(tokens_).onFailure(QString());
}

// The token source returns an optional, so being signed out compares unequal to token_ just as
// another account does, and both end the load before a request is made.
QCoro::Task<> OutlookEventStore::load(CancellationToken cancel)
{
    // A page made for an account that is no longer signed in reads nothing.
    if (tokens_() != token_)
        co_return;
    auto request = client_.outlookEvent(id_, token_);
    co_await read_.run(std::move(request), std::move(cancel),
                       [this](NativeOutlookEvent& event) { event_ = std::move(event); });
}

// Maps a response code by exact, case-sensitive match, so "tentativelyAccepted" becomes
// "Tentative". A missing or unknown code gives nullopt, which leaves the response line out of the
// summary and the guest row.
std::optional<QString> OutlookEventStore::responseLabel(const std::optional<QString>& response)
{
    if (!response)
        return std::nullopt;
    static const std::pair<const char*, const char*> labels[] = {
        {"accepted", "Accepted"},          {"declined", "Declined"},   {"tentativelyAccepted", "Tentative"},
        {"notResponded", "Not responded"}, {"organizer", "Organizer"}, {"none", "No response"}};
    for (const auto& [key, label] : labels)
        if (*response == QLatin1String(key))
            return QString::fromLatin1(label);
    return std::nullopt;
}

OutlookEventStore::Summary OutlookEventStore::summary(const NativeOutlookEvent& event, const DeviceCalendar& device)
{
    Summary s;
    s.title = event.subject.value_or(QStringLiteral("Untitled event"));
    s.canceled = event.isCancelled.value_or(false);
    // An exception is one changed occurrence of a series, so it is marked like an ordinary
    // occurrence. A missing type matches neither.
    s.occurrence = event.type == QStringLiteral("occurrence") || event.type == QStringLiteral("exception");
    s.date = OutlookTimes::dateLabel(event, device);
    s.time = OutlookTimes::timeLabel(event, device);
    // An all-day event has no clock time for a zone to qualify. An event that does not say whether
    // it is all-day is treated as timed and gets the zone.
    if (!event.isAllDay.value_or(false))
        s.zone = zoneLine(device);
    if (event.location && event.location->displayName)
        s.location = event.location->displayName;
    if (event.responseStatus)
        s.response = responseLabel(event.responseStatus->response);
    return s;
}

OutlookEventStore::Person OutlookEventStore::person(const NativeOutlookEvent::Person& person)
{
    const auto& address = person.emailAddress;
    Person p;
    // The name falls back to the address, then to "Guest". The separate address is filled only
    // when both exist, so a guest known by address alone does not show it twice.
    p.name = address.name.value_or(address.address.value_or(QStringLiteral("Guest")));
    if (address.name && address.address)
        p.address = address.address;
    if (person.status)
        p.response = responseLabel(person.status->response);
    return p;
}

// Reduces HTML by ordered replacements, not by parsing it. For example, "<p>Hi&nbsp;all</p><p>2
// &lt; 3</p>" becomes two lines, "Hi all" and "2 < 3", after the final newline is trimmed. Without
// a body the short preview is used, and a body of another content type is returned untouched.
QString OutlookEventStore::plainText(const NativeOutlookEvent& event)
{
    if (!event.body)
        return event.bodyPreview.value_or(QString());
    if (event.body->contentType.toLower() != QStringLiteral("html"))
        return event.body->content;
    // The back-reference makes the closing tag match the opening one, the lazy middle stops at the
    // first such close, and the dot option lets a block span lines.
    static const QRegularExpression hidden(QStringLiteral("<(script|style|iframe|object)\\b[^>]*>.*?</\\1\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression breaks(QStringLiteral("<br\\s*/?>|</(?:p|div|li)\\s*>"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QString text = event.body->content;
    // Whole blocks go first, because removing tags alone would leave script and style source in
    // the text. Line breaks must likewise be converted while their tags still exist.
    text.replace(hidden, QString());
    text.replace(breaks, QStringLiteral("\n"));
    // Tags are removed before entities are decoded; otherwise a written "&lt;b&gt;" would turn
    // into a tag and disappear instead of showing as "<b>".
    text.replace(tags, QString());
    // "&amp;" last, so an escaped entity stays an entity.
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text.trimmed();
}

// Builds the hand-off from the event's own id and device-local times, so the scope line reads as
// the date label, a dot and the time label.
QuibbHandoff OutlookEventStore::handoff(const NativeOutlookEvent& event, const DeviceCalendar& device)
{
    QuibbHandoff h;
    h.question = QStringLiteral("Help me with this Outlook event.");
    h.title = QStringLiteral("Outlook: ") + event.subject.value_or(QStringLiteral("Untitled event"));
    QuibbSourceReference source;
    source.source = QuibbSourceReference::Source::outlook;
    source.id = event.id;
    h.source = std::move(source);
    h.behavior = QuibbHandoff::Behavior::holdQuestion;
    h.scopeDetail =
        OutlookTimes::dateLabel(event, device) + QStringLiteral(" · ") + OutlookTimes::timeLabel(event, device);
    return h;
}

// ---- Google Calendar ----

CalendarEventStore::CalendarEventStore(GoogleCommunicationClient& client, QString calendarID, QString id, QString token,
                                       QString account, bool writable, TokenSource tokens, DeviceCalendar device,
                                       QObject* parent)
    : ChangeNotifier(parent), client_(client), calendarID_(std::move(calendarID)), id_(std::move(id)),
      token_(std::move(token)), account_(std::move(account)), writable_(writable), tokens_(std::move(tokens)),
      device_(std::move(device))
{
    // A refresh keeps what is shown, and a failure is only a flag.
    read_.account(tokens_).onFailure(QString());
}

QCoro::Task<> CalendarEventStore::load(CancellationToken cancel)
{
    // A page made for an account that is no longer signed in reads nothing.
    if (tokens_() != token_)
        co_return;
    // Needs both ids: the event is looked up within its calendar. event_ is assigned in the
    // callback, so the previous event stays visible while the request runs.
    auto request = client_.googleCalendarEvent(calendarID_, id_, token_);
    co_await read_.run(std::move(request), std::move(cancel),
                       [this](NativeCalendarEvent& event) { event_ = std::move(event); });
}

bool CalendarEventStore::attachable() const
{
    return P::supportsCalendarHandoff(id_);
}

// A reply is offered only when the signed-in address is among the attendees, compared without
// regard to case. The empty-account test keeps an attendee with an empty address from matching.
// Write access is not asked for here, unlike in offersEdit.
bool CalendarEventStore::offersReply(const NativeCalendarEvent& event) const
{
    if (!attachable() || account_.isEmpty() || !event.attendees)
        return false;
    const QString me = account_.toLower();
    return std::any_of(event.attendees->begin(), event.attendees->end(),
                       [&](const NativeCalendarEvent::Attendee& a) { return a.email && a.email->toLower() == me; });
}

QString CalendarEventStore::title(const NativeCalendarEvent& event)
{
    return event.title.value_or(QStringLiteral("Untitled event"));
}

bool CalendarEventStore::canceled(const NativeCalendarEvent& event)
{
    return event.status == QStringLiteral("cancelled");
}

bool CalendarEventStore::recurring(const NativeCalendarEvent& event)
{
    return event.recurrence && !event.recurrence->empty();
}

// Compares calendar dates in the device's zone, not instants, so two times on one day give no
// suffix. A last day before the first gives none either.
QString CalendarEventStore::allDayEndSuffix(const QDateTime& firstDay, const QDateTime& lastDay,
                                            const DeviceCalendar& device)
{
    if (lastDay.toTimeZone(device.zone).date() <= firstDay.toTimeZone(device.zone).date())
        return QString();
    return QStringLiteral(" \u2013 ") + formatMediumDate(lastDay, device.zone, device.locale);
}

// Chooses the layout by the form of the start value: a bare date means all-day, anything else is
// read as an instant. An all-day event whose end does not read still shows its first day.
QStringList CalendarEventStore::timeBlock(const NativeCalendarEvent& event, const DeviceCalendar& device)
{
    if (event.start && P::isDateOnly(*event.start)) {
        const auto first = P::day(event.start, device);
        if (!first)
            return {};
        QString line = formatMediumDate(*first, device.zone, device.locale);
        if (const auto end = P::day(event.end, device)) {
            // The end date of an all-day event is exclusive, so one day is taken off. Start on the
            // 4th and end on the 7th shows the 4th to the 6th; an end on the 5th gives the 4th
            // again, and so no suffix.
            const QDate last = end->toTimeZone(device.zone).date().addDays(-1);
            // Noon keeps the instant well inside the intended date, even on a day whose start or
            // length is altered by a clock change.
            if (last.isValid())
                line += allDayEndSuffix(*first, last.startOfDay(device.zone).addSecs(12 * 3600), device);
        }
        return {line + QStringLiteral(" · All day")};
    }
    const auto start = P::instant(event.start);
    if (!start)
        return {QStringLiteral("Time unavailable")};
    return {completeDate(*start, device), P::calendarTime(event, device), zoneLine(device)};
}

std::optional<QUrl> CalendarEventStore::meetingURL(const NativeCalendarEvent& event)
{
    return P::safeURL(event.conferenceUrl);
}

QString CalendarEventStore::descriptionText(const QString& description)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    // Works on a copy because QString::replace changes the string in place and the argument is
    // const.
    return QString(description).replace(tags, QString());
}

// Distinguishes no status from an unfamiliar one: the first leaves response unset, the second
// shows "Response unavailable". That default is set before the table is searched and overwritten
// on a match.
CalendarEventStore::Guest CalendarEventStore::guest(const NativeCalendarEvent::Attendee& attendee)
{
    Guest g{attendee.email.value_or(QStringLiteral("Guest")), std::nullopt};
    if (attendee.responseStatus) {
        static const std::pair<const char*, const char*> labels[] = {{"accepted", "Accepted"},
                                                                     {"declined", "Declined"},
                                                                     {"tentative", "Maybe"},
                                                                     {"needsAction", "Awaiting response"}};
        g.response = QStringLiteral("Response unavailable");
        for (const auto& [key, label] : labels)
            if (*attendee.responseStatus == QLatin1String(key))
                g.response = QString::fromLatin1(label);
    }
    return g;
}

// Also works before the event has loaded: the source uses the ids given at construction, and the
// title falls back to "Calendar event".
QuibbHandoff CalendarEventStore::handoff(Ask ask) const
{
    QuibbHandoff h;
    const auto& shown = event();
    h.title = shown && shown->title ? *shown->title : QStringLiteral("Calendar event");
    QuibbSourceReference source;
    source.source = QuibbSourceReference::Source::calendar;
    source.calendarID = calendarID_;
    source.eventID = id_;
    h.source = std::move(source);
    h.behavior = QuibbHandoff::Behavior::holdQuestion;
    switch (ask) {
    // Only this case fills scopeDetail, joining the start exactly as received with the location.
    // Joining a list avoids a stray dot when one of them is missing.
    case Ask::question: {
        h.question = QStringLiteral("Help me with this calendar event.");
        QStringList parts;
        if (shown && shown->start)
            parts << *shown->start;
        if (shown && shown->location)
            parts << *shown->location;
        h.scopeDetail = parts.join(QStringLiteral(" · "));
        break;
    }
    case Ask::edit: h.question = QStringLiteral("Help me edit this Google Calendar event."); break;
    case Ask::reply: h.question = QStringLiteral("Help me respond to this Google Calendar invitation."); break;
    }
    return h;
}

} // namespace tessary
