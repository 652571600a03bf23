#pragma once

#include "StandInBackend/StandInServer.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace tessary::standin {

// The assistant's own calendar, which shares the "agentmail" connection of the assistant's mailbox
// (AssistantEmailModule): events made up for any week in New York's time, the same every run,
// paged. The calendar routes answer 409 while the mailbox is not connected.
class AssistantCalendarModule : public StandInModule {
public:
    void install(StandInServer& server) override;

    // ---- sizes and scripts for tests and demos ----
    int pageSize = 5;
    // Every page hands out this token while there is more, so a reader sees it twice.
    std::optional<QString> repeatedToken;
    // Pages never end: each hands out a new token.
    bool endlessPages = false;
    // Adds events whose dates do not parse, and answers a "recurring_through" that is no date.
    bool badDates = false;
    // "recurring_through" as answered; eight weeks from today when unset.
    std::optional<QString> recurringThrough;

    // ---- state, for tests: the mailbox's connection ----
    void setConnection(const QUuid& user, const QJsonObject& connection);
    QJsonObject connection(const QUuid& user) const;
    // The events of one New York day.
    std::vector<QJsonObject> eventsOn(QDate date) const;

private:
    std::optional<Response> refuse(const Request& request, QUuid& user, bool calendar);
    Response agenda(const Request& request);
    Response event(const Request& request);

    StandInServer* server_ = nullptr;
    int endless_ = 0;
};

} // namespace tessary::standin
