/*
 * Loads one Gmail conversation page by page and keeps the state a view shows: the merged messages,
 * extended bodies, an error text and the loading and busy marks. load puts a fetched page ahead of
 * the messages already held; loadRest appends the next part of one long body and stores the result
 * in m_extra, which shown then prefers to the page's copy. Both tie their answer to m_request and
 * the account token, so a late answer does not overwrite newer state. The other methods derive
 * texts, dates, a link and a handoff from that state or from a message.
 */
#include "TessaryCore/google/NativeGmailThreadModel.h"

#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/google/GoogleCommunicationPresentation.h"

#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <QUrlQuery>

namespace tessary {

NativeGmailThreadModel::NativeGmailThreadModel(GoogleCommunicationClient& client, QString id, QString token,
                                               QString account, TokenSource tokens, QObject* parent)
    : ChangeNotifier(parent), m_client(client), m_id(std::move(id)), m_token(std::move(token)),
      m_account(std::move(account)), m_tokens(std::move(tokens))
{
}

bool NativeGmailThreadModel::sessionHolds() const
{
    // The token source is asked anew on every call. No token, or one that differs from the token
    // given at construction, makes both loaders return before they send a request.
    const auto now = m_tokens();
    return now && *now == m_token;
}

// The reference points into m_extra or at the argument itself, so it must not be kept past the
// next load or loadRest, nor past the argument's own life.
const NativeGmailMessage& NativeGmailThreadModel::shown(const NativeGmailMessage& message) const
{
    const auto it = m_extra.constFind(message.id);
    return it == m_extra.cend() ? message : *it;
}

QCoro::Task<> NativeGmailThreadModel::load(bool more, CancellationToken cancel)
{
    if (!sessionHolds() || cancel.isCancelled())
        co_return;
    qint64 offset = 0;
    if (more) {
        // A further page needs an earlier one that named a next offset. A plain reload skips this
        // test, so it may start while another load is running and supersedes it.
        if (m_loading || !m_thread || !m_thread->next_offset)
            co_return;
        offset = *m_thread->next_offset;
    }
    // Advancing makes the answer to an earlier load or loadRest stale. That is also why m_busy is
    // cleared below: a superseded loadRest no longer owns m_request and will not clear it itself.
    m_request.advance();
    auto guard = GenerationGuard(this, {&m_request}).account(m_tokens).cancelledBy(std::move(cancel));
    m_loading = true;
    m_error.reset();
    m_busy.reset();
    emit changed();

    auto request = m_client.gmailThread(m_id, offset, m_token);
    auto page = co_await guardedAwait(std::move(guard), std::move(request));
    // Once the model is gone no member may be touched, not even to emit changed.
    if (!page.ownerAlive())
        co_return;
    if (page) {
        if (page.failed()) {
            m_error = QStringLiteral("Couldn’t load this conversation. Check your connection and try again.");
        } else {
            std::vector<NativeGmailMessage> shownMessages;
            if (more && m_thread)
                shownMessages = std::move(m_thread->messages);
            // The count and the emptiness are read before merge takes both vectors, as they are
            // moved from afterwards.
            const size_t shownCount = shownMessages.size();
            const bool emptyPage = page->messages.empty();
            auto messages = merge(std::move(page->messages), std::move(shownMessages));
            std::optional<qint64> next;
            // A next offset is kept only if the page brought something new and the offset moves
            // forward; otherwise loading more could repeat without end. After a request at offset
            // 50, a next offset of 50 is dropped, while 100 is kept if the merged list grew.
            if (!emptyPage && !(more && messages.size() <= shownCount) && page->next_offset
                && *page->next_offset > offset)
                next = page->next_offset;
            m_thread = NativeGmailThread{std::move(messages), page->total_messages, next};
            // A reload replaces the whole list, so bodies extended from the old one go with it; a
            // further page keeps them.
            if (!more)
                m_extra.clear();
        }
    }
    // A superseded load leaves the mark alone, because the newer load has set it and will clear
    // it.
    if (page.owns(&NativeGmailThreadModel::m_request))
        m_loading = false;
    emit changed();
}

// The body is extended from the message passed in, so fetching a third part needs the copy that
// shown returns, with its joined body and newer offset. The message is taken by value so that it
// lives through the await.
QCoro::Task<> NativeGmailThreadModel::loadRest(NativeGmailMessage message, CancellationToken cancel)
{
    if (m_busy || m_loading || !sessionHolds() || !message.next_offset || cancel.isCancelled())
        co_return;
    const qint64 offset = *message.next_offset;
    // m_request is not advanced here: a rest shares the generation of the load before it, and a
    // later load makes it stale.
    auto guard = GenerationGuard(this, {&m_request}).account(m_tokens).cancelledBy(std::move(cancel));
    m_busy = message.id;
    emit changed();

    auto request = m_client.gmailMessage(message.id, offset, m_token);
    auto rest = co_await guardedAwait(std::move(guard), std::move(request));
    if (!rest.ownerAlive())
        co_return;
    if (rest) {
        // A rest in another format would mix HTML into text or the other way round.
        if (rest.failed() || rest->body_format != message.body_format) {
            m_error = QStringLiteral("Couldn’t load the rest of this message. Try again.");
        } else {
            // Fields come from the new answer except the body, which is joined, the offset, which
            // is tested, and the attachments, which fall back to the earlier ones when the answer
            // has no list.
            NativeGmailMessage extended = *rest;
            const QString more = rest->body.value_or(QString());
            extended.body = message.body.value_or(QString()) + more;
            // An empty part or an offset that does not advance ends the message: from offset 1000,
            // a next offset of 2000 stays and 1000 is dropped.
            extended.next_offset =
                !more.isEmpty() && rest->next_offset && *rest->next_offset > offset ? rest->next_offset : std::nullopt;
            if (!rest->attachments)
                extended.attachments = message.attachments;
            m_extra.insert(message.id, std::move(extended));
        }
    }
    if (rest.owns(&NativeGmailThreadModel::m_request))
        m_busy.reset();
    emit changed();
}

// The page goes first, then the messages already shown. For a shared id the shown copy stays, and
// within the page the first one wins: page a, b with shown b, c gives a, b, c, where b is the
// shown copy.
std::vector<NativeGmailMessage> NativeGmailThreadModel::merge(std::vector<NativeGmailMessage> page,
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

QString NativeGmailThreadModel::title() const
{
    // The title follows the front message, so it can change when a further page is merged ahead. A
    // subject that is present but empty is returned as it is.
    if (m_thread && !m_thread->messages.empty() && m_thread->messages.front().subject)
        return *m_thread->messages.front().subject;
    return QStringLiteral("(No subject)");
}

QString NativeGmailThreadModel::countText() const
{
    const qint64 n = m_thread ? m_thread->total_messages : 0;
    return QString::number(n) + (n == 1 ? QStringLiteral(" message") : QStringLiteral(" messages"));
}

QuibbHandoff NativeGmailThreadModel::handoff() const
{
    QuibbHandoff h;
    h.question = QStringLiteral("Help me with this Gmail conversation.");
    h.title = title();
    QuibbSourceReference source;
    source.source = QuibbSourceReference::Source::gmail;
    source.id = m_id;
    h.source = source;
    h.behavior = QuibbHandoff::Behavior::attachToDraft;
    return h;
}

std::optional<QUrl> NativeGmailThreadModel::webURL(const QUrl& webHost) const
{
    if (!webHost.isValid() || webHost.host().isEmpty())
        return std::nullopt;
    QUrl url = webHost;
    url.setPath(QStringLiteral("/mail/u/"));
    QUrlQuery query;
    // The account is encoded beforehand because QUrlQuery leaves a plus sign alone and servers
    // commonly read that as a space; encoded, it travels as %2B.
    query.addQueryItem(QStringLiteral("authuser"), QString::fromUtf8(QUrl::toPercentEncoding(m_account)));
    url.setQuery(query);
    url.setFragment(QStringLiteral("all/") + m_id);
    return url.isValid() ? std::optional<QUrl>(url) : std::nullopt;
}

QString NativeGmailThreadModel::senderName(const NativeGmailMessage& message)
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

QString NativeGmailThreadModel::headerSender(const std::optional<QString>& header)
{
    const QString from = header.value_or(QStringLiteral("Unknown sender")).trimmed();
    const qsizetype angle = from.indexOf(u'<');
    // A bracket at position 0 has no name before it, so the whole header is returned. A quoted
    // "Sam" before the bracket gives Sam; empty quotes leave no name and also fall back to the
    // whole header.
    if (angle > 0) {
        QString name = from.left(angle).trimmed();
        if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
            name = name.mid(1, name.size() - 2);
        if (!name.isEmpty())
            return name;
    }
    return from;
}

std::optional<QDateTime> NativeGmailThreadModel::messageDate(const std::optional<QString>& text)
{
    if (const auto instant = GoogleCommunicationPresentation::instant(text))
        return instant;
    if (!text)
        return std::nullopt;
    // "EEE, d MMM yyyy HH:mm:ss Z" or "d MMM yyyy HH:mm:ss Z", read in the POSIX locale.
    static const QRegularExpression header(QStringLiteral(
        "^(?:(Mon|Tue|Wed|Thu|Fri|Sat|Sun), )?(\\d{1,2}) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
        "(\\d{4}) (\\d{2}):(\\d{2}):(\\d{2}) ([+-])(\\d{2})(\\d{2})$"));
    const auto m = header.match(*text);
    if (!m.hasMatch())
        return std::nullopt;
    static const QStringList months{QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                                    QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"),
                                    QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                                    QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")};
    // The pattern admits only the listed months, so indexOf finds one: Mar is at 2 and gives month
    // 3. Days such as 31 Feb do match the pattern and are rejected by isValid below.
    const QDate date(m.captured(4).toInt(), int(months.indexOf(m.captured(3))) + 1, m.captured(2).toInt());
    const QTime time(m.captured(5).toInt(), m.captured(6).toInt(), m.captured(7).toInt());
    // Seconds east of UTC: -0530 gives (5 * 60 + 30) * 60 * -1 = -19800.
    const int offset = (m.captured(9).toInt() * 60 + m.captured(10).toInt()) * 60 * (m.captured(8) == u'-' ? -1 : 1);
    if (!date.isValid() || !time.isValid() || m.captured(10).toInt() > 59)
        return std::nullopt;
    return QDateTime(date, time, QTimeZone(offset));
}

std::optional<QString> NativeGmailThreadModel::addressLine(const NativeGmailMessage& message, const QString& key)
{
    const std::optional<QString>* header = key == QStringLiteral("to")   ? &message.to
                                           : key == QStringLiteral("cc") ? &message.cc
                                                                         : &message.from;
    const bool isFrom = header == &message.from;
    // The raw header decides whether a To or Cc line exists; without it the identities are not
    // consulted. Any other key counts as From, which always gives a line.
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
