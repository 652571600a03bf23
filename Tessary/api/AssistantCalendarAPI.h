#pragma once

#include "Tessary/api/APIArea.h"
#include "Tessary/api/APIClient.h"
#include "TessaryCore/google/QuibbCalendarClient.h"

namespace tessary {

// The assistant's own calendar over the application's transport, under "/api/v1/quibb-calendar/".
// The "agentmail" connection it depends on is read through ConnectionsAPI.
class AssistantCalendarAPI : public APIArea<AssistantCalendarAPI, QuibbCalendarClient> {
public:
    using APIArea::APIArea;

    QCoro::Task<QuibbCalendarPage> calendarAgendaPage(QString after, QString before, std::optional<QString> pageToken,
                                                      std::chrono::milliseconds timeout, QString token) override;
    QCoro::Task<QuibbCalendarEvent> calendarEvent(QString id, QString token) override;

    // The longest event id accepted, in characters as the user sees them.
    static constexpr qsizetype maxEventIDLength = 1024;
};

} // namespace tessary
