#pragma once

#include "StandInBackend/StandInServer.h"

#include <QHash>
#include <QJsonObject>
#include <QUuid>

#include <vector>

namespace tessary::standin {

// The account's file library with real contents: every account starts with a PDF, a picture and
// a text file. Lists page by an opaque cursor; contents come with their length, text thumbnails
// are streamed without one. Every request stays in the server's request log, so tests can count
// what a client fetched.
class FilesModule : public StandInModule {
public:
    struct StoredFile {
        QJsonObject json; // the wire record
        QByteArray content;
        QByteArray contentType;
    };

    void install(StandInServer& server) override;

    // Files per page of the list.
    int pageSize = 20;

    // The account's files in list order, seeded on first use.
    std::vector<StoredFile>& files(const QUuid& user);
    // The account's file with this name; throws std::out_of_range when there is none.
    StoredFile& fileNamed(const QUuid& user, const QString& filename);
    // Adds a file at the front of the list; the wire record gets its id and content address.
    QString addFile(const QUuid& user, QJsonObject json, QByteArray content, QByteArray contentType);

    // The seeded contents.
    static QByteArray samplePDF();
    static QByteArray samplePNG();
    static QByteArray sampleText();

private:
    StoredFile* find(const QUuid& user, const QString& id);
    Response list(const Request& request);
    Response remove(const Request& request);
    Response retry(const Request& request);
    Response content(const Request& request);
    void thumbnail(const Request& request, std::shared_ptr<StreamWriter> writer);

    StandInServer* server_ = nullptr;
    QHash<QUuid, std::vector<StoredFile>> files_;
};

} // namespace tessary::standin
