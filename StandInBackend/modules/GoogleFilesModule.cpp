/*
 * Answers Google Drive, Docs, Sheets and Slides requests from a generated drive. install() fills
 * entries_ with folders and files and lets byID_ lead from an id to a position there. The handlers
 * under the connection address call refuse() first and return its response if there is one; then
 * they look up or scan the entries and compute the JSON from the entry or the requested range.
 * thumbnail() returns an address under picturePath(), and picture() draws the image when that
 * address is fetched. Four members, endlessPages, repeatedToken, badThumbnailAddress and
 * bombThumbnail, switch listings and slide pictures to unusual answers.
 */
#include "StandInBackend/modules/GoogleFilesModule.h"

#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ConnectionsModule.h"
#include "StandInBackend/modules/PngBytes.h"
#include "TessaryCore/google/NativeGoogleFilesInput.h"

#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QTimeZone>

#include <array>

namespace tessary::standin {

namespace {

const QString filesRoot = QStringLiteral("/api/v1/connections/google/");
const QString folderType = QStringLiteral("application/vnd.google-apps.folder");
const QString docType = QStringLiteral("application/vnd.google-apps.document");
const QString sheetType = QStringLiteral("application/vnd.google-apps.spreadsheet");
const QString slidesType = QStringLiteral("application/vnd.google-apps.presentation");

constexpr int topFolders = 20;
constexpr int subFolders = 5;
// 20 folders at the top and 5 in each of them make 120, so the first file has index 120 and the id
// file-120.
constexpr int folderCount = topFolders + topFolders * subFolders;
constexpr int slideCount = 12;

constexpr std::array topNames{"Projects", "Finance", "Travel",   "Clients", "Marketing",
                              "Archive",  "Photos",  "Research", "Hiring",  "Legal"};
constexpr std::array fileNames{"Quarterly report", "Budget", "Roadmap", "Meeting notes", "Invoice", "Team photo"};

struct FileType {
    const char* mime;
    const char* extension;
};
// File number j takes type j % 6, so the order decides what each id is. The link in documentBody()
// names file-121 as a spreadsheet, which holds because j is 1 there.
constexpr std::array types{FileType{"application/vnd.google-apps.document", ""},
                           FileType{"application/vnd.google-apps.spreadsheet", ""},
                           FileType{"application/vnd.google-apps.presentation", ""},
                           FileType{"application/pdf", ".pdf"},
                           FileType{"image/png", ".png"},
                           FileType{"text/plain", ".txt"}};

// Turns the word used in the route into the capability word that refuse() looks for. Only
// documents differs, becoming docs.
QString kindWord(const QString& kind)
{
    return kind == u"documents" ? QStringLiteral("docs") : kind == u"slides" ? QStringLiteral("slides") : kind;
}

// The documents filter takes Google documents, PDFs and text files, but not spreadsheets or
// presentations. An unknown filter matches nothing, so the list comes back empty instead of
// failing.
bool matchesFilter(const QString& mime, const QString& filter)
{
    if (filter.isEmpty() || filter == u"all")
        return true;
    if (filter == u"folders")
        return mime == folderType;
    if (filter == u"documents")
        return mime == docType || mime == QLatin1StringView("application/pdf") || mime.startsWith(u"text/");
    if (filter == u"images")
        return mime.startsWith(u"image/");
    return false;
}

// Makes the smallest piece of a document's text. The textStyle key is left out when there is no
// style, so readers meet runs with and without it.
QJsonObject run(const QString& text, QJsonObject style = {})
{
    QJsonObject textRun{{"content", text}};
    if (!style.isEmpty())
        textRun.insert(u"textStyle", style);
    return QJsonObject{{"textRun", textRun}};
}

// Wraps runs into one paragraph. The text of a paragraph ends with a newline, which the callers
// put into the last run.
QJsonObject paragraph(QJsonArray runs, const QString& style = QString(), bool bullet = false)
{
    QJsonObject p{{"elements", runs}};
    if (!style.isEmpty())
        p.insert(u"paragraphStyle", QJsonObject{{"namedStyleType", style}});
    if (bullet)
        p.insert(u"bullet", QJsonObject{{"nestingLevel", 0}});
    return QJsonObject{{"paragraph", p}};
}

// Each cell holds a paragraph that names its own place, counted from 1: with the prefix Cell, the
// second row's third cell reads Cell 2.3.
QJsonObject table(int rows, int columns, const QString& prefix)
{
    QJsonArray tableRows;
    for (int r = 0; r < rows; ++r) {
        QJsonArray cells;
        for (int c = 0; c < columns; ++c)
            cells.append(QJsonObject{
                {"content",
                 QJsonArray{paragraph({run(QStringLiteral("%1 %2.%3\n").arg(prefix).arg(r + 1).arg(c + 1))})}}});
        tableRows.append(QJsonObject{{"tableCells", cells}});
    }
    return QJsonObject{{"table", QJsonObject{{"tableRows", tableRows}}}};
}

// A table in a table, `depth` times, with a line of text at the bottom.
QJsonObject nested(int depth)
{
    // Starts with the innermost paragraph and wraps it in a table of one cell on every turn, so no
    // recursion is needed here. A depth of 0 returns the paragraph itself.
    QJsonObject inner = paragraph({run(QStringLiteral("The bottom of the nesting.\n"))});
    for (int d = 0; d < depth; ++d)
        inner = QJsonObject{
            {"table", QJsonObject{{"tableRows",
                                   QJsonArray{QJsonObject{
                                       {"tableCells", QJsonArray{QJsonObject{{"content", QJsonArray{inner}}}}}}}}}}};
    return inner;
}

// Puts together one example of each kind of content: headings, styled runs, links, bullets, a rich
// link, an inline object and a table. The section becomes the first heading, so a reader can tell
// which tab or body the content came from.
QJsonArray documentBody(const QString& title, const QString& section)
{
    return QJsonArray{
        paragraph({run(title + QLatin1Char('\n'))}, QStringLiteral("TITLE")),
        paragraph({run(section + QLatin1Char('\n'))}, QStringLiteral("HEADING_1")),
        paragraph({run(QStringLiteral("This section is ")), run(QStringLiteral("bold"), {{"bold", true}}),
                   run(QStringLiteral(", ")), run(QStringLiteral("italic"), {{"italic", true}}),
                   run(QStringLiteral(" and <b>not markup</b>. See ")),
                   run(QStringLiteral("the plan"), {{"link", QJsonObject{{"url", "https://example.com/plan"}}}}),
                   run(QStringLiteral(" or ")),
                   run(QStringLiteral("this script"), {{"link", QJsonObject{{"url", "javascript:alert(1)"}}}}),
                   run(QStringLiteral(".\n"))}),
        paragraph({run(QStringLiteral("First point\n"))}, QString(), true),
        paragraph({run(QStringLiteral("Second point\n"))}, QString(), true),
        paragraph(
            {QJsonObject{{"richLink",
                          QJsonObject{{"richLinkProperties",
                                       QJsonObject{{"title", "Shared budget"},
                                                   {"uri", "https://docs.google.com/spreadsheets/d/file-121/edit"}}}}}},
             QJsonObject{{"inlineObjectElement", QJsonObject{{"inlineObjectId", "kix.1"}}}},
             run(QStringLiteral("\n"))}),
        table(3, 3, QStringLiteral("Cell")),
    };
}

// Draws the label in white, centred on a blue ground. Drawing text needs a running QGuiApplication
// for its fonts.
QByteArray png(const QString& label, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x2b, 0x6c, 0xb0));
    QPainter painter(&image);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    // The font grows with the picture: a height of 450 gives 75 pixels and a height of 8 gives 1.
    // The height must be at least 6, since a pixel size of 0 is not valid.
    font.setPixelSize(size.height() / 6);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, label);
    // Ends the drawing before the image is encoded, so that no painter is active on it any more.
    painter.end();
    return pngBytes(image);
}

// A PNG head that claims 60000 × 60000 pixels over a few bytes of data.
QByteArray bomb()
{
    QByteArray bytes = png(QStringLiteral("x"), QSize(8, 8));
    // The IHDR width and height sit at bytes 16..23; the CRC after them no longer matches,
    // which a careful decoder notices only after it has read the size.
    const quint32 side = 60000;
    // Writes the number with the highest byte first, as PNG requires: 60000 becomes the bytes 00
    // 00 EA 60, once for the width at 16 and once for the height at 20.
    for (int i = 0; i < 2; ++i)
        for (int b = 0; b < 4; ++b)
            bytes[16 + i * 4 + b] = char((side >> (24 - 8 * b)) & 0xFF);
    return bytes;
}

} // namespace

// One place for the path, because the route in install() and the address in thumbnail() must
// agree. It ends with a slash, so the file name can follow directly.
QString GoogleFilesModule::picturePath()
{
    return QStringLiteral("/standin/google-files/slides/");
}

// Builds the drive before the routes exist. The three loops append folders, subfolders and files
// in the order of their index, so an entry's index equals its position in entries_; find() depends
// on that.
void GoogleFilesModule::install(StandInServer& server)
{
    server_ = &server;
    entries_.reserve(fileCount);
    // The ten names are used twice with a number behind them: folder-0 is Projects 1 and folder-10
    // is Projects 2. The empty parent puts these folders at the top.
    for (int k = 0; k < topFolders; ++k)
        entries_.push_back(
            {QStringLiteral("folder-%1").arg(k),
             QStringLiteral("%1 %2").arg(QLatin1StringView(topNames[std::size_t(k) % topNames.size()])).arg(k / 10 + 1),
             folderType, QString(), k});
    // The id contains the id of the parent and a dash, as in folder-3-2 inside folder-3. The
    // search in listing() uses this to recognise a folder's tree.
    for (int s = 0; s < topFolders * subFolders; ++s) {
        const int top = s / subFolders;
        entries_.push_back({QStringLiteral("folder-%1-%2").arg(top).arg(s % subFolders),
                            QStringLiteral("Part %1").arg(s % subFolders + 1), folderType,
                            QStringLiteral("folder-%1").arg(top), topFolders + s});
    }
    for (int i = folderCount; i < fileCount; ++i) {
        const int j = i - folderCount;
        const FileType& type = types[std::size_t(j) % types.size()];
        QString parent;
        // One file in five stays at the top, one goes into a top folder and three go into a
        // subfolder. With j = 1 the parent is folder-0, with j = 2 it is folder-0-0, and with j =
        // 5 there is none.
        if (j % 5 == 1)
            parent = QStringLiteral("folder-%1").arg((j / 5) % topFolders);
        else if (j % 5 > 1)
            parent = entries_[std::size_t(topFolders + (j / 5) % (topFolders * subFolders))].id;
        // The name changes every six files while the type changes with each one, so the first six
        // are all called Quarterly report, followed by their j and extension.
        QString name = QStringLiteral("%1 %2%3")
                           .arg(QLatin1StringView(fileNames[std::size_t(j / 6) % fileNames.size()]))
                           .arg(j)
                           .arg(QLatin1StringView(type.extension));
        // One PDF, file-123, gets a name with markup characters and quotes and without an
        // extension.
        if (j == 3)
            name = QStringLiteral("<b>Plans</b> & \"quotes\"");
        entries_.push_back({QStringLiteral("file-%1").arg(i), name, QString::fromLatin1(type.mime), parent, i});
    }
    // Ids lead to positions instead of pointers, so the map doesn't depend on where the vector
    // keeps its elements.
    for (const Entry& entry : entries_)
        byID_.insert(entry.id, entry.index);

    // Wraps a member function into a handler. The member pointer is copied into the inner lambda,
    // which lives on after install() returns; the module itself is held by pointer and must
    // outlive the routes.
    const auto bind = [this](Response (GoogleFilesModule::*handler)(const Request&)) {
        return [this, handler](const Request& r) { return (this->*handler)(r); };
    };
    // One handler serves four lists. Only the part before the slash is passed on, so drive/files
    // arrives as drive and slides/presentations as slides. The kind is captured by value because
    // the loop variable is gone when a request comes.
    for (const QString& kind : {QStringLiteral("drive/files"), QStringLiteral("documents"), QStringLiteral("sheets"),
                                QStringLiteral("slides/presentations")})
        server.route("GET", filesRoot + kind,
                     [this, kind](const Request& r) { return listing(r, kind.section(u'/', 0, 0)); });
    server.route("GET", filesRoot + QStringLiteral("drive/files/{id}"), bind(&GoogleFilesModule::driveFile));
    server.route("GET", filesRoot + QStringLiteral("drive/files/{id}/preview"), bind(&GoogleFilesModule::drivePreview));
    server.route("GET", filesRoot + QStringLiteral("documents/{id}"), bind(&GoogleFilesModule::document));
    server.route("GET", filesRoot + QStringLiteral("sheets/{id}"), bind(&GoogleFilesModule::workbook));
    server.route("GET", filesRoot + QStringLiteral("sheets/{id}/values"), bind(&GoogleFilesModule::values));
    server.route("GET", filesRoot + QStringLiteral("slides/presentations/{id}"),
                 bind(&GoogleFilesModule::presentation));
    server.route("GET", filesRoot + QStringLiteral("slides/presentations/{id}/pages/{page}/thumbnail"),
                 bind(&GoogleFilesModule::thumbnail));
    server.route("GET", picturePath() + QStringLiteral("{name}"), bind(&GoogleFilesModule::picture));
}

// Checks in a fixed order: the sign-in, the connection, then the capabilities. The first failure
// decides the answer, and an empty optional means that the request may go on.
std::optional<Response> GoogleFilesModule::refuse(const Request& request, const QStringList& needs)
{
    const auto who = server_->signedInAccount(request);
    if (!who)
        return Response::unauthenticated(request);
    const QJsonObject connection = server_->module<ConnectionsModule>().connection(*who, QStringLiteral("google"));
    if (connection.value(u"status").toString() != u"connected")
        return Response::error(409, QStringLiteral("Connect Google first."));
    const QJsonArray granted = connection.value(u"capabilities").toArray();
    // Names the first missing capability in the order of needs. A documents list without both
    // drive and docs is therefore refused for drive.
    for (const QString& need : needs)
        if (!granted.contains(need))
            return Response::error(403, QStringLiteral("Google access for %1 is missing.").arg(need));
    return std::nullopt;
}

// Returns null for an unknown id. The pointer stays valid after install(), since nothing adds
// entries later.
const GoogleFilesModule::Entry* GoogleFilesModule::find(const QString& id) const
{
    const auto found = byID_.constFind(id);
    return found == byID_.cend() ? nullptr : &entries_[std::size_t(*found)];
}

QJsonObject GoogleFilesModule::fileJson(const Entry& entry) const
{
    // Each entry is one hour older than the one before it, so entries_ runs from newest to oldest
    // and listings need no sorting. Entry 120 lies five days before entry 0.
    const QDateTime modified =
        QDateTime(QDate(2025, 3, 14), QTime(9, 0), QTimeZone::utc()).addSecs(qint64(-entry.index) * 3600);
    QJsonObject file{{"id", entry.id},
                     {"name", entry.name},
                     {"mimeType", entry.mimeType},
                     {"modifiedTime", modified.toString(Qt::ISODateWithMs)},
                     {"webViewLink", QStringLiteral("https://drive.google.com/file/d/%1/view").arg(entry.id)}};
    if (entry.mimeType != folderType) {
        // drivePreview() refuses the same multiples of 17, so the flag and the preview agree; both
        // must change together. The first such file is file-136.
        file.insert(u"capabilities",
                    QJsonObject{{"canDownload", entry.index % 17 != 0}, {"canEdit", entry.index % 2 == 0}});
        // Only files with a format of their own get a size; Google's own types have none. The
        // number is sent as text: entry 123 reports 5575.
        if (!entry.mimeType.startsWith(u"application/vnd.google-apps"))
            file.insert(u"size", QString::number(1024 + entry.index * 37));
    }
    return file;
}

Response GoogleFilesModule::listing(const Request& request, const QString& kind)
{
    const bool drive = kind == u"drive";
    QStringList needs{QStringLiteral("drive")};
    // The drive list needs only drive; the other three need their own capability on top of it.
    if (!drive)
        needs << kindWord(kind);
    if (auto refused = refuse(request, needs))
        return *refused;
    const QString query = request.query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded);
    const QString token = request.query.queryItemValue(QStringLiteral("page_token"), QUrl::FullyDecoded);
    const QString folder = request.query.queryItemValue(QStringLiteral("folder"), QUrl::FullyDecoded);
    const QString filter = request.query.queryItemValue(QStringLiteral("kind"), QUrl::FullyDecoded);
    int offset = 0;
    if (!token.isEmpty()) {
        bool ok = false;
        // A token is the letter p and the number of matches to skip, so an offset of 40 is written
        // p40. A token with another first letter, no number or a negative one gives 400. No token
        // starts at 0.
        offset = token.mid(1).toInt(&ok);
        if (!token.startsWith(u'p') || !ok || offset < 0)
            return Response::error(400, QStringLiteral("Unknown page token."));
    }
    const QString mime = kind == u"documents" ? docType : kind == u"sheets" ? sheetType : slidesType;
    QJsonArray files;
    int matched = 0;
    bool more = false;
    // The folder and kind parameters matter for the drive list only; the other lists take every
    // entry of their type wherever it lies.
    for (const Entry& entry : entries_) {
        if (drive) {
            // A search looks through the whole drive, or the whole folder tree being browsed.
            if (query.isEmpty() ? entry.parent != folder
                                : (!folder.isEmpty() && entry.parent != folder
                                   && !entry.parent.startsWith(folder + QLatin1Char('-'))))
                continue;
            if (!matchesFilter(entry.mimeType, filter))
                continue;
        } else if (entry.mimeType != mime) {
            continue;
        }
        if (!query.isEmpty() && !entry.name.contains(query, Qt::CaseInsensitive))
            continue;
        // Counts a match and skips it if an earlier page held it. The count goes up after the
        // comparison, so exactly offset matches are left out.
        if (matched++ < offset)
            continue;
        // Reached only when one more match exists beyond a full page. A last page that is exactly
        // full therefore gets no token.
        if (files.size() == pageSize) {
            more = true;
            break;
        }
        files.append(fileJson(entry));
    }
    QJsonObject page{{"files", files}};
    // The counter is kept between requests, so each answer carries a larger token and the paging
    // never ends, even when the pages are empty. This takes precedence over the other two cases.
    if (endlessPages)
        page.insert(u"nextPageToken", QStringLiteral("p%1").arg(++endless_ * pageSize));
    else if (more)
        page.insert(u"nextPageToken", repeatedToken ? *repeatedToken : QStringLiteral("p%1").arg(offset + pageSize));
    // No generated name contains this word, so such a search returns an empty list that is marked
    // as incomplete.
    if (query.contains(u"partial"))
        page.insert(u"incompleteSearch", true);
    return Response::json(page);
}

Response GoogleFilesModule::driveFile(const Request& request)
{
    if (auto refused = refuse(request, {QStringLiteral("drive")}))
        return *refused;
    const Entry* entry = find(request.params.value(QStringLiteral("id")));
    if (!entry)
        return Response::error(404, QStringLiteral("File not found."));
    return Response::json(fileJson(*entry));
}

Response GoogleFilesModule::drivePreview(const Request& request)
{
    if (auto refused = refuse(request, {QStringLiteral("drive")}))
        return *refused;
    const Entry* entry = find(request.params.value(QStringLiteral("id")));
    if (!entry)
        return Response::error(404, QStringLiteral("File not found."));
    // Comes before the choice of length, so an entry that is a multiple of both 17 and 50, such as
    // 850, is refused.
    if (entry->index % 17 == 0)
        return Response::error(403, QStringLiteral("download_not_permitted"));
    // Every 50th file is longer than the app shows.
    const int lines = entry->index % 50 == 0 ? 4000 : 40;
    QString content;
    // The name goes in after the line number, so a percent sign in a name is not taken for a place
    // to fill.
    for (int line = 1; line <= lines; ++line)
        content += QStringLiteral("Line %1 of %2: <i>plain text</i> stays plain.\n").arg(line).arg(entry->name);
    // The bytes are counted in UTF-8, not in characters. The text is complete, long or short, so
    // truncated stays false.
    return Response::json(QJsonObject{{"content", content},
                                      {"coverage", QStringLiteral("Text of the first %1 lines").arg(lines)},
                                      {"bytes", content.toUtf8().size()},
                                      {"truncated", false}});
}

Response GoogleFilesModule::document(const Request& request)
{
    if (auto refused = refuse(request, {QStringLiteral("docs")}))
        return *refused;
    const QString id = request.params.value(QStringLiteral("id"));
    const Entry* entry = find(id);
    // An id of another type counts as not found, so a spreadsheet can't be opened as a document.
    if (!entry || entry->mimeType != docType)
        return Response::error(404, QStringLiteral("Document not found."));
    const auto tab = [&](const QString& tabID, const QString& title, QJsonArray content, QJsonArray children = {}) {
        QJsonObject t{{"tabProperties", QJsonObject{{"tabId", tabID}, {"title", title}}},
                      {"documentTab", QJsonObject{{"body", QJsonObject{{"content", content}}}}}};
        // A tab without children has no childTabs key at all, rather than an empty list.
        if (!children.isEmpty())
            t.insert(u"childTabs", children);
        return t;
    };
    QJsonArray details = documentBody(entry->name, QStringLiteral("Details"));
    // Puts 25 tables inside one another at the end of this tab, so the text at the bottom is
    // reached only by going through all of them.
    details.append(nested(25));
    QJsonArray notes;
    // Makes this tab long: 300 paragraphs, then a table of 201 rows with 30 columns, which is 6030
    // cells.
    for (int i = 0; i < 300; ++i)
        notes.append(paragraph({run(QStringLiteral("Note %1: keep the long tail in mind.\n").arg(i + 1))}));
    notes.append(table(201, 30, QStringLiteral("Wide")));
    // Details and Notes are children of Overview, so a reader must go down one level to find them.
    // Appendix has a body without content.
    const QJsonArray tabs{tab(QStringLiteral("t.overview"), QStringLiteral("Overview"),
                              documentBody(entry->name, QStringLiteral("Overview")),
                              QJsonArray{tab(QStringLiteral("t.details"), QStringLiteral("Details"), details),
                                         tab(QStringLiteral("t.notes"), QStringLiteral("Notes"), notes)}),
                          tab(QStringLiteral("t.appendix"), QStringLiteral("Appendix"), QJsonArray{})};
    // The content at the top level is headed Body, unlike any tab, which shows whether a reader
    // used it or the tabs.
    return Response::json(
        QJsonObject{{"documentId", id},
                    {"title", entry->name},
                    {"body", QJsonObject{{"content", documentBody(entry->name, QStringLiteral("Body"))}}},
                    {"tabs", tabs}});
}

Response GoogleFilesModule::workbook(const Request& request)
{
    if (auto refused = refuse(request, {QStringLiteral("sheets")}))
        return *refused;
    const QString id = request.params.value(QStringLiteral("id"));
    const Entry* entry = find(id);
    if (!entry || entry->mimeType != sheetType)
        return Response::error(404, QStringLiteral("Spreadsheet not found."));
    const auto sheet = [](int sheetID, const QString& title, int rows, int columns, const char* type) {
        QJsonObject properties{{"sheetId", sheetID},
                               {"title", title},
                               {"sheetType", type},
                               {"gridProperties", QJsonObject{{"rowCount", rows}, {"columnCount", columns}}}};
        return QJsonObject{{"properties", properties}};
    };
    // The sheet ids are 0, 7 and 9, so an id can't be used as a position. One title holds an
    // apostrophe and a space, which a range must quote, and the last sheet is a chart without
    // cells.
    return Response::json(QJsonObject{{"spreadsheetId", id},
                                      {"properties", QJsonObject{{"title", entry->name}}},
                                      {"sheets", QJsonArray{sheet(0, QStringLiteral("Sales"), 1000, 26, "GRID"),
                                                            sheet(7, QStringLiteral("O'Brien's notes"), 20, 4, "GRID"),
                                                            sheet(9, QStringLiteral("Chart"), 0, 0, "OBJECT")}}});
}

Response GoogleFilesModule::values(const Request& request)
{
    if (auto refused = refuse(request, {QStringLiteral("sheets")}))
        return *refused;
    const QString tab = request.query.queryItemValue(QStringLiteral("tab"), QUrl::FullyDecoded);
    const QString cells = request.query.queryItemValue(QStringLiteral("cells"), QUrl::FullyDecoded);
    const auto bounds = NativeGoogleFilesInput::range(cells);
    // Cells that don't parse as a range and a missing tab get the same answer. After this check
    // the bounds can be read.
    if (!bounds || tab.isEmpty())
        return Response::error(400, QStringLiteral("Unable to parse range."));
    QJsonArray rows;
    // Both ends of the range are included, and rows and columns count from 1. Each value follows
    // from its position, so overlapping ranges agree on the cells they share.
    for (qint64 r = bounds->row; r <= bounds->lastRow; ++r) {
        QJsonArray row;
        for (qint64 c = bounds->column; c <= bounds->lastColumn; ++c) {
            // The order of the cases matters: row 6 of column 1 gives 60 although 6 + 1 is
            // divisible by 7. Row 4 starts with 40, true and null, and continues with the column
            // name followed by 4.
            if (c == 1)
                row.append(r == 1 ? QJsonValue(QStringLiteral("<b>Item</b>")) : QJsonValue(double(r * 10)));
            else if (c == 2)
                row.append(r % 2 == 0);
            else if ((r + c) % 7 == 0)
                row.append(QJsonValue::Null);
            else
                row.append(QStringLiteral("%1%2").arg(NativeGoogleFilesInput::column(c)).arg(r));
        }
        rows.append(row);
    }
    // Repeats the requested range in quoted form together with the tab, and the rows always have
    // the full width of the range, with null for empty cells.
    return Response::json(QJsonObject{
        {"range", NativeGoogleFilesInput::quotedRange(tab, cells)}, {"majorDimension", "ROWS"}, {"values", rows}});
}

Response GoogleFilesModule::presentation(const Request& request)
{
    if (auto refused = refuse(request, {QStringLiteral("slides")}))
        return *refused;
    const QString id = request.params.value(QStringLiteral("id"));
    const Entry* entry = find(id);
    if (!entry || entry->mimeType != slidesType)
        return Response::error(404, QStringLiteral("Presentation not found."));
    const auto text = [](const QString& content) {
        return QJsonObject{
            {"shape",
             QJsonObject{
                 {"text", QJsonObject{{"textElements",
                                       QJsonArray{QJsonObject{{"textRun", QJsonObject{{"content", content}}}}}}}}}}};
    };
    QJsonArray slides;
    // The ids run from slide_1 to slide_12. A client passes one as the page of a thumbnail
    // request, where it becomes the name of the picture.
    for (int s = 1; s <= slideCount; ++s) {
        QJsonArray elements{text(QStringLiteral("Slide %1 title\n").arg(s)),
                            text(QStringLiteral("Talking points for slide %1.\n").arg(s))};
        // On the second slide one text sits inside a group, so a reader that looks only at the top
        // elements misses it.
        if (s == 2)
            elements.append(QJsonObject{
                {"elementGroup", QJsonObject{{"children", QJsonArray{text(QStringLiteral("Grouped note\n"))}}}}});
        slides.append(QJsonObject{{"objectId", QStringLiteral("slide_%1").arg(s)}, {"pageElements", elements}});
    }
    return Response::json(QJsonObject{{"presentationId", id}, {"title", entry->name}, {"slides", slides}});
}

Response GoogleFilesModule::thumbnail(const Request& request)
{
    if (auto refused = refuse(request, {QStringLiteral("slides")}))
        return *refused;
    const QString id = request.params.value(QStringLiteral("id"));
    const QString page = request.params.value(QStringLiteral("page"));
    if (!find(id))
        return Response::error(404, QStringLiteral("Presentation not found."));
    QString base = server_->baseUrl().toString();
    // picturePath() starts with a slash, so those at the end of the base are removed to avoid
    // doubling. The loop also ends when nothing is left.
    while (base.endsWith(u'/'))
        base.chop(1);
    // The bad address wins when both switches are set. Otherwise the file name is the page, or
    // bomb, which picture() recognises.
    const QString address = badThumbnailAddress ? QStringLiteral("ftp://pictures.example/slide.png")
                                                : base + picturePath() + (bombThumbnail ? QStringLiteral("bomb") : page)
                                                      + QStringLiteral(".png");
    // The size is the one in which picture() draws ordinary slides, so the two must change
    // together.
    return Response::json(QJsonObject{{"contentUrl", address}, {"width", 800}, {"height", 450}});
}

Response GoogleFilesModule::picture(const Request& request)
{
    QString name = request.params.value(QStringLiteral("name"));
    if (!name.endsWith(u".png"))
        return Response::error(404, QStringLiteral("Not found."));
    // Removes the four characters of the extension that was just checked, which leaves the label
    // or the word bomb.
    name.chop(4);
    Response response;
    response.headers = {{"Content-Type", "image/png"}};
    // Underscores become spaces, so slide_3.png shows the label slide 3. The name bomb is compared
    // first and gets the picture with the false size.
    response.body = name == u"bomb" ? bomb() : png(name.replace(u'_', u' '), QSize(800, 450));
    return response;
}

} // namespace tessary::standin
