#pragma once

#include "StandInBackend/StandInServer.h"

#include <QJsonObject>

#include <optional>

namespace tessary::standin {

// Monday boards and items of every account: 300 boards of 600 to 3,500 items each, with status,
// people and date columns, made from their numbers on each request. Searched by name, paged by
// opaque cursors.
class MondayModule : public StandInModule {
public:
    void install(StandInServer& server) override;

    static constexpr int boardCount = 300;
    static constexpr int boardsPerPage = 25;
    static constexpr int itemsPerPage = 50;
    // The board id of a board number, and the items it holds.
    static QString boardID(int index);
    static int itemCount(int index);
    static QJsonObject board(int index);
    static QJsonObject item(int board, int index);

    // ---- scripts ----
    // Next cursors repeat the cursor that was sent.
    bool repeatCursor = false;
    // A boards search answers this many empty pages, each with a fresh cursor, before its results.
    int emptySearchPages = 0;

private:
    Response boards(const Request& request);
    Response boardPage(const Request& request);

    StandInServer* server_ = nullptr;
};

} // namespace tessary::standin
