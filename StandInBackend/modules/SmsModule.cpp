/*
 * Plays the texting service: the state of an account's number, its threads, their messages and the
 * read mark. Every handler starts with refuse(), which either answers a scripted failure or finds
 * the account, and then works on that account's entry in numbers_ or threads_. Enabling a number
 * fills in made-up threads and starts an activation that summary() completes after a set number of
 * reads. Picture links are fixed while the threads are filled in, so serveFiles() has to run
 * before the first enable if they are to point at the local file server.
 */
#include "StandInBackend/modules/SmsModule.h"

#include "StandInBackend/modules/PhoneCallModule.h"
#include "StandInBackend/modules/PngBytes.h"

#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>

namespace tessary::standin {

namespace {

// Draws a disc 80 pixels wide in the middle of a 160 by 120 picture, so pictures differ only by
// the disc's colour.
QByteArray picturePNG(const QColor& colour)
{
    QImage image(160, 120, QImage::Format_RGB32);
    image.fill(QColor(0xF4, 0xEF, 0xE6));
    QPainter painter(&image);
    painter.setBrush(colour);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRect(40, 20, 80, 80));
    // The painter has to be finished with the image before its pixels are encoded.
    painter.end();
    return pngBytes(image);
}

// Counts back from a fixed moment, not the real clock, so every run gives the same times. stamp(7)
// is 15:00:00Z on the base day.
QString stamp(int minutesAgo)
{
    const QDateTime base(QDate(2026, 3, 4), QTime(15, 7), QTimeZone::utc());
    return base.addSecs(-60LL * minutesAgo).toString(Qt::ISODate);
}

// The unread flag belongs to the thread, so all messages of one thread carry the same value.
QJsonObject messageJSON(const QString& peer, const SmsModule::Message& m, bool unread)
{
    return QJsonObject{{"message_id", m.id},
                       {"peer", peer},
                       {"direction", m.direction},
                       {"body", m.body},
                       {"media_urls", QJsonArray::fromStringList(m.media)},
                       {"status", m.status},
                       {"unread", unread},
                       {"timestamp", m.timestamp}};
}

// "<kind>:<offset>", the only cursors this module hands out.
std::optional<int> offsetOf(const QString& cursor, QChar kind)
{
    // Three characters are the least a cursor can have: kind, colon and one digit. The length is
    // tested first so that both index reads stay in range. With kind 'm', "m:50" gives 50, while
    // "t:50" gives nothing.
    if (cursor.size() < 3 || cursor[0] != kind || cursor[1] != u':')
        return std::nullopt;
    bool ok = false;
    const int offset = cursor.mid(2).toInt(&ok);
    // Text that is no number, a number too large for int and a negative one are all turned down,
    // so callers can use the offset without checking its sign.
    return ok && offset >= 0 ? std::optional(offset) : std::nullopt;
}

} // namespace

void SmsModule::install(StandInServer& server)
{
    server_ = &server;
    held.route(server, "GET", QStringLiteral("/api/v1/sms/number"), [this](const Request& r) { return summary(r); });
    for (const char* action : {"enable", "disable", "release"}) {
        const QString name = QString::fromLatin1(action);
        // The name is captured by value because the handler runs long after this turn of the loop
        // has ended.
        held.route(server, "POST", QStringLiteral("/api/v1/sms/number/") + name,
                   [this, name](const Request& r) { return change(r, name); });
    }
    held.route(server, "GET", QStringLiteral("/api/v1/sms/threads"),
               [this](const Request& r) { return threadList(r); });
    held.route(server, "GET", QStringLiteral("/api/v1/sms/threads/messages"),
               [this](const Request& r) { return messageList(r); });
    held.route(server, "POST", QStringLiteral("/api/v1/sms/threads/read"),
               [this](const Request& r) { return markRead(r); });
}

QUrl SmsModule::serveFiles(const QSslConfiguration& tls)
{
    // An empty URL means that listening failed; it is handed to the caller and no pictures are put
    // up.
    const QUrl base = files_.listen(tls);
    if (base.isEmpty())
        return base;
    // These paths are repeated in seedThreads() and have to match there.
    files_.put(QStringLiteral("/sms/harbor.png"), "image/png", picturePNG(QColor(0x2D, 0x6A, 0x8F)));
    files_.put(QStringLiteral("/sms/garden.png"), "image/png", picturePNG(QColor(0x4F, 0x8A, 0x4B)));
    return base;
}

QString SmsModule::mediaBase() const
{
    // Names under .invalid are reserved and never resolve, so without the file server the links
    // are well formed but lead nowhere.
    return files_.isListening() ? files_.baseUrl().toString() : QStringLiteral("https://media.invalid");
}

// Returns the answer to send, or nothing once user is set. On a refusal user is left as it was, so
// callers must return before using it.
std::optional<Response> SmsModule::refuse(const Request& request, QUuid& user)
{
    // Takes the first entry that fits, which need not be the front one. An entry with an empty
    // path fits any path of its method. Scripted failures come before authentication, so a request
    // without a valid session uses one up too.
    for (auto it = failures_.begin(); it != failures_.end(); ++it) {
        if (it->method != request.method || (!it->path.isEmpty() && it->path != request.path))
            continue;
        // Copied out before erase() invalidates the iterator. Erasing makes each entry fail one
        // request only.
        const int status = it->status;
        failures_.erase(it);
        Response r = Response::error(status, QStringLiteral("Texting is unavailable."));
        if (status == 401)
            r.headers.append(qMakePair(QByteArray("X-Tessary-Session-Invalid"), QByteArray("true")));
        return r;
    }
    const auto who = server_->authenticate(request);
    if (!who)
        return Response::unauthenticated(request);
    user = *who;
    return std::nullopt;
}

void SmsModule::seedThreads(const QUuid& user)
{
    std::vector<Thread>& list = threads_[user];
    // Enabling again therefore keeps the existing threads and their read marks. A thread added by
    // putThread() beforehand also keeps the made-up ones from being added.
    if (!list.empty())
        return;
    const QString peer = QString::fromLatin1(longThreadPeer);
    // Only these two peers are given contact names here; the 28 numbers further down get none.
    server_->module<PhoneCallModule>().addContact(user, peer, QStringLiteral("Maya Chen"));
    server_->module<PhoneCallModule>().addContact(user, QStringLiteral("+12125550142"), QStringLiteral("Jon Park Lee"));
    const QString media = mediaBase();
    Thread talk{peer, {}, true};
    for (int i = 0; i < longThreadMessages; ++i) {
        // One message in three is outbound: indexes 1, 4, 7 and so on.
        const bool outbound = i % 3 == 1;
        // Messages are built oldest first, seven minutes apart. Ids count from 0 and texts from 1,
        // so "m-0000" reads "Message 1", and the last message is seven minutes before the base
        // time.
        Message m{QStringLiteral("m-%1").arg(i, 4, 10, QChar(u'0')),
                  outbound ? QStringLiteral("outbound") : QStringLiteral("inbound"),
                  QStringLiteral("Message %1 about the harbour walk").arg(i + 1),
                  {},
                  outbound ? QStringLiteral("delivered") : QStringLiteral("received"),
                  stamp((longThreadMessages - i) * 7)};
        // Two messages carry two links each, one to a served picture and one of another shape:
        // plain http here, a user name in the address below. The odd link comes first here and
        // last there.
        if (i == longThreadMessages - 2)
            m.media =
                QStringList{QStringLiteral("http://plain.invalid/1.png"), media + QStringLiteral("/sms/harbor.png")};
        if (i == longThreadMessages - 40)
            m.media = QStringList{media + QStringLiteral("/sms/garden.png"),
                                  QStringLiteral("https://someone@media.invalid/x.png")};
        talk.messages.push_back(std::move(m));
    }
    // threadList() does not sort, so the order of insertion is the order listed. The threads are
    // added newest first: minutes old, then 26 hours, then three days and more.
    list.push_back(std::move(talk));
    list.push_back(Thread{QStringLiteral("+12125550142"),
                          {Message{QStringLiteral("j-1"),
                                   QStringLiteral("outbound"),
                                   QStringLiteral("Dinner at eight?"),
                                   {},
                                   QStringLiteral("outcome_unknown"),
                                   stamp(60 * 26)}},
                          false});
    // Gives the numbers +14155552000 to +14155552027, aged 3 to 30 days, and 30 threads in all.
    // The codes start at 100000 and rise by 7919, so the second is 107919. Every fourth thread is
    // unread, seven of these 28.
    for (int t = 0; t < 28; ++t) {
        const QString number = QStringLiteral("+1415555%1").arg(2000 + t);
        list.push_back(Thread{number,
                              {Message{QStringLiteral("x-%1").arg(t),
                                       QStringLiteral("inbound"),
                                       QStringLiteral("Your code is %1").arg(100000 + t * 7919),
                                       {},
                                       QStringLiteral("received"),
                                       stamp(60 * 24 * (3 + t))}},
                              t % 4 == 0});
    }
}

// Puts the thread at the top of the list in place of an earlier one with the same peer. It must
// hold at least one message, because threadList() reads the last one for its preview.
void SmsModule::putThread(const QUuid& user, Thread thread)
{
    std::vector<Thread>& list = threads_[user];
    // Has to come before the insert, which moves the thread away and with it the peer compared
    // here.
    std::erase_if(list, [&](const Thread& t) { return t.peer == thread.peer; });
    list.insert(list.begin(), std::move(thread));
}

Response SmsModule::summary(const Request& request)
{
    QUuid user;
    if (auto refused = refuse(request, user))
        return *refused;
    Number& n = numbers_[user];
    // The count goes down only while the number is activating, since && stops before the decrement
    // otherwise. With activatingReads at 2, two reads still answer "activating" and the third
    // answers "enabled".
    if (n.readiness == QLatin1String("activating") && n.activatingReads-- <= 0)
        n.readiness = QStringLiteral("enabled");
    QJsonObject answer{{"available", true}, {"status", n.status}};
    // Number and readiness are left out of the answer when there are none, not sent as empty
    // strings.
    if (!n.number.isEmpty())
        answer.insert(u"number", n.number);
    if (!n.readiness.isEmpty())
        answer.insert(u"sms_readiness", n.readiness);
    return Response::json(answer);
}

Response SmsModule::change(const Request& request, const QString& action)
{
    QUuid user;
    if (auto refused = refuse(request, user))
        return *refused;
    Number& n = numbers_[user];
    if (action == QLatin1String("enable")) {
        // A disabled number is still held, so enabling it again brings back the same one. Only
        // after a release is nextNumber handed out again.
        if (n.number.isEmpty())
            n.number = nextNumber;
        n.status = QStringLiteral("connected");
        n.readiness = QStringLiteral("activating");
        // Enabling restarts the activation, even for a number that was already enabled.
        n.activatingReads = activatingPolls;
        seedThreads(user);
    } else if (action == QLatin1String("disable")) {
        n.status = QStringLiteral("disabled");
        n.readiness.clear();
    } else {
        const auto body = request.jsonObject();
        // The empty number is tested first: a body without "number" reads as an empty string and
        // would otherwise equal it.
        if (n.number.isEmpty() || !body || body->value(u"number").toString() != n.number)
            return Response::error(409, QStringLiteral("That number is not yours to release."));
        // Resets the number only. The threads stay and are there again after the next enable.
        n = Number{};
    }
    return Response::json(QJsonObject{{"ok", true}});
}

Response SmsModule::threadList(const Request& request)
{
    QUuid user;
    if (auto refused = refuse(request, user))
        return *refused;
    // QUrlQuery does not read "+" as a space, so a phone number arrives whole whether its plus
    // sign is sent plain or as %2B.
    const QString query = request.query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded);
    const QString cursor = request.query.queryItemValue(QStringLiteral("cursor"), QUrl::FullyDecoded);
    int offset = 0;
    if (!cursor.isEmpty()) {
        const auto parsed = offsetOf(cursor, u't');
        if (!parsed)
            return Response::error(400, QStringLiteral("Unknown cursor."));
        offset = *parsed;
    }
    // The pointers refer into the account's own list, so that list must not change until the page
    // is built.
    std::vector<const Thread*> found;
    for (const Thread& t : threads_[user]) {
        bool matches = query.isEmpty() || t.peer.contains(query);
        // Bodies are searched in the latest 200 messages only.
        const size_t from = t.messages.size() > 200 ? t.messages.size() - 200 : 0;
        for (size_t i = from; !matches && i < t.messages.size(); ++i)
            matches = t.messages[i].body.contains(query, Qt::CaseInsensitive);
        if (matches)
            found.push_back(&t);
    }
    QJsonArray page;
    // An offset past the end gives an empty page and a null cursor, not an error.
    for (int i = offset; i < int(found.size()) && i < offset + threadsPerPage; ++i) {
        const Thread& t = *found[size_t(i)];
        const Message& last = t.messages.back();
        page.append(QJsonObject{{"peer", t.peer},
                                {"timestamp", last.timestamp},
                                {"direction", last.direction},
                                {"preview", last.body},
                                {"unread", t.unread}});
    }
    QJsonObject answer{{"threads", page}};
    // The first page is asked for without a cursor and still gets a real one; from the second page
    // on the reader is handed the same cursor again and never reaches the end.
    if (repeatCursor && !cursor.isEmpty())
        answer.insert(u"next_cursor", cursor);
    else if (offset + threadsPerPage < int(found.size()))
        answer.insert(u"next_cursor", QStringLiteral("t:%1").arg(offset + threadsPerPage));
    else
        answer.insert(u"next_cursor", QJsonValue::Null);
    return Response::json(answer);
}

Response SmsModule::messageList(const Request& request)
{
    QUuid user;
    if (auto refused = refuse(request, user))
        return *refused;
    const QString peer = request.query.queryItemValue(QStringLiteral("peer"), QUrl::FullyDecoded);
    const QString cursor = request.query.queryItemValue(QStringLiteral("cursor"), QUrl::FullyDecoded);
    const Thread* thread = nullptr;
    for (const Thread& t : threads_[user])
        if (t.peer == peer)
            thread = &t;
    if (!thread)
        return Response::error(404, QStringLiteral("No such conversation."));
    // The offset counts from the newest message.
    int offset = 0;
    if (!cursor.isEmpty()) {
        const auto parsed = offsetOf(cursor, u'm');
        if (!parsed)
            return Response::error(400, QStringLiteral("Unknown cursor."));
        offset = *parsed;
    }
    const int total = int(thread->messages.size());
    // Pages run backwards through the thread, but each page lists its messages oldest first. With
    // 120 messages and pages of 50, offset 0 gives indexes 70 to 119, offset 50 gives 20 to 69,
    // and offset 100 gives 0 to 19 with a null cursor. An offset beyond the total makes both ends
    // 0 and the page empty.
    const int end = std::max(0, total - offset);
    const int begin = std::max(0, end - messagesPerPage);
    QJsonArray page;
    for (int i = begin; i < end; ++i)
        page.append(messageJSON(thread->peer, thread->messages[size_t(i)], thread->unread));
    QJsonObject answer{{"messages", page}};
    if (repeatCursor && !cursor.isEmpty())
        answer.insert(u"next_cursor", cursor);
    else if (begin > 0)
        answer.insert(u"next_cursor", QStringLiteral("m:%1").arg(offset + messagesPerPage));
    else
        answer.insert(u"next_cursor", QJsonValue::Null);
    return Response::json(answer);
}

Response SmsModule::markRead(const Request& request)
{
    QUuid user;
    if (auto refused = refuse(request, user))
        return *refused;
    const auto body = request.jsonObject();
    // A missing body or number leaves the peer empty, which matches none of the made-up threads
    // and ends in the 404.
    const QString peer = body ? body->value(u"number").toString() : QString();
    for (Thread& t : threads_[user])
        if (t.peer == peer) {
            // Marking a thread that is already read succeeds as well.
            t.unread = false;
            return Response::json(QJsonObject{{"ok", true}});
        }
    return Response::error(404, QStringLiteral("No such conversation."));
}

} // namespace tessary::standin
