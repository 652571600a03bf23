#pragma once

#include "TessaryCore/google/QuibbCalendarModels.h"

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

namespace tessary {

// What the assistant's calendar screens ask of the backend. Every call may throw APIError; an
// event id that cannot stand as one path segment is refused with invalidURL before anything is sent.
class QuibbCalendarClient {
public:
    virtual ~QuibbCalendarClient() = default;

    // One page of the agenda between two internet date-times. `timeout` bounds the whole exchange.
    virtual QCoro::Task<QuibbCalendarPage> calendarAgendaPage(QString after, QString before,
                                                              std::optional<QString> pageToken,
                                                              std::chrono::milliseconds timeout, QString token) = 0;
    virtual QCoro::Task<QuibbCalendarEvent> calendarEvent(QString id, QString token) = 0;
};

} // namespace tessary
