#pragma once

#include "StandInBackend/StandInServer.h"
#include "StandInBackend/modules/HeldAnswers.h"

#include <QHash>
#include <QJsonObject>

#include <optional>

namespace tessary::standin {

// The Notion workspace of every account: 1,000 pages and databases with emoji, picture and SVG
// icons, a home of four sections, each section as a collection paged by cursor, a search of titles,
// and every page's content with each kind of block. Icons are drawn under "/notion/icons/" and
// named on `iconOrigin` (https without a port: the stand-in's own routes on a TLS listener at port
// 443), fetched without a session.
class NotionModule : public StandInModule {
public:
    void install(StandInServer& server) override;

    static constexpr int pageCount = 1000;
    static constexpr int pagesPerCollection = 25;
    static QString pageID(int index);
    QJsonObject page(int index) const;
    // The name of a page's picture icon ("notion-12.svg").
    static QString iconName(int index, bool svg);

    // Where icon addresses point.
    QString iconOrigin = QStringLiteral("https://127.0.0.1");

    // ---- scripts ----
    bool repeatCursor = false;
    // The status a section of the home answers with instead of "ready" (and its notice).
    QHash<QString, QString> sectionStatus;
    // The next page answers with this id instead of its own.
    std::optional<QString> nextPageAnswersAs;
    // Lists of pages (a collection, a search) held back until released.
    HeldAnswers heldLists;

private:
    Response home(const Request& request);
    Response pages(const Request& request);
    Response one(const Request& request);
    static Response icon(const Request& request);
    QJsonObject collection(const QString& section, int offset, const QString& query) const;
    bool inSection(const QString& section, int index) const;

    StandInServer* server_ = nullptr;
};

} // namespace tessary::standin
