#pragma once

#include "StandInBackend/StandInServer.h"

#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <map>
#include <optional>
#include <vector>

namespace tessary::standin {

// Google Tasks, Gmail and Google Calendar, and the Outlook agenda, as the backend relays them:
// made up per account, the same every run. A provider must be connected in the connections
// module, or its routes answer 409.
class GoogleModule : public StandInModule {
public:
    void install(StandInServer& server) override;

    // ---- sizes and scripts for tests and demos ----
    int threadCount = 1000;
    int searchPageSize = 25;
    int threadPageSize = 3;
    // A body longer than this is cut, with the offset of the rest.
    int bodyChunk = 4096;
    int calendarPageSize = 10;
    int outlookPageSize = 10;
    // Search pages report themselves partial.
    bool partialSearch = false;
    // Search pages hand out this token whenever there is more.
    std::optional<QString> repeatedSearchToken;
    // Calendar list pages hand out this token again and again.
    std::optional<QString> repeatedCalendarToken;
    // Calendar list pages never end: each hands out a new token.
    bool endlessCalendarPages = false;
    // A task change is answered with this status instead of the one asked for.
    std::optional<QString> patchAnswersStatus;
    // The messages of the first conversation carry this HTML body instead of their own.
    std::optional<QString> firstConversationBody;

    // ---- state, for tests ----
    // The account's stored copy of a task; an empty object when there is none.
    QJsonObject task(const QUuid& user, const QString& listID, const QString& taskID);

private:
    struct Tasks {
        std::vector<QJsonObject> lists;
        std::map<QString, std::vector<QJsonObject>> items;
    };

    std::optional<Response> refuse(const Request& request, const QString& provider, QUuid& user);
    Tasks& tasks(const QUuid& user);

    Response taskLists(const Request& request);
    Response listTasks(const Request& request);
    Response oneTask(const Request& request);
    Response changeTask(const Request& request);
    Response search(const Request& request);
    Response thread(const Request& request);
    Response message(const Request& request);
    Response calendars(const Request& request);
    Response events(const Request& request);
    Response event(const Request& request);
    Response outlookAgenda(const Request& request);
    Response outlookEvent(const Request& request);

    StandInServer* server_ = nullptr;
    QHash<QUuid, Tasks> tasks_;
    int endlessPage_ = 0;
};

} // namespace tessary::standin
