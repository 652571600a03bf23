#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/ChangeNotifier.h"
#include "TessaryCore/base/DeviceCalendar.h"
#include "TessaryCore/base/StoreRead.h"
#include "TessaryCore/conversation/QuibbHandoff.h"
#include "TessaryCore/google/QuibbCalendarClient.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace tessary {

// One event of the assistant's calendar, read afresh, and what its page shows. Loads may overlap;
// only the newest for the unchanged account applies. Every action is a hand-off to the chat.
class QuibbCalendarEventStore : public ChangeNotifier {
    Q_OBJECT
public:
    using TokenSource = std::function<std::optional<QString>()>;

    enum class Action { ask, reschedule, cancel, accept, maybe, decline };

    QuibbCalendarEventStore(QuibbCalendarClient& client, QString id, TokenSource tokens, DeviceCalendar device = {},
                            QObject* parent = nullptr);

    const QString& id() const { return id_; }
    const std::optional<QuibbCalendarEvent>& event() const { return event_; }
    bool error() const { return read_.error().has_value(); }
    const DeviceCalendar& device() const { return device_; }

    QString loadKey() const { return tokens_().value_or(QString()) + id_; }
    // The key of the event shown, once one was read.
    const std::optional<QString>& loadedKey() const { return loadedKey_; }
    QCoro::Task<> load(CancellationToken cancel = {});

    bool showsLoading() const { return !event_ && !error(); }
    // The event's own hand-off with the action's question.
    std::optional<QuibbHandoff> handoff(Action action) const;
    static QString question(Action action);

    // The event section's pieces.
    bool cancelled() const;
    QString when() const;
    // The location as a link when it is a safe web address.
    std::optional<QUrl> locationLink() const;
    bool repliesByEmail() const;
    QString response() const;

    struct DateTile {
        QString month;
        QString day;
        QString weekday;
    };
    std::optional<DateTile> dateTile() const;

    struct Attendee {
        QString initials;
        QString primary;
        std::optional<QString> email;
        QString reply;
    };
    static Attendee attendee(const QuibbCalendarEvent::Person& person);

private:
    QuibbCalendarClient& client_;
    QString id_;
    TokenSource tokens_;
    DeviceCalendar device_;
    std::optional<QuibbCalendarEvent> event_;
    std::optional<QString> loadedKey_;
    StoreRead read_{this};
};

} // namespace tessary
