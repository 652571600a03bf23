/*
 * Serves a per-account file library from memory over five HTTP routes. install() registers the
 * routes; their handlers authenticate the request, then reach the account's vector of records
 * through files(), which puts in three samples when the account has no list yet. addFile() puts
 * new records at the front and completes their addresses, so a list runs from newest to oldest.
 * list() filters and pages that vector, content() returns stored bytes in one response, and
 * thumbnail() sends them in chunks through a StreamWriter. References and pointers from files(),
 * fileNamed() and find() point into this storage and last only until it changes.
 */
#include "StandInBackend/modules/FilesModule.h"

#include "TessaryCore/base/UuidText.h"

#include <QJsonArray>

#include <stdexcept>

namespace tessary::standin {

namespace {

QString kindOf(const QJsonObject& file)
{
    const QString name = file.value("filename").toString().toLower();
    if (name.endsWith(".png") || name.endsWith(".jpg") || name.endsWith(".jpeg"))
        return QStringLiteral("image");
    if (name.endsWith(".pdf") || name.endsWith(".txt") || name.endsWith(".md") || name.endsWith(".csv"))
        return QStringLiteral("documents");
    return QStringLiteral("file");
}

Response unauthenticated()
{
    return Response::error(401, QStringLiteral("Not authenticated"));
}

} // namespace

// Appends the object bodies, the cross-reference table and the trailer in that order, because each
// later part holds byte positions of the earlier ones.
QByteArray FilesModule::samplePDF()
{
    // One page with one line of text; the cross-reference table is built from the real offsets.
    const QByteArray stream = "BT /F1 24 Tf 72 720 Td (Quarterly report) Tj ET";
    // An object's number is its position in this list plus one, and the references spell these
    // numbers out: 2 0 R means the second entry. Reordering or inserting an entry means changing
    // the references too.
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> "
        ">>",
        "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, so it is the place where the object begins. The
        // header has 9 bytes, so object 1 starts at 9; object 1 has 49 bytes, so object 2 starts
        // at 58.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // Entry 0 is the head of the free list, which the format requires, so the five objects give a
    // count of 6 here and in the trailer's Size.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // An entry must be exactly 20 bytes long, hence the padding to 10 digits and the space before
    // the newline. Offset 58 is written as 0000000058.
    for (qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

QByteArray FilesModule::samplePNG()
{
    // The adjacent literals join into one string before decoding, so the line breaks add no
    // characters to the data.
    return QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAABAAAAAMCAIAAADkharWAAABU0lEQVR4nA3LIQHFIBRAUSIgCIBELgBiEV4E"
                                  "BAEmkQuAWIQXAUEA5JUEQBCBCP8ff4wxWIM3XIbb"
                                  "IIZkeAyv4TOooRmGYRq24RiMcViHd1yO2yGO5Hgcr+NzqKM5hmM6tuO4fwjYgA9cgTsggRR4Am/"
                                  "gC2igBUZgBnbghH+I2IiPXJE7IpEUeSJv5ItopEVGZEZ25MR/"
                                  "EKzghUu4BRGS8Aiv8AkqNGEIU9jCkX/I2IzPXJk7I5mUeTJv5stopmVGZmZ25uR/"
                                  "KNiCL1yFuyCFVHgKb+EraKEVRmEWduGUf6jYiq9clbsilVR5Km/lq2ilVUZl"
                                  "Vnbl1H9QrOKVS7kVUZLyKK/yKao0ZShT2crRf+jYju9cnbsjndR5Om/"
                                  "n62indUZndnbn9H8ACx4uuEEgwQMvfKDQYMCEDYd/WNiFX1yLeyGLtHgW7+Jb6KItxmIu"
                                  "9uIsfgUPQpBq72fxAAAAAElFTkSuQmCC");
}

QByteArray FilesModule::sampleText()
{
    return "Packing list\n- passport\n- charger\n- umbrella\n";
}

void FilesModule::install(StandInServer& server)
{
    // The handlers read server_ to authenticate, and they capture this, so the module must live as
    // long as the server can call its routes.
    server_ = &server;
    const QString base = QStringLiteral("/api/v1/files");
    server.route("GET", base, [this](const Request& r) { return list(r); });
    server.route("DELETE", base + QStringLiteral("/{id}"), [this](const Request& r) { return remove(r); });
    server.route("POST", base + QStringLiteral("/{id}/retry"), [this](const Request& r) { return retry(r); });
    server.route("GET", base + QStringLiteral("/{id}/content"), [this](const Request& r) { return content(r); });
    // A stream route hands the handler a writer instead of taking a Response, which lets
    // thumbnail() send its body piece by piece.
    server.streamRoute("GET", base + QStringLiteral("/{id}/thumbnail"),
                       [this](const Request& r, std::shared_ptr<StreamWriter> w) { thumbnail(r, std::move(w)); });
}

// Returns the stored vector itself, so callers can change the account's files through it. Don't
// keep the reference across a call for another account: adding a key to a QHash may move its
// values.
std::vector<FilesModule::StoredFile>& FilesModule::files(const QUuid& user)
{
    auto it = files_.find(user);
    if (it != files_.end())
        return *it;
    // Creates the empty list before the seeding. addFile() then finds the key present, adds
    // nothing to the hash, and this reference stays valid until the return. As each file goes to
    // the front, the final order is report, picture, notes.
    std::vector<StoredFile>& list = files_[user];
    addFile(user,
            QJsonObject{{"filename", "Notes.txt"},
                        {"source", "upload"},
                        {"session_id", "sess_notes"},
                        {"thumbnail", QJsonObject{{"type", "text"}, {"url", "thumbnail"}}}},
            sampleText(), "text/plain; charset=utf-8");
    addFile(user,
            QJsonObject{{"filename", "Harbour.png"},
                        {"source", "email"},
                        {"thumbnail", QJsonObject{{"type", "image"}, {"url", "content"}}}},
            samplePNG(), "image/png");
    // Has no thumbnail entry, so addFile() leaves the record without one.
    addFile(user, QJsonObject{{"filename", "Quarterly report.pdf"}, {"source", "generated"}}, samplePDF(),
            "application/pdf");
    return list;
}

// Compares the whole name with its case and returns the first match, which is the newest file when
// several share a name. The reference ends with the next insertion or removal in that account's
// list.
FilesModule::StoredFile& FilesModule::fileNamed(const QUuid& user, const QString& filename)
{
    for (StoredFile& file : files(user))
        if (file.json.value("filename").toString() == filename)
            return file;
    throw std::out_of_range("no file named " + filename.toStdString());
}

// Keeps an id or url that the caller put into the record and fills in what is absent; a new id is
// a random UUID. Returns the id, so the caller can address the file afterwards.
QString FilesModule::addFile(const QUuid& user, QJsonObject json, QByteArray content, QByteArray contentType)
{
    const QString id = json.contains("id") ? json.value("id").toString() : uuidLower(QUuid::createUuid());
    const QString path = QStringLiteral("/api/v1/files/") + id;
    json.insert("id", id);
    if (!json.contains("url"))
        json.insert("url", path + QStringLiteral("/content"));
    // A thumbnail written as "content" or "thumbnail" stands for that route of this file.
    QJsonObject thumbnail = json.value("thumbnail").toObject();
    const QString thumbnailURL = thumbnail.value("url").toString();
    // For a file with id f1, the word content becomes f1's path followed by /content. A different
    // address, or no thumbnail at all, leaves the record as it was.
    if (thumbnailURL == u"content" || thumbnailURL == u"thumbnail") {
        thumbnail.insert("url", path + u'/' + thumbnailURL);
        json.insert("thumbnail", thumbnail);
    }
    std::vector<StoredFile>& list = files_[user];
    // Inserting at the front moves every stored file of the account, which invalidates pointers
    // from find() and references from fileNamed().
    list.insert(list.begin(), StoredFile{json, std::move(content), std::move(contentType)});
    return id;
}

// Returns null for an unknown id. The search covers the given account only, so an id of another
// account counts as unknown.
FilesModule::StoredFile* FilesModule::find(const QUuid& user, const QString& id)
{
    for (StoredFile& file : files(user))
        if (file.json.value("id").toString() == id)
            return &file;
    return nullptr;
}

Response FilesModule::list(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return unauthenticated();
    const QString query = request.query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded);
    const QString kind = request.query.queryItemValue(QStringLiteral("kind"), QUrl::FullyDecoded);
    // Only the presence of both parameters is required. An empty value is accepted and switches
    // that filter off below.
    if (!request.query.hasQueryItem(QStringLiteral("query")) || !request.query.hasQueryItem(QStringLiteral("kind")))
        return Response::error(422, QStringLiteral("query and kind are required"));
    // Pointers spare copying the file contents while filtering. They stay valid because the list
    // doesn't change before the answer is built.
    std::vector<const StoredFile*> matching;
    for (const StoredFile& file : files(*user)) {
        if (!query.isEmpty() && !file.json.value("filename").toString().contains(query, Qt::CaseInsensitive))
            continue;
        if (!kind.isEmpty() && kindOf(file.json) != kind)
            continue;
        matching.push_back(&file);
    }
    qsizetype start = 0;
    if (request.query.hasQueryItem(QStringLiteral("cursor"))) {
        // A cursor is the letter c and a position among the matches, such as c20. Without the
        // letter, ok stays false, so the request is refused just like one with a bad or negative
        // number.
        const QString cursor = request.query.queryItemValue(QStringLiteral("cursor"));
        bool ok = false;
        start = cursor.startsWith(u'c') ? cursor.mid(1).toLongLong(&ok) : 0;
        if (!ok || start < 0)
            return Response::error(422, QStringLiteral("unknown cursor"));
    }
    QJsonArray page;
    // With 45 matches and a page size of 20, the pages start at 0, 20 and 40, with the cursors
    // c20, c40 and then null. A start beyond the matches gives an empty page and null. Positions
    // are counted anew for each request, so files added or removed in between shift the later
    // pages.
    const qsizetype end = std::min<qsizetype>(qsizetype(matching.size()), start + pageSize);
    for (qsizetype i = start; i < end; ++i)
        page.append(matching[size_t(i)]->json);
    QJsonObject answer{{"files", page}};
    answer.insert("next_cursor", end < qsizetype(matching.size()) ? QJsonValue(QStringLiteral("c%1").arg(end))
                                                                  : QJsonValue(QJsonValue::Null));
    return Response::json(answer);
}

Response FilesModule::remove(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return unauthenticated();
    std::vector<StoredFile>& list = files(*user);
    const QString id = request.params.value(QStringLiteral("id"));
    const auto before = list.size();
    std::erase_if(list, [&id](const StoredFile& file) { return file.json.value("id").toString() == id; });
    // An unchanged size means that no record had this id, so deleting the same file twice gives
    // 404 the second time.
    if (list.size() == before)
        return Response::error(404, QStringLiteral("Not found"));
    return Response::json(QJsonObject{{"status", "deleted"}});
}

Response FilesModule::retry(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return unauthenticated();
    // The body must parse as an object, but its members are not read.
    if (!request.jsonObject())
        return Response::error(422, QStringLiteral("the body must be a JSON object"));
    StoredFile* file = find(*user, request.params.value(QStringLiteral("id")));
    if (!file)
        return Response::error(404, QStringLiteral("Not found"));
    // The pointer leads into the stored list, so later lists show the new status as well.
    file->json.insert("status", "ready");
    return Response::json(QJsonObject{{"status", "ready"}});
}

Response FilesModule::content(const Request& request)
{
    const auto user = server_->authenticate(request);
    if (!user)
        return unauthenticated();
    const StoredFile* file = find(*user, request.params.value(QStringLiteral("id")));
    if (!file)
        return Response::error(404, QStringLiteral("Not found"));
    return Response{200, {qMakePair(QByteArray("Content-Type"), file->contentType)}, file->content};
}

void FilesModule::thumbnail(const Request& request, std::shared_ptr<StreamWriter> writer)
{
    const auto user = server_->authenticate(request);
    // The lookup runs only for a known user; a null file therefore stands for both failures, and
    // the next step tells them apart.
    const StoredFile* file = user ? find(*user, request.params.value(QStringLiteral("id"))) : nullptr;
    if (!file) {
        // This route has no Response to return, so the error's status, headers and body go through
        // the writer. Each path must call finish() to end the answer.
        const Response r = user ? Response::error(404, QStringLiteral("Not found")) : unauthenticated();
        writer->begin(r.status, r.headers);
        writer->write(r.body);
        writer->finish();
        return;
    }
    // The beginning of the text, in small chunks and without a declared length.
    writer->begin(200, {qMakePair(QByteArray("Content-Type"), QByteArray("text/plain; charset=utf-8"))});
    // Runs to the end of the content: 10000 bytes go out as 4096, 4096 and 1808, and an empty file
    // gives no chunk at all. The cuts count bytes, so a multi-byte character may be split between
    // two chunks.
    for (qsizetype at = 0; at < file->content.size(); at += 4096)
        writer->write(file->content.mid(at, 4096));
    writer->finish();
}

} // namespace tessary::standin
