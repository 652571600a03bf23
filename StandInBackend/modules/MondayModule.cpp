/*
 * Serves made-up board data over two GET routes, computing each board and item from its index on
 * every request, so nothing is stored and the same index gives the same record. A handler first
 * passes the request through ProviderGate, then walks the indices in order, filters the generated
 * records and cuts out one page. Page positions travel in the cursor as a count of matches to
 * skip, so the server remembers nothing between pages. The generators, the id arithmetic and its
 * reverse must stay in step, or ids handed out by one route stop resolving in the other. install
 * has to run before a handler does, since it sets the server pointer the gate check uses.
 */
#include "StandInBackend/modules/MondayModule.h"

#include "StandInBackend/modules/ProviderGate.h"

#include <QJsonArray>

namespace tessary::standin {

namespace {

// The generators index these tables with written-out moduli (8, 5, 4, 5 and 6), so a table that
// loses an entry needs its modulus lowered too, or the lookup reads past the end.
const char* const topics[] = {"Marketing", "Roadmap", "Hiring", "Launch", "Support", "Design", "Finance", "Events"};
const char* const kinds[] = {"plan", "tracker", "pipeline", "backlog", "calendar"};
const char* const statuses[] = {"Working on it", "Done", "Stuck", "Not started"};
// The empty last entry gives some items an owner field with no text.
const char* const people[] = {"Ada Lovelace", "Grace Hopper", "Alan Turing", "Katherine Johnson", ""};
const char* const tasks[] = {"Draft brief", "Review copy", "Book venue", "Ship build", "Call vendor", "Plan sprint"};

// Cursors carry an offset; the prefix makes them look as opaque as the real ones.
QString cursorFor(const QString& scope, int offset)
{
    return QStringLiteral("%1~%2").arg(scope).arg(offset);
}

// Gives -1 for a cursor of another scope, a malformed number or a negative one; callers treat any
// negative result as unknown. With scope "boards", "boards~25" gives 25 while "items~25" gives -1,
// so a cursor from one list does not page the other.
int offsetOf(const QString& cursor, const QString& scope)
{
    const QString prefix = scope + u'~';
    if (!cursor.startsWith(prefix))
        return -1;
    bool ok = false;
    const int offset = cursor.mid(prefix.size()).toInt(&ok);
    return ok && offset >= 0 ? offset : -1;
}

// Reverses boardID: "4107" gives 1, while "4108" falls between two ids and gives -1. The range
// check runs in 64 bits before the cast, so a huge id cannot wrap round to a valid index.
int boardIndexOf(const QString& id)
{
    bool ok = false;
    const qint64 number = id.toLongLong(&ok);
    if (!ok || number < 4100 || (number - 4100) % 7 != 0)
        return -1;
    const qint64 index = (number - 4100) / 7;
    return index < MondayModule::boardCount ? int(index) : -1;
}

} // namespace

// Ids start at 4100 and step by 7, so board 299, the last, is "6193". boardIndexOf repeats both
// numbers and has to change with them.
QString MondayModule::boardID(int index)
{
    return QString::number(4100 + qint64(index) * 7);
}

// The remainder is at most 2899, so a count stays within 600 to 3499. Board 8 gives 3112 % 2900 =
// 212, hence 812 items. The upper limit matters to item(), which sets aside 4000 ids per board.
int MondayModule::itemCount(int index)
{
    return 600 + (index * 389) % 2900;
}

// Topic and kind repeat together every 40 boards; the number at the end keeps names distinct.
// Every third board (index 2, 5, 8) has no description key at all, rather than an empty one.
QJsonObject MondayModule::board(int index)
{
    QJsonObject b{{"id", boardID(index)},
                  {"name", QStringLiteral("%1 %2 %3")
                               .arg(QLatin1StringView(topics[index % 8]), QLatin1StringView(kinds[index % 5]))
                               .arg(index + 1)},
                  {"url", QStringLiteral("https://tessary-demo.monday.com/boards/%1").arg(boardID(index))}};
    if (index % 3 != 2)
        b.insert("description", QStringLiteral("Shared board of the %1 team: what is planned, who owns it and when "
                                               "it is due.")
                                    .arg(QLatin1StringView(topics[index % 8]).toString().toLower()));
    return b;
}

// Board 2, item 6 gets id 9008006, status index 8 % 4 = 0 and due date 2026-09-15. Status must
// stay the first field, because boardPage filters on position 0.
QJsonObject MondayModule::item(int board, int index)
{
    // The stride of 4000 exceeds the largest item count, so ids of different boards cannot
    // collide.
    const QString id = QString::number(9000000 + qint64(board) * 4000 + index);
    // Days stop at 28, which makes each day valid in every month, February included.
    const int day = 1 + (index * 7) % 28;
    const int month = 1 + (index + board) % 12;
    QJsonArray fields{
        QJsonObject{{"id", "status"},
                    {"label", "Status"},
                    {"type", "status"},
                    {"text", QLatin1StringView(statuses[(index + board) % 4]).toString()}},
        QJsonObject{{"id", "person"},
                    {"label", "Owner"},
                    {"type", "people"},
                    {"text", QLatin1StringView(people[(index * 3 + board) % 5]).toString()}},
        QJsonObject{
            {"id", "date4"},
            {"label", "Due date"},
            {"type", "date"},
            {"text", index % 11 == 5
                         ? QString()
                         : QStringLiteral("2026-%1-%2").arg(month, 2, 10, QChar(u'0')).arg(day, 2, 10, QChar(u'0'))}},
        QJsonObject{{"id", "text"},
                    {"label", "Notes"},
                    {"type", "text"},
                    {"text", QStringLiteral("Item %1 of this board").arg(index + 1)}},
    };
    QJsonObject item{{"id", id},
                     {"name", QStringLiteral("%1 #%2").arg(QLatin1StringView(tasks[index % 6])).arg(index + 1)},
                     {"updated_at", "2026-12-01T10:00:00Z"},
                     {"fields", fields}};
    // Most items link to the provider; a few carry links the reader must not open.
    if (index % 13 == 4)
        item.insert("url",
                    QStringLiteral("http://tessary-demo.monday.com/boards/%1/pulses/%2").arg(boardID(board), id));
    else if (index % 13 == 9)
        item.insert("url", QStringLiteral("https://evilmonday.com/boards/%1").arg(boardID(board)));
    else if (index % 13 != 0)
        item.insert("url",
                    QStringLiteral("https://tessary-demo.monday.com/boards/%1/pulses/%2").arg(boardID(board), id));
    return item;
}

void MondayModule::install(StandInServer& server)
{
    // The routes below capture this module by pointer, so it has to live as long as the server can
    // still call them.
    server_ = &server;
    server.route("GET", QStringLiteral("/api/v1/monday/boards"), [this](const Request& r) { return boards(r); });
    server.route("GET", QStringLiteral("/api/v1/monday/boards/{id}"),
                 [this](const Request& r) { return boardPage(r); });
}

// Answers a search by name, or the full list when the query is empty; the parameter itself must be
// present. Searching "road" matches 38 boards: the first page holds 25 with cursor "boards~25",
// the second holds 13 and no cursor.
Response MondayModule::boards(const Request& request)
{
    const auto gate = ProviderGate::check(*server_, request, QStringLiteral("monday"));
    if (gate.refusal)
        return *gate.refusal;
    if (!request.query.hasQueryItem(QStringLiteral("query")))
        return Response::error(422, QStringLiteral("query is required"));
    // Trimming makes a query of spaces count as empty, so it lists all boards and skips the
    // scripted empty pages.
    const QString query = request.query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded).trimmed();
    const QString sent = request.query.queryItemValue(QStringLiteral("cursor"), QUrl::FullyDecoded);
    int offset = 0;
    if (!sent.isEmpty()) {
        offset = offsetOf(sent, QStringLiteral("boards"));
        if (offset < 0) {
            // The fresh cursors of an empty search page count down to the results.
            const int emptyLeft = offsetOf(sent, QStringLiteral("empty"));
            if (emptyLeft < 0)
                return Response::error(400, QStringLiteral("Unknown cursor"));
            // With emptySearchPages at 3, the first request and the cursors "empty~2" and
            // "empty~1" each get an empty page. "empty~0" falls through and starts the real
            // results at offset 0.
            if (emptyLeft > 0)
                return Response::json(QJsonObject{{"boards", QJsonArray{}},
                                                  {"scope", "workspace"},
                                                  {"cursor", cursorFor(QStringLiteral("empty"), emptyLeft - 1)}});
            offset = 0;
        }
    } else if (!query.isEmpty() && emptySearchPages > 0) {
        return Response::json(QJsonObject{{"boards", QJsonArray{}},
                                          {"scope", "workspace"},
                                          {"cursor", cursorFor(QStringLiteral("empty"), emptySearchPages - 1)}});
    }
    QJsonArray page;
    int matched = 0;
    int next = -1;
    for (int i = 0; i < boardCount; ++i) {
        const QJsonObject b = board(i);
        if (!query.isEmpty() && !b.value("name").toString().contains(query, Qt::CaseInsensitive))
            continue;
        // The offset counts matches, not board numbers, so it only makes sense with the query that
        // produced it.
        if (matched++ < offset)
            continue;
        // The loop stops at the first match that no longer fits, which proves another page exists.
        // A last page that is exactly full therefore carries no cursor.
        if (page.size() == boardsPerPage) {
            next = offset + boardsPerPage;
            break;
        }
        page.append(b);
    }
    QJsonObject answer{{"boards", page}, {"scope", "workspace"}};
    // The scripted repeat wins over the real next cursor and applies even on the last page, so
    // following it never ends. A first request sends no cursor and still gets a normal one.
    if (repeatCursor && !sent.isEmpty())
        answer.insert("cursor", sent);
    else if (next >= 0)
        answer.insert("cursor", cursorFor(QStringLiteral("boards"), next));
    return Response::json(answer);
}

Response MondayModule::boardPage(const Request& request)
{
    const auto gate = ProviderGate::check(*server_, request, QStringLiteral("monday"));
    if (gate.refusal)
        return *gate.refusal;
    const int index = boardIndexOf(request.params.value(QStringLiteral("id")));
    if (index < 0)
        return Response::error(404, QStringLiteral("Board not found"));
    const QJsonArray labels{"Working on it", "Done", "Stuck", "Not started"};
    const QJsonObject header = board(index);
    // A lookup by item id ignores query, status and cursor. An id the board does not hold gives an
    // empty items list with the board header, not a 404.
    if (request.query.hasQueryItem(QStringLiteral("item_id"))) {
        const QString wanted = request.query.queryItemValue(QStringLiteral("item_id"), QUrl::FullyDecoded);
        QJsonArray items;
        for (int i = 0; i < itemCount(index); ++i) {
            const QJsonObject it = item(index, i);
            if (it.value("id").toString() == wanted) {
                items.append(it);
                break;
            }
        }
        return Response::json(QJsonObject{{"board", header}, {"items", items}, {"statuses", labels}});
    }
    const QString query = request.query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded);
    const QString status = request.query.queryItemValue(QStringLiteral("status"), QUrl::FullyDecoded);
    const QString sent = request.query.queryItemValue(QStringLiteral("cursor"), QUrl::FullyDecoded);
    // An absent cursor means the first page; only one that was sent and could not be read reaches
    // the 400 below.
    const int offset = sent.isEmpty() ? 0 : offsetOf(sent, QStringLiteral("items"));
    if (offset < 0)
        return Response::error(400, QStringLiteral("Unknown cursor"));
    QJsonArray page;
    int matched = 0;
    int next = -1;
    for (int i = 0; i < itemCount(index); ++i) {
        const QJsonObject it = item(index, i);
        if (!query.isEmpty() && !it.value("name").toString().contains(query, Qt::CaseInsensitive))
            continue;
        // Matches the status text exactly, including case, unlike the name search above. The
        // labels sent with each answer are spelled like the generated texts, so they work as
        // filter values.
        if (!status.isEmpty() && it.value("fields").toArray().at(0).toObject().value("text").toString() != status)
            continue;
        if (matched++ < offset)
            continue;
        if (page.size() == itemsPerPage) {
            next = offset + itemsPerPage;
            break;
        }
        page.append(it);
    }
    QJsonObject answer{{"board", header}, {"items", page}, {"statuses", labels}};
    if (repeatCursor && !sent.isEmpty())
        answer.insert("cursor", sent);
    else if (next >= 0)
        answer.insert("cursor", cursorFor(QStringLiteral("items"), next));
    return Response::json(answer);
}

} // namespace tessary::standin
