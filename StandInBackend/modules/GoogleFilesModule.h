#pragma once

#include "StandInBackend/StandInServer.h"

#include <QHash>
#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

namespace tessary::standin {

// Google Drive, Docs, Sheets and Slides as the backend relays them: a made-up drive of
// 10,000 files in nested folders, the same for every account and every run. Reads need the
// Google connection with the capability of their kind.
class GoogleFilesModule : public StandInModule {
public:
    void install(StandInServer& server) override;

    // ---- sizes and scripts for tests and demos ----
    int pageSize = 50;
    // Listing pages hand out this token whenever there is more.
    std::optional<QString> repeatedToken;
    // Listing pages never end: each hands out a new token.
    bool endlessPages = false;
    // Thumbnail answers name an address the app must refuse.
    bool badThumbnailAddress = false;
    // Slide pictures claim a size no one should decode.
    bool bombThumbnail = false;

    static constexpr int fileCount = 10000;
    // The path under which slide pictures are served, without the session.
    static QString picturePath();

private:
    struct Entry {
        QString id;
        QString name;
        QString mimeType;
        QString parent; // empty for the top level
        int index = 0;
    };

    std::optional<Response> refuse(const Request& request, const QStringList& needs);
    const Entry* find(const QString& id) const;
    QJsonObject fileJson(const Entry& entry) const;

    Response listing(const Request& request, const QString& kind);
    Response driveFile(const Request& request);
    Response drivePreview(const Request& request);
    Response document(const Request& request);
    Response workbook(const Request& request);
    Response values(const Request& request);
    Response presentation(const Request& request);
    Response thumbnail(const Request& request);
    Response picture(const Request& request);

    StandInServer* server_ = nullptr;
    std::vector<Entry> entries_;
    QHash<QString, int> byID_;
    int endless_ = 0;
};

} // namespace tessary::standin
