#pragma once

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/base/DeviceCalendar.h"
#include "TessaryCore/google/QuibbCalendarClient.h"

#include <QCoroTask>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <chrono>
#include <vector>

namespace tessary {

// The events of one week as its pages arrive, in the order received; the first occurrence of an
// id wins. Each event costs one hash look-up, whatever the week already holds.
class QuibbCalendarMerge {
public:
    void add(std::vector<QuibbCalendarEvent> events);
    // Room for `count` events in all, so adding up to that many moves nothing.
    void reserve(qsizetype count);
    const std::vector<QuibbCalendarEvent>& events() const { return events_; }
    std::vector<QuibbCalendarEvent> take();

private:
    std::vector<QuibbCalendarEvent> events_;
    QSet<QString> seen_;
};

// One week of the assistant's calendar, every page of it.
struct QuibbCalendarAgenda {
    std::vector<QuibbCalendarEvent> events;
    QString recurringThrough;

    // A week costs at most this many requests: the token that would ask for one more fails the read.
    static constexpr qsizetype maxPageTokens = 100;
    // All pages of a week together must arrive within this time.
    static constexpr std::chrono::milliseconds readDeadline{60000};

    // Reads the week that holds `day`, page by page. A repeated token, the hundredth token, the
    // deadline and cancellation (checked before each request) fail the whole read.
    static QCoro::Task<QuibbCalendarAgenda> read(QuibbCalendarClient& client, QDateTime day, QString token,
                                                 CancellationToken cancel, Clock& clock, DeviceCalendar device);
    // The week's window as sent: local midnight of its first day and seven calendar days later, UTC.
    static std::pair<QString, QString> window(const QDateTime& day, const DeviceCalendar& device);
};

} // namespace tessary
