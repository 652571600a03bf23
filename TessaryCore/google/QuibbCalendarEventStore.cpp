/*
 * Holds one calendar event, read by id, and turns it into the texts its page shows. Only load()
 * writes the event and its key; the other methods compute from the held event at each call and
 * have an answer for when there is none. Actions change nothing here: they become a question
 * placed in the event's own hand-off.
 */
#include "TessaryCore/google/QuibbCalendarEventStore.h"

#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/base/TextCount.h"
#include "TessaryCore/google/GoogleCommunicationPresentation.h"

namespace tessary {

namespace {

// Makes a status readable: "needs_action" becomes "needs action". The copy is needed because
// replace() edits in place.
QString spaced(const QString& status)
{
    return QString(status).replace(u'_', u' ');
}

} // namespace

QuibbCalendarEventStore::QuibbCalendarEventStore(QuibbCalendarClient& client, QString id, TokenSource tokens,
                                                 DeviceCalendar device, QObject* parent)
    : ChangeNotifier(parent), client_(client), id_(std::move(id)), tokens_(std::move(tokens)),
      device_(std::move(device))
{
    // A failure shows as a flag, without words of its own; the event shown stays.
    read_.account(tokens_).onFailure(QString());
}

QCoro::Task<> QuibbCalendarEventStore::load(CancellationToken cancel)
{
    const auto session = tokens_();
    if (!session)
        co_return;
    const QString token = *session;
    // Taken before the wait, so the event is filed under the account that asked for it even if the
    // token changes meanwhile.
    const QString key = loadKey();
    auto request = client_.calendarEvent(id_, token);
    co_await read_.run(std::move(request), std::move(cancel), [&](QuibbCalendarEvent& event) {
        event_ = std::move(event);
        loadedKey_ = key;
    });
}

QString QuibbCalendarEventStore::question(Action action)
{
    const QString tail = QStringLiteral(" this invitation on my Quibb calendar.");
    switch (action) {
    // Leaves the switch for the general question at the end.
    case Action::ask: break;
    case Action::reschedule: return QStringLiteral("Reschedule this event on my Quibb calendar.");
    case Action::cancel: return QStringLiteral("Cancel this event on my Quibb calendar.");
    case Action::accept: return QStringLiteral("Accept") + tail;
    case Action::maybe: return QStringLiteral("Tentatively accept") + tail;
    case Action::decline: return QStringLiteral("Decline") + tail;
    }
    return QStringLiteral("Help me with this event on my Quibb calendar.");
}

std::optional<QuibbHandoff> QuibbCalendarEventStore::handoff(Action action) const
{
    if (!event_)
        return std::nullopt;
    QuibbHandoff handoff = event_->handoff(device_);
    // Only the question is replaced; title, source and scope detail stay those of the event.
    handoff.question = question(action);
    return handoff;
}

bool QuibbCalendarEventStore::cancelled() const
{
    return event_ && event_->status == QStringLiteral("cancelled");
}

QString QuibbCalendarEventStore::when() const
{
    // The labels bring their own fallbacks, so an event without usable times reads "Date
    // unavailable · Time unavailable".
    return event_ ? event_->dateLabel(device_) + QStringLiteral(" \u00B7 ") + event_->timeLabel(device_) : QString();
}

std::optional<QUrl> QuibbCalendarEventStore::locationLink() const
{
    return event_ ? GoogleCommunicationPresentation::safeURL(event_->location) : std::nullopt;
}

bool QuibbCalendarEventStore::repliesByEmail() const
{
    return event_ && event_->source == QStringLiteral("email");
}

QString QuibbCalendarEventStore::response() const
{
    return event_ && event_->responseStatus ? spaced(*event_->responseStatus) : QStringLiteral("Not available");
}

std::optional<QuibbCalendarEventStore::DateTile> QuibbCalendarEventStore::dateTile() const
{
    // An event whose date cannot be worked out gets no tile, just as when no event is held.
    const auto date = event_ ? event_->date(device_) : std::nullopt;
    if (!date)
        return std::nullopt;
    const auto format = [&](QStringView pattern) {
        return formatDateTemplate(*date, pattern, device_.zone, device_.locale);
    };
    return DateTile{format(u"MMM").toUpper(), format(u"d"), format(u"EEEE")};
}

QuibbCalendarEventStore::Attendee QuibbCalendarEventStore::attendee(const QuibbCalendarEvent::Person& person)
{
    const QString source = person.name ? *person.name : person.email.value_or(QString());
    Attendee out;
    // The first two characters of the name, not one from each word: "Team Room" gives "TE".
    // Without a name they come from the email, and with neither they are empty.
    out.initials = leftGraphemes(source, 2).toUpper();
    out.primary = person.name ? *person.name : person.email ? *person.email : QStringLiteral("Attendee");
    // Set only beside a name; otherwise the email is already the primary text and would show
    // twice.
    if (person.name && person.email)
        out.email = *person.email;
    out.reply = person.status ? spaced(*person.status) : QStringLiteral("No response");
    return out;
}

} // namespace tessary
