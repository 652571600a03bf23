/*
 * Loads a Gmail conversation page by page, putting each further page in front of the messages
 * already held, and extends cut bodies on request. load fills thread_, loadRest fills extra_ by
 * message id, and shown lays the second over the first, so thread_ keeps the message as its page
 * brought it. Both requests go through read_, whose generation tells a rest that a reload has
 * overtaken it, and busy_ names the message being extended. The other functions derive titles,
 * links, sender names, dates and address lines from the records.
 */
#include "TessaryCore/google/GmailThreadStore.h"

#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/google/GoogleCommunicationPresentation.h"

#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <QUrlQuery>

namespace tessary {

GmailThreadStore::GmailThreadStore(GoogleCommunicationClient& client, QString id, QString token, QString account,
                                   TokenSource tokens, QObject* parent)
    : ChangeNotifier(parent), client_(client), id_(std::move(id)), token_(std::move(token)),
      account_(std::move(account)), tokens_(std::move(tokens))
{
    // This reads the member tokens_, since the parameter was already moved from in the initializer
    // list.
    read_.account(tokens_).onFailure(
        QStringLiteral("Couldn’t load this conversation. Check your connection and try again."));
}

// The store is tied to the token it was built with. Once the source gives another token, or none,
// load and loadRest return without sending a request.
bool GmailThreadStore::sessionHolds() const
{
    const auto now = tokens_();
    return now && *now == token_;
}

// The result refers either to the argument or to an entry of extra_, so it must not outlive the
// argument or a change to extra_.
const NativeGmailMessage& GmailThreadStore::shown(const NativeGmailMessage& message) const
{
    const auto it = extra_.constFind(message.id);
    return it == extra_.cend() ? message : *it;
}

// With more false the conversation is read again from offset 0, even while another load runs. With
// more true the call does nothing unless a next offset is held and no load is running.
QCoro::Task<> GmailThreadStore::load(bool more, CancellationToken cancel)
{
    if (!sessionHolds() || cancel.isCancelled())
        co_return;
    qint64 offset = 0;
    if (more) {
        if (loading() || !thread_ || !thread_->next_offset)
            co_return;
        offset = *thread_->next_offset;
    }
    // The load replaces what a rest under way would extend.
    busy_.reset();
    auto request = client_.gmailThread(id_, offset, token_);
    co_await read_.run(std::move(request), std::move(cancel), [&](NativeGmailThread& page) {
        std::vector<NativeGmailMessage> shownMessages;
        if (more && thread_)
            shownMessages = std::move(thread_->messages);
        // The count, like emptyPage below, has to be taken before merge, which receives both lists
        // by move.
        const size_t shownCount = shownMessages.size();
        const bool emptyPage = page.messages.empty();
        auto messages = merge(std::move(page.messages), std::move(shownMessages));
        std::optional<qint64> next;
        // A next offset is kept only if the page made progress; otherwise the same page could be
        // asked for again and again. With 20 messages shown, a page holding only known ones leaves
        // the merged size at 20 and ends the paging, as does a next offset that is not beyond the
        // one just asked for.
        if (!emptyPage && !(more && messages.size() <= shownCount) && page.next_offset && *page.next_offset > offset)
            next = page.next_offset;
        thread_ = NativeGmailThread{std::move(messages), page.total_messages, next};
        // Extended bodies belong to the messages just replaced; left in place, they would hide the
        // reloaded ones in shown. A further page keeps them.
        if (!more)
            extra_.clear();
    });
}

// The message is taken by value because thread_ and extra_ can change while the request runs. Its
// body and next_offset are what the rest is joined to, so a second rest must be given the message
// as shown returns it, not the copy in thread_.
QCoro::Task<> GmailThreadStore::loadRest(NativeGmailMessage message, CancellationToken cancel)
{
    if (busy_ || loading() || !sessionHolds() || !message.next_offset || cancel.isCancelled())
        co_return;
    const qint64 offset = *message.next_offset;
    // A reload of the thread started meanwhile makes the rest stale.
    const qint64 own = read_.generation().value();
    busy_ = message.id;
    emit changed();

    const QString failed = QStringLiteral("Couldn’t load the rest of this message. Try again.");
    auto request = client_.gmailMessage(message.id, offset, token_);
    auto reading = read_.act(
        std::move(request), std::move(cancel),
        [&](NativeGmailMessage& rest) {
            if (!read_.generation().isCurrent(own))
                return;
            // A rest in another format would mix HTML into text or the other way round.
            if (rest.body_format != message.body_format) {
                read_.setError(failed);
                return;
            }
            NativeGmailMessage extended = rest;
            const QString more = rest.body.value_or(QString());
            extended.body = message.body.value_or(QString()) + more;
            // Reading goes on only if text arrived and the offset moved ahead: after a request at
            // 5000, a next offset of 9000 is kept, while 5000 or an empty body ends it.
            extended.next_offset =
                !more.isEmpty() && rest.next_offset && *rest.next_offset > offset ? rest.next_offset : std::nullopt;
            // A rest that leaves out the attachments must not make those already known disappear.
            if (!rest.attachments)
                extended.attachments = message.attachments;
            // An earlier extension of the same message is replaced, and its text is already part
            // of the new body if that extension was passed in.
            extra_.insert(message.id, std::move(extended));
        },
        [&](const std::exception_ptr&) {
            return read_.generation().isCurrent(own) ? std::optional(failed) : std::nullopt;
        });
    // The store may be destroyed during the wait, so ownerAlive is asked before any member is
    // touched, and the && below keeps that order.
    auto read = co_await guardedAwait(this, std::move(reading));
    // The mark ends whatever became of the rest (another account's too), unless a reload took it over.
    if (read.ownerAlive() && read_.generation().isCurrent(own)) {
        busy_.reset();
        emit changed();
    }
}

// Puts the page before the shown messages and drops page entries whose id is already shown, so the
// shown copy wins: page a, b with shown b, c gives a, b, c, where b is the shown one. An id
// repeated within the page keeps its first entry.
std::vector<NativeGmailMessage> GmailThreadStore::merge(std::vector<NativeGmailMessage> page,
                                                        std::vector<NativeGmailMessage> shownMessages)
{
    QSet<QString> seen;
    seen.reserve(qsizetype(shownMessages.size() + page.size()));
    for (const auto& m : shownMessages)
        seen.insert(m.id);
    std::vector<NativeGmailMessage> out;
    out.reserve(page.size() + shownMessages.size());
    for (auto& m : page) {
        if (seen.contains(m.id))
            continue;
        seen.insert(m.id);
        out.push_back(std::move(m));
    }
    for (auto& m : shownMessages)
        out.push_back(std::move(m));
    return out;
}

QString GmailThreadStore::title() const
{
    if (thread_ && !thread_->messages.empty() && thread_->messages.front().subject)
        return *thread_->messages.front().subject;
    return QStringLiteral("(No subject)");
}

// This is the total reported with the last page, not the number of messages held, and it is 0
// before the first load.
QString GmailThreadStore::countText() const
{
    const qint64 n = thread_ ? thread_->total_messages : 0;
    return QString::number(n) + (n == 1 ? QStringLiteral(" message") : QStringLiteral(" messages"));
}

QuibbHandoff GmailThreadStore::handoff() const
{
    QuibbHandoff h;
    h.question = QStringLiteral("Help me with this Gmail conversation.");
    h.title = title();
    QuibbSourceReference source;
    source.source = QuibbSourceReference::Source::gmail;
    source.id = id_;
    h.source = source;
    h.behavior = QuibbHandoff::Behavior::attachToDraft;
    return h;
}

// Scheme, host and port come from webHost, while its path, query and fragment are replaced. A host
// address without a host name gives no link.
std::optional<QUrl> GmailThreadStore::webURL(const QUrl& webHost) const
{
    if (!webHost.isValid() || webHost.host().isEmpty())
        return std::nullopt;
    QUrl url = webHost;
    url.setPath(QStringLiteral("/mail/u/"));
    QUrlQuery query;
    // The account is encoded beforehand because QUrlQuery leaves a plus sign as it is, which form
    // decoding reads as a space; here it goes out as %2B.
    query.addQueryItem(QStringLiteral("authuser"), QString::fromUtf8(QUrl::toPercentEncoding(account_)));
    url.setQuery(query);
    url.setFragment(QStringLiteral("all/") + id_);
    return url.isValid() ? std::optional<QUrl>(url) : std::nullopt;
}

// The parsed identities go before the raw header, and only the first "from" entry counts, by its
// name or else its email.
QString GmailThreadStore::senderName(const NativeGmailMessage& message)
{
    if (message.identities) {
        const auto it = message.identities->find(QStringLiteral("from"));
        if (it != message.identities->end() && !it->second.empty()) {
            const auto& first = it->second.front();
            return first.name.isEmpty() ? first.email : first.name;
        }
    }
    return headerSender(message.from);
}

QString GmailThreadStore::headerSender(const std::optional<QString>& header)
{
    const QString from = header.value_or(QStringLiteral("Unknown sender")).trimmed();
    const qsizetype angle = from.indexOf(u'<');
    // An angle bracket at position 0 means there is no name in front, so the header is returned
    // whole.
    if (angle > 0) {
        QString name = from.left(angle).trimmed();
        // The size check keeps a lone quote mark, which both starts and ends the name, from being
        // taken for a pair.
        if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
            name = name.mid(1, name.size() - 2);
        if (!name.isEmpty())
            return name;
    }
    return from;
}

std::optional<QDateTime> GmailThreadStore::messageDate(const std::optional<QString>& text)
{
    if (const auto instant = GoogleCommunicationPresentation::instant(text))
        return instant;
    if (!text)
        return std::nullopt;
    // "EEE, d MMM yyyy HH:mm:ss Z" or "d MMM yyyy HH:mm:ss Z", read in the POSIX locale.
    static const QRegularExpression header(QStringLiteral(
        "^(?:(Mon|Tue|Wed|Thu|Fri|Sat|Sun), )?(\\d{1,2}) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
        "(\\d{4}) (\\d{2}):(\\d{2}):(\\d{2}) ([+-])(\\d{2})(\\d{2})$"));
    // The weekday is matched but not compared with the date, and a zone written as a name, such as
    // GMT, does not match.
    const auto m = header.match(*text);
    if (!m.hasMatch())
        return std::nullopt;
    static const QStringList months{QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                                    QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"),
                                    QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                                    QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    const QDate date(m.captured(4).toInt(), int(months.indexOf(m.captured(3))) + 1, m.captured(2).toInt());
    const QTime time(m.captured(5).toInt(), m.captured(6).toInt(), m.captured(7).toInt());
    // The offset is in seconds east of UTC: "-0730" gives (7 * 60 + 30) * 60 * -1 = -27000.
    const int offset = (m.captured(9).toInt() * 60 + m.captured(10).toInt()) * 60 * (m.captured(8) == u'-' ? -1 : 1);
    if (!date.isValid() || !time.isValid() || m.captured(10).toInt() > 59)
        return std::nullopt;
    return QDateTime(date, time, QTimeZone(offset));
}

// Any key other than "to" and "cc" selects the From header. To and Cc need their header even when
// identities exist, whereas From falls back to "Unknown sender". Identities found under the key
// are preferred to the header text.
std::optional<QString> GmailThreadStore::addressLine(const NativeGmailMessage& message, const QString& key)
{
    const std::optional<QString>* header = key == QStringLiteral("to")   ? &message.to
                                           : key == QStringLiteral("cc") ? &message.cc
                                                                         : &message.from;
    const bool isFrom = header == &message.from;
    if (!isFrom && !*header)
        return std::nullopt;
    const QString prefix = isFrom                        ? QStringLiteral("From ")
                           : key == QStringLiteral("to") ? QStringLiteral("To ")
                                                         : QStringLiteral("Cc ");
    if (message.identities) {
        const auto it = message.identities->find(key);
        if (it != message.identities->end()) {
            QStringList parts;
            for (const auto& identity : it->second)
                parts << identity.display();
            return prefix + parts.join(QStringLiteral(", "));
        }
    }
    return prefix + header->value_or(QStringLiteral("Unknown sender"));
}

} // namespace tessary
