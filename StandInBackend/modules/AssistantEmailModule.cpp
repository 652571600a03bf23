/*
 * Plays an email mailbox whose threads, attachments and timestamps are generated from a thread's
 * index, so a user's Mailbox record is the main state that changes. Each handler calls refuse()
 * first, which spends a scripted failure or finds the user. Usually saveUsername() picks the
 * address, enable() locks it and opens the inbox, and disable() or deleteInbox() take that back to
 * different degrees. attachment() hands out download URLs, and their paths must match those
 * serveFiles() fills on a separate file server. install() must come before anything that uses the
 * server pointer.
 */
#include "StandInBackend/modules/AssistantEmailModule.h"

#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/PhoneCallModule.h"
#include "StandInBackend/modules/PngBytes.h"
#include "TessaryCore/base/InternetDateTime.h"

#include <QImage>
#include <QJsonArray>
#include <QPainter>
#include <QRegularExpression>

namespace tessary::standin {

namespace {

const QString threadsRoot = QStringLiteral("/api/v1/email/threads");
const QString connectionRoot = QStringLiteral("/api/v1/connections/agentmail");

// A one-page PDF that says `text`, with a cross-reference table that adds up.
QByteArray pdfSaying(const QByteArray& text)
{
    // The text goes unescaped into a PDF string in parentheses, so callers pass text without
    // backslashes or unbalanced parentheses.
    const QByteArray stream = "BT /F1 24 Tf 72 700 Td (" + text + ") Tj ET";
    // Position decides the object number: the first item becomes object 1. References such as "2 0
    // R" and the trailer's "/Root 1 0 R" depend on this order. The stream's /Length leaves out the
    // line breaks around it.
    const QList<QByteArray> objects{"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources "
                                    "<< /Font << /F1 5 0 R >> >> >>",
                                    "<< /Length " + QByteArray::number(stream.size()) + " >>\nstream\n" + stream
                                        + "\nendstream",
                                    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Taken before the object is written, so it points at the object's number. The first is 9,
        // the length of the header line.
        offsets << out.size();
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    // The table has one entry more than there are objects, because entry 0 is the head of the free
    // list. An entry must be exactly 20 bytes, which is why there is a space before each line
    // break and why offsets are padded to 10 digits.
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

QByteArray chartPNG()
{
    QImage image(240, 140, QImage::Format_RGB32);
    image.fill(QColor(0xF2, 0xF0, 0xE9));
    QPainter painter(&image);
    // Bars stand on y = 130 and grow upwards, 44 pixels apart and 30 wide. The last one covers x
    // from 196 to 226, inside the 240 pixels of the image.
    const int heights[] = {40, 70, 55, 100, 85};
    for (int i = 0; i < 5; ++i)
        painter.fillRect(20 + i * 44, 130 - heights[i], 30, heights[i], QColor(0x18, 0x2F, 0x3A));
    // Painting has to be finished before the image is encoded.
    painter.end();
    return pngBytes(image);
}

// An archive holding nothing: its end record alone.
QByteArray emptyZip()
{
    // The four signature bytes and 18 zero bytes make the 22-byte end record, with its entry
    // counts, sizes and comment length all zero.
    return QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');
}

const QByteArray notes =
    "# Notes for Thursday\n\n- Revenue up 12 %\n- Hiring: two engineers\n- <b>Tags stay text</b>\n";

// A filename of nullopt leaves the key out of the JSON, while an empty QString is sent as an empty
// name; both cases occur below.
struct Attachment {
    const char* id;
    std::optional<QString> filename;
    const char* type;
    bool textThumbnail = false;
};

// The ids are also the last part of the download paths, so an attachment added here needs a
// matching file in serveFiles(). Indexes other than 0 and 1, including -1, have no attachments.
std::vector<Attachment> attachmentsOf(int index)
{
    if (index == 0)
        return {{"a1", QStringLiteral("report.pdf"), "application/pdf"},
                {"a2", QStringLiteral("chart.png"), "image/png"},
                {"a3", QStringLiteral("notes.md"), "text/markdown", true},
                {"a4", QStringLiteral("archive.zip"), "application/zip"},
                {"a5", QStringLiteral("huge.bin"), "application/octet-stream"},
                {"a6", QStringLiteral("moved.pdf"), "application/pdf"},
                {"a7", QStringLiteral("tracked.txt"), "text/plain"}};
    // Names that are awkward to save under: a path leading upwards, an empty name, none at all, a
    // Windows device name, one with a NUL inside and one of 296 + 4 = 300 characters. The last has
    // an ordinary name, but its content is not UTF-8.
    if (index == 1)
        return {{"b1", QStringLiteral("../../.bashrc"), "text/plain"},
                {"b2", QString(), "application/octet-stream"},
                {"b3", std::nullopt, "image/jpeg"},
                {"b4", QStringLiteral("con"), "application/octet-stream"},
                {"b5", QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b.txt"), "text/plain"},
                {"b6", QString(296, u'n') + QStringLiteral(".txt"), "text/plain"},
                {"b7", QStringLiteral("latin-1.txt"), "text/plain"}};
    return {};
}

// Ids count from 1 and are padded to four digits: index 0 gives "th-0001" and index 3 gives
// "th-0004".
QString threadID(int index)
{
    // One id holds a slash and a question mark: it stays one escaped path segment.
    return index == 2 ? QStringLiteral("th/0003?odd") : QStringLiteral("th-%1").arg(index + 1, 4, 10, QChar(u'0'));
}

// Times are reckoned back from now, so threads come out newest first and the values shift from one
// request to the next. Index 1 lies 3 × 3600 + 600 seconds back, which is 3 hours 10 minutes;
// index 4 gets text that is no date.
QString stamp(int index)
{
    if (index == 4)
        return QStringLiteral("soon");
    return formatInternetDateTime(QDateTime::currentDateTimeUtc().addSecs(-qint64(index) * 3 * 3600 - 600));
}

const QStringList senders{QStringLiteral("Ana Lima <ana@example.com>"),
                          QStringLiteral("\"Ben Okafor\" <ben@example.com>"), QStringLiteral("orders@shop.example"),
                          QStringLiteral("Carla Diaz <carla@example.org>")};

// Thread 2 keeps only its id, time and count, so a reader meets a thread without subject, senders
// or preview. The count of 2 for thread 0 has to agree with the two messages detailAt() builds.
QJsonObject summaryAt(int index)
{
    QJsonObject t{{"thread_id", threadID(index)}, {"timestamp", stamp(index)}, {"message_count", index == 0 ? 2 : 1}};
    if (index == 0) {
        t.insert(u"subject", QStringLiteral("Quarterly report"));
        t.insert(u"senders", QJsonArray{senders[0]});
        t.insert(u"preview", QStringLiteral("Here are the files for Thursday."));
    } else if (index == 1) {
        t.insert(u"subject", QStringLiteral("Odd names"));
        t.insert(u"senders", QJsonArray{senders[1]});
        t.insert(u"preview", QStringLiteral("Files with names no folder should take."));
    } else if (index != 2) {
        t.insert(u"subject", QStringLiteral("Update #%1").arg(index));
        // Two neighbours from the list, wrapping at its end: index 3 takes the fourth sender and
        // then the first.
        t.insert(u"senders", QJsonArray{senders[index % senders.size()], senders[(index + 1) % senders.size()]});
        t.insert(u"preview", QStringLiteral("News for week %1 of the project.").arg(index));
    }
    return t;
}

QJsonObject attachmentJSON(const Attachment& a)
{
    QJsonObject o{{"attachment_id", QString::fromLatin1(a.id)}, {"content_type", QString::fromLatin1(a.type)}};
    if (a.filename)
        o.insert(u"filename", *a.filename);
    if (a.textThumbnail)
        o.insert(u"thumbnail", QJsonObject{{"type", "text"}, {"url", ""}, {"kind", "excerpt"}});
    // Sizes are declared for these two attachments alone; the others leave the reader to find out
    // while downloading. Both figures equal the length of the bytes serveFiles() puts up.
    if (QLatin1StringView(a.id) == u"a5")
        o.insert(u"size", AssistantEmailModule::hugeFileBytes);
    else if (QLatin1StringView(a.id) == u"a3")
        o.insert(u"size", notes.size());
    return o;
}

// Builds on the summary, so the list and the opened thread agree on subject and senders. `own` is
// the user's mailbox address, which becomes the recipient of the first message.
QJsonObject detailAt(int index, const QString& own)
{
    QJsonObject t = summaryAt(index);
    // This thread is answered without a messages key at all. It also has no senders, which the
    // next step reads.
    if (index == 2)
        return t;
    const QString from = t.value(u"senders").toArray().at(0).toString();
    QJsonObject first{{"message_id", threadID(index) + QStringLiteral("-m1")},
                      {"from", from},
                      {"to", QJsonArray{own}},
                      {"timestamp", t.value(u"timestamp")}};
    if (index == 0) {
        first.insert(u"cc", QJsonArray{senders[1]});
        first.insert(u"text",
                     QStringLiteral("Hi,\n\nHere are the files for Thursday: the report, the chart, my notes and "
                                    "the archive.\n<b>This stays plain text.</b>\n\nAna"));
    } else {
        // These threads carry their body under stripped_text and not under text, so both keys get
        // exercised.
        first.insert(u"stripped_text", t.value(u"preview"));
    }
    QJsonArray files;
    for (const Attachment& a : attachmentsOf(index))
        files.append(attachmentJSON(a));
    if (!files.isEmpty())
        first.insert(u"attachments", files);
    // Thread 0 also gets a reply from the user's own address, written in capitals: a reader that
    // wants to recognise it must compare addresses without regard to case.
    QJsonArray messages{first};
    if (index == 0)
        messages.append(QJsonObject{{"message_id", threadID(index) + QStringLiteral("-m2")},
                                    {"from", QStringLiteral("Quibb <%1>").arg(own.toUpper())},
                                    {"to", QJsonArray{from}},
                                    {"text", QStringLiteral("Thanks, Ana. I'll read them before Thursday.")},
                                    {"timestamp", t.value(u"timestamp")}});
    t.insert(u"messages", messages);
    return t;
}

// Compares against each generated id, which also covers the irregular one of thread 2. Gives -1
// for an unknown id, and callers check for that.
int indexOf(const QString& id)
{
    for (int i = 0; i < AssistantEmailModule::threadCount; ++i)
        if (threadID(i) == id)
            return i;
    return -1;
}

} // namespace

void AssistantEmailModule::install(StandInServer& server)
{
    server_ = &server;
    held.route(server, "GET", connectionRoot, [this](const Request& r) { return connectionRoute(r); });
    held.route(server, "POST", connectionRoot + QStringLiteral("/enable"),
               [this](const Request& r) { return enable(r); });
    held.route(server, "POST", connectionRoot + QStringLiteral("/delete-inbox"),
               [this](const Request& r) { return deleteInbox(r); });
    held.route(server, "DELETE", connectionRoot, [this](const Request& r) { return disable(r); });
    held.route(server, "GET", QStringLiteral("/auth/assistant-username"),
               [this](const Request& r) { return usernameRoute(r); });
    held.route(server, "PATCH", QStringLiteral("/auth/assistant-username"),
               [this](const Request& r) { return saveUsername(r); });
    held.route(server, "GET", threadsRoot, [this](const Request& r) { return list(r); });
    // The names in braces are the keys the handlers look up in request.params, so they have to
    // change together.
    held.route(server, "GET", threadsRoot + QStringLiteral("/{id}"), [this](const Request& r) { return thread(r); });
    held.route(server, "GET", threadsRoot + QStringLiteral("/{id}/attachments/{attachment}"),
               [this](const Request& r) { return attachment(r); });
    held.route(server, "GET", threadsRoot + QStringLiteral("/{id}/attachments/{attachment}/thumbnail"),
               [this](const Request& r) { return thumbnail(r); });
}

// Returns the base URL, or an empty one when listening failed, in which case no files are put up.
// Paths are "/files/", the thread's index, "/" and the attachment's id, just as attachment()
// composes them.
QUrl AssistantEmailModule::serveFiles(const QSslConfiguration& tls)
{
    const QUrl base = files_.listen(tls);
    if (base.isEmpty())
        return base;
    files_.put(QStringLiteral("/files/0/a1"), "application/pdf", pdfSaying("Quarterly report"));
    files_.put(QStringLiteral("/files/0/a2"), "image/png", chartPNG());
    files_.put(QStringLiteral("/files/0/a3"), "text/markdown", notes);
    files_.put(QStringLiteral("/files/0/a4"), "application/zip", emptyZip());
    files_.put(QStringLiteral("/files/0/a5"), "application/octet-stream", QByteArray(hugeFileBytes, 'x'));
    // The PDF called moved.pdf sits behind a redirect to the first attachment, given as an
    // absolute URL on the same file server.
    Response moved = Response::empty(302);
    moved.headers.append(qMakePair(QByteArray("Location"), QByteArray(base.toString().toUtf8() + "/files/0/a1")));
    files_.putAnswer(QStringLiteral("/files/0/a6"), moved);
    Response tracked;
    tracked.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/plain")));
    tracked.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("tracker=1; Path=/; Secure")));
    tracked.body = "A file that tries to leave a cookie.\n";
    files_.putAnswer(QStringLiteral("/files/0/a7"), tracked);
    for (const char* id : {"b1", "b2", "b3", "b4", "b5", "b6"})
        files_.put(QStringLiteral("/files/1/") + QLatin1StringView(id), "text/plain", "Nothing to see here.\n");
    // Text in another encoding than UTF-8: no text file can be made of it.
    files_.put(QStringLiteral("/files/1/b7"), "text/plain", "Caf\xe9 cr\xe8me\n");
    // No attachment leads to this path; attachment() gives it out only when downloadURLOverride
    // names it.
    files_.putEndless(QStringLiteral("/files/endless"), "application/octet-stream");
    return base;
}

// Creates a default record on first use. The const methods read through boxes_.value() instead,
// which returns a copy and stores nothing for an unknown user.
AssistantEmailModule::Mailbox& AssistantEmailModule::mailbox(const QUuid& user)
{
    return boxes_[user];
}

// Empty until a username has been chosen.
QString AssistantEmailModule::address(const Mailbox& box) const
{
    return box.username ? *box.username + u'@' + QLatin1StringView(domain) : QString();
}

// The first that applies wins: the unavailable switch, then a scripted answer, then the state of
// the record.
QJsonObject AssistantEmailModule::connection(const QUuid& user) const
{
    if (unavailable)
        return QJsonObject{{"status", "unavailable"}};
    const Mailbox box = boxes_.value(user);
    if (box.answered)
        return *box.answered;
    QJsonObject out{{"status", box.status}};
    // After disable() the inbox still exists, so its address is still reported as the account.
    // After deleteInbox() the same address appears as proposed_address.
    if (box.hasAccount)
        out.insert(u"account", address(box));
    else if (box.username)
        out.insert(u"proposed_address", address(box));
    return out;
}

// Replaces only what connection() reports, until a change to the mailbox clears it. hasAccount is
// untouched: a user merely scripted as "connected" passes the check in list() and gets an empty
// page.
void AssistantEmailModule::setConnection(const QUuid& user, const QJsonObject& connection)
{
    mailbox(user).answered = connection;
}

// Leads to the same state as saving a username and enabling the mailbox, but without checking the
// name's form or whether another user has it.
void AssistantEmailModule::activate(const QUuid& user, const QString& username)
{
    Mailbox& box = mailbox(user);
    box.username = username;
    box.locked = true;
    box.status = QStringLiteral("connected");
    box.hasAccount = true;
    box.answered.reset();
    seedContacts(user);
}

std::optional<QString> AssistantEmailModule::username(const QUuid& user) const
{
    return boxes_.value(user).username;
}

std::vector<QJsonObject> AssistantEmailModule::threads(const QUuid& user) const
{
    std::vector<QJsonObject> out;
    const Mailbox box = boxes_.value(user);
    if (!box.hasAccount)
        return out;
    for (int i = 0; i < threadCount; ++i)
        out.push_back(summaryAt(i));
    return out;
}

void AssistantEmailModule::seedContacts(const QUuid& user)
{
    // Ana is a saved contact; Ben and the others are known only by their mail.
    server_->module<PhoneCallModule>().addEmailContact(user, QStringLiteral("ana@example.com"),
                                                       QStringLiteral("Ana Lima (saved)"));
    server_->module<PhoneCallModule>().addEmailContact(user, QStringLiteral("carla@example.org"),
                                                       QStringLiteral("Carla Díaz"));
}

// Returns the answer to send, or nullopt with `user` filled in. A scripted failure is matched by
// HTTP method alone, whatever the route, and the first match is used up. It comes before the
// sign-in check, so it also hits requests without a session.
std::optional<Response> AssistantEmailModule::refuse(const Request& request, QUuid& user)
{
    for (auto it = failures_.begin(); it != failures_.end(); ++it) {
        if (it->first != request.method)
            continue;
        // Copied first, because erasing the entry invalidates the iterator; returning right after
        // keeps the loop from stepping on it.
        const int status = it->second;
        failures_.erase(it);
        Response r = Response::error(status, QStringLiteral("The mailbox is unavailable."));
        // A scripted 401 also carries the header that marks the session itself as invalid.
        if (status == 401)
            r.headers.append(qMakePair(QByteArray("X-Tessary-Session-Invalid"), QByteArray("true")));
        return r;
    }
    // A session that still authenticates is not enough: its account must exist too.
    const auto who = server_->authenticate(request);
    if (!who || !server_->accounts().account(*who))
        return Response::unauthenticated(request);
    user = *who;
    return std::nullopt;
}

Response AssistantEmailModule::connectionRoute(const Request& request)
{
    QUuid user;
    if (auto refused = refuse(request, user))
        return *refused;
    return Response::json(connection(user));
}

Response AssistantEmailModule::enable(const Request& request)
{
    QUuid user;
    if (auto refused = refuse(request, user))
        return *refused;
    const auto body = request.jsonObject();
    Mailbox& box = mailbox(user);
    // The username test matters: without one, address() is empty and would equal the missing
    // address of a body that names none.
    if (!body || !box.username || body->value(u"address").toString() != address(box))
        return Response::error(422, QStringLiteral("Choose a username first; the address must be the one offered."));
    box.locked = true;
    box.hasAccount = true;
    box.status = QStringLiteral("connected");
    box.answered.reset();
    seedContacts(user);
    // The flag serves one request. By now the change has been made, so a client that gets this 500
    // finds the mailbox connected when it reads the connection again.
    if (std::exchange(nextChangeFailsAfterApplying, false))
        return Response::error(500, QStringLiteral("Internal error"));
    return Response::json(connection(user));
}

// Changes the status but keeps the inbox. list() then answers 409, whereas findThread() asks only
// for hasAccount and still finds single threads. Calling it a second time succeeds again.
Response AssistantEmailModule::disable(const Request& request)
{
    QUuid user;
    if (auto refused = refuse(request, user))
        return *refused;
    Mailbox& box = mailbox(user);
    if (!box.hasAccount)
        return Response::error(409, QStringLiteral("The mailbox is not active."));
    box.status = QStringLiteral("disconnected");
    box.answered.reset();
    if (std::exchange(nextChangeFailsAfterApplying, false))
        return Response::error(500, QStringLiteral("Internal error"));
    return Response::empty(204);
}

// The body must repeat the inbox's address as confirmation. The username and its lock are left
// alone, so connection() offers the same address afterwards and enable() can open an inbox on it
// again.
Response AssistantEmailModule::deleteInbox(const Request& request)
{
    QUuid user;
    if (auto refused = refuse(request, user))
        return *refused;
    const auto body = request.jsonObject();
    Mailbox& box = mailbox(user);
    if (!body || !box.hasAccount || body->value(u"address").toString() != address(box))
        return Response::error(422, QStringLiteral("The address must be the inbox's."));
    // The inbox goes; the username stays reserved and permanent.
    box.hasAccount = false;
    box.status = QStringLiteral("inbox_deleted");
    box.answered.reset();
    if (std::exchange(nextChangeFailsAfterApplying, false))
        return Response::error(500, QStringLiteral("Internal error"));
    return Response::empty(204);
}

Response AssistantEmailModule::usernameRoute(const Request& request)
{
    QUuid user;
    if (auto refused = refuse(request, user))
        return *refused;
    const Mailbox& box = mailbox(user);
    QJsonObject out{{"locked", box.locked}};
    if (box.username)
        out.insert(u"username", *box.username);
    // The address is listed only while the inbox exists; a chosen name alone appears as username.
    if (box.hasAccount)
        out.insert(u"email", address(box));
    return Response::json(out);
}

Response AssistantEmailModule::saveUsername(const Request& request)
{
    QUuid user;
    if (auto refused = refuse(request, user))
        return *refused;
    const auto body = request.jsonObject();
    if (!body || !body->value(u"username").isString())
        return Response::error(422, QStringLiteral("username is required."));
    Mailbox& box = mailbox(user);
    if (box.locked)
        return Response::error(409, QStringLiteral("The username is permanent."));
    // Stored in lower case, as addresses are.
    const QString wanted = body->value(u"username").toString().toLower();
    // Anchoring makes the whole name match: "ana.b" passes, "ab" is too short and "ana b" fails on
    // the space. Capitals were lowered above, so "Ana" is accepted as "ana" and the comparisons
    // below ignore case.
    static const QRegularExpression allowed(QRegularExpression::anchoredPattern(QStringLiteral("[a-z0-9._-]{3,30}")));
    if (!allowed.match(wanted).hasMatch())
        return Response::error(422, QStringLiteral("Use 3–30 letters, numbers, dots, hyphens or underscores."));
    if (wanted == u"admin" || wanted == u"support" || wanted == u"postmaster")
        return Response::error(422, QStringLiteral("That username is reserved."));
    // The user's own record is skipped, so saving the same name again succeeds. A name counts as
    // taken once another user has saved it, even if that mailbox was never enabled.
    for (auto it = boxes_.cbegin(); it != boxes_.cend(); ++it)
        if (it.key() != user && it->username == wanted)
            return Response::error(409, QStringLiteral("That username is taken."));
    box.username = wanted;
    box.answered.reset();
    // Answers just as the GET route does. refuse() runs a second time in there and passes again,
    // since a scripted failure for PATCH would already have ended this request at the top.
    return usernameRoute(request);
}

// Gives nullopt for an unknown id and for a user without an inbox, so the routes answer 404 in
// both cases.
std::optional<QJsonObject> AssistantEmailModule::findThread(const QUuid& user, const QString& id) const
{
    const Mailbox box = boxes_.value(user);
    const int index = indexOf(id);
    if (!box.hasAccount || index < 0)
        return std::nullopt;
    return detailAt(index, address(box));
}

Response AssistantEmailModule::list(const Request& request)
{
    QUuid user;
    if (auto refused = refuse(request, user))
        return *refused;
    if (connection(user).value(u"status").toString() != u"connected")
        return Response::error(409, QStringLiteral("Turn on the assistant's email first."));
    const QString token = request.query.queryItemValue(QStringLiteral("page_token"), QUrl::FullyDecoded);
    int offset = 0;
    // Tests for the parameter's presence, not for its text: an empty page_token is refused with
    // 400, and only leaving it out gives the first page.
    if (request.query.hasQueryItem(QStringLiteral("page_token"))) {
        bool ok = false;
        offset = token.mid(1).toInt(&ok);
        if (!token.startsWith(u't') || !ok || offset < 0)
            return Response::error(400, QStringLiteral("Unknown page token."));
    }
    const std::vector<QJsonObject> all = threads(user);
    QJsonArray page;
    for (int i = offset; i < int(all.size()) && i < offset + threadsPerPage; ++i)
        page.append(all[std::size_t(i)]);
    QJsonObject out{{"threads", page}};
    // The first page, asked for without a token, still gets a regular one. From then on the token
    // sent is handed back unchanged, so a reader that follows it receives the same page over and
    // over.
    if (repeatPageToken && !token.isEmpty())
        out.insert(u"next_page_token", token);
    else if (offset + threadsPerPage < int(all.size()))
        out.insert(u"next_page_token", QStringLiteral("t%1").arg(offset + threadsPerPage));
    return Response::json(out);
}

Response AssistantEmailModule::thread(const Request& request)
{
    QUuid user;
    if (auto refused = refuse(request, user))
        return *refused;
    const auto found = findThread(user, request.params.value(QStringLiteral("id")));
    if (!found)
        return Response::error(404, QStringLiteral("Thread not found"));
    return Response::json(*found);
}

Response AssistantEmailModule::attachment(const Request& request)
{
    QUuid user;
    if (auto refused = refuse(request, user))
        return *refused;
    const QString id = request.params.value(QStringLiteral("id"));
    const QString attachmentID = request.params.value(QStringLiteral("attachment"));
    // May be -1 at this point; the findThread() check that follows turns that into a 404 before
    // the index is used.
    const int index = indexOf(id);
    if (!findThread(user, id))
        return Response::error(404, QStringLiteral("Thread not found"));
    bool known = false;
    for (const Attachment& a : attachmentsOf(index))
        known = known || QLatin1StringView(a.id) == attachmentID;
    if (!known)
        return Response::error(404, QStringLiteral("Attachment not found"));
    // The override comes after the checks, so an unknown thread or attachment is still answered
    // with 404.
    if (downloadURLOverride)
        return Response::json(QJsonObject{{"download_url", *downloadURLOverride}});
    // Without a running file server the URL points at the main server. The second attachment of
    // the first thread gets the path "/files/0/a2".
    const QString base = files_.isListening() ? files_.baseUrl().toString() : server_->baseUrl().toString();
    return Response::json(
        QJsonObject{{"download_url", base + QStringLiteral("/files/%1/%2").arg(index).arg(attachmentID)}});
}

Response AssistantEmailModule::thumbnail(const Request& request)
{
    QUuid user;
    if (auto refused = refuse(request, user))
        return *refused;
    const QString id = request.params.value(QStringLiteral("id"));
    if (!findThread(user, id))
        return Response::error(404, QStringLiteral("Thread not found"));
    // With a scripted size the attachment's id is not checked: any id within a thread that exists
    // gets this many bytes of filler.
    if (thumbnailBytes) {
        Response r;
        r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/plain")));
        r.body = QByteArray(*thumbnailBytes, 't');
        // Sent in chunks, the body comes without a declared length, so a reader can only count the
        // bytes as they arrive.
        r.chunked = thumbnailLengthUndeclared;
        return r;
    }
    // The one attachment with a preview is the one whose textThumbnail is set in attachmentsOf();
    // the two places have to agree.
    if (indexOf(id) != 0 || request.params.value(QStringLiteral("attachment")) != u"a3")
        return Response::error(404, QStringLiteral("No preview"));
    Response r;
    r.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray("text/plain")));
    // The limit counts bytes. The notes are shorter than 200 bytes, so for now the preview is the
    // whole text.
    r.body = notes.left(200);
    return r;
}

} // namespace tessary::standin
