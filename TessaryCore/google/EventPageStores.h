#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/DeviceCalendar.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/google/GoogleCommunicationClient.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <vector>

namespace tessary {

// The Outlook event page: the event read by its id, its body as plain text, organiser and guests.
class OutlookEventStore : public ChangeNotifier {
    Q_OBJECT
public:
    using TokenSource = std::function<std::optional<QString>()>;

    OutlookEventStore(OutlookClient& client, QString id, QString token, TokenSource tokens, DeviceCalendar device = {},
                      QObject* parent = nullptr);

    const QString& id() const { return id_; }
    const std::optional<NativeOutlookEvent>& event() const { return event_; }
    bool error() const { return read_.error().has_value(); }
    bool showsSkeleton() const { return !event() && !error(); }
    QCoro::Task<> load(CancellationToken cancel = {});

    // The summary's lines after the title, in order; each only when it applies.
    struct Summary {
        QString title;
        bool canceled = false;
        bool occurrence = false;
        QString date;
        QString time;
        std::optional<QString> zone;
        std::optional<QString> location;
        std::optional<QString> response;
    };
    static Summary summary(const NativeOutlookEvent& event, const DeviceCalendar& device = {});
    struct Person {
        QString name;
        std::optional<QString> address;
        std::optional<QString> response;
    };
    static Person person(const NativeOutlookEvent::Person& person);
    static std::optional<QString> responseLabel(const std::optional<QString>& response);
    // The body as text: HTML reduced to its words, anything else as written.
    static QString plainText(const NativeOutlookEvent& event);
    static QuibbHandoff handoff(const NativeOutlookEvent& event, const DeviceCalendar& device = {});

private:
    OutlookClient& client_;
    QString id_;
    QString token_;
    TokenSource tokens_;
    DeviceCalendar device_;
    std::optional<NativeOutlookEvent> event_;
    StoreRead read_{this};
};

// The Google Calendar event page: the event read by its calendar and event ids, its time, meeting
// link, description and guests, and the three hand-offs.
class CalendarEventStore : public ChangeNotifier {
    Q_OBJECT
public:
    using TokenSource = std::function<std::optional<QString>()>;

    CalendarEventStore(GoogleCommunicationClient& client, QString calendarID, QString id, QString token,
                       QString account, bool writable, TokenSource tokens, DeviceCalendar device = {},
                       QObject* parent = nullptr);

    const QString& calendarID() const { return calendarID_; }
    const QString& id() const { return id_; }
    bool writable() const { return writable_; }
    const std::optional<NativeCalendarEvent>& event() const { return event_; }
    bool error() const { return read_.error().has_value(); }
    bool showsSkeleton() const { return !event() && !error(); }
    QCoro::Task<> load(CancellationToken cancel = {});

    // The event id can go to the chat: 1 to 1024 ASCII letters, digits, "_" or "-".
    bool attachable() const;
    bool offersEdit() const { return attachable() && writable_; }
    bool offersReply(const NativeCalendarEvent& event) const;

    static QString title(const NativeCalendarEvent& event);
    static bool canceled(const NativeCalendarEvent& event);
    static bool recurring(const NativeCalendarEvent& event);
    // The time block: one line for an all-day event (none when its date does not read), three
    // lines (date, times, zone) for a timed one, "Time unavailable" otherwise.
    static QStringList timeBlock(const NativeCalendarEvent& event, const DeviceCalendar& device = {});
    static QString allDayEndSuffix(const QDateTime& firstDay, const QDateTime& lastDay,
                                   const DeviceCalendar& device = {});
    // The link behind "Join meeting": https only, with a host and no user info.
    static std::optional<QUrl> meetingURL(const NativeCalendarEvent& event);
    static QString descriptionText(const QString& description);
    struct Guest {
        QString email;
        std::optional<QString> response;
    };
    static Guest guest(const NativeCalendarEvent::Attendee& attendee);

    enum class Ask { question, edit, reply };
    QuibbHandoff handoff(Ask ask) const;

private:
    GoogleCommunicationClient& client_;
    QString calendarID_;
    QString id_;
    QString token_;
    QString account_;
    bool writable_;
    TokenSource tokens_;
    DeviceCalendar device_;
    std::optional<NativeCalendarEvent> event_;
    StoreRead read_{this};
};

} // namespace tessary
