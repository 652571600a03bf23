#include "TessaryCore/google/QuibbCalendarEventStore.h"

#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/base/TextCount.h"
#include "TessaryCore/google/GoogleCommunicationPresentation.h"

namespace tessary {

namespace {

QString spaced(const QString& status)
{
    return QString(status).replace(u'_', u' ');
}

} // namespace

QuibbCalendarEventStore::QuibbCalendarEventStore(QuibbCalendarClient& client, QString id, TokenSource tokens,
                                                 DeviceCalendar device, QObject* parent)
    : ChangeNotifier(parent), m_client(client), m_id(std::move(id)), m_tokens(std::move(tokens)),
      m_device(std::move(device))
{
    // A failure shows as a flag, without words of its own; the event shown stays.
    m_read.account(m_tokens).onFailure(QString());
}

QCoro::Task<> QuibbCalendarEventStore::load(CancellationToken cancel)
{
    const auto session = m_tokens();
    if (!session)
        co_return;
    const QString token = *session;
    const QString key = loadKey();
    auto request = m_client.calendarEvent(m_id, token);
    co_await m_read.run(std::move(request), std::move(cancel), [&](QuibbCalendarEvent& event) {
        m_event = std::move(event);
        m_loadedKey = key;
    });
}

QString QuibbCalendarEventStore::question(Action action)
{
    const QString tail = QStringLiteral(" this invitation on my Quibb calendar.");
    switch (action) {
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
    if (!m_event)
        return std::nullopt;
    QuibbHandoff handoff = m_event->handoff(m_device);
    handoff.question = question(action);
    return handoff;
}

bool QuibbCalendarEventStore::cancelled() const
{
    return m_event && m_event->status == QStringLiteral("cancelled");
}

QString QuibbCalendarEventStore::when() const
{
    return m_event ? m_event->dateLabel(m_device) + QStringLiteral(" \u00B7 ") + m_event->timeLabel(m_device)
                   : QString();
}

std::optional<QUrl> QuibbCalendarEventStore::locationLink() const
{
    return m_event ? GoogleCommunicationPresentation::safeURL(m_event->location) : std::nullopt;
}

bool QuibbCalendarEventStore::repliesByEmail() const
{
    return m_event && m_event->source == QStringLiteral("email");
}

QString QuibbCalendarEventStore::response() const
{
    return m_event && m_event->responseStatus ? spaced(*m_event->responseStatus) : QStringLiteral("Not available");
}

std::optional<QuibbCalendarEventStore::DateTile> QuibbCalendarEventStore::dateTile() const
{
    const auto date = m_event ? m_event->date(m_device) : std::nullopt;
    if (!date)
        return std::nullopt;
    const auto format = [&](QStringView pattern) {
        return formatDateTemplate(*date, pattern, m_device.zone, m_device.locale);
    };
    return DateTile{format(u"MMM").toUpper(), format(u"d"), format(u"EEEE")};
}

QuibbCalendarEventStore::Attendee QuibbCalendarEventStore::attendee(const QuibbCalendarEvent::Person& person)
{
    const QString source = person.name ? *person.name : person.email.value_or(QString());
    Attendee out;
    out.initials = leftGraphemes(source, 2).toUpper();
    out.primary = person.name ? *person.name : person.email ? *person.email : QStringLiteral("Attendee");
    if (person.name && person.email)
        out.email = *person.email;
    out.reply = person.status ? spaced(*person.status) : QStringLiteral("No response");
    return out;
}

} // namespace tessary
