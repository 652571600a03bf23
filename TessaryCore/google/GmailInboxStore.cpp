#include "TessaryCore/google/GmailInboxStore.h"

#include "TessaryCore/base/CursorPaging.h"

namespace tessary {

GmailInboxStore::GmailInboxStore(GoogleCommunicationClient& client, QString token, TokenSource tokens, QObject* parent)
    : RowsNotifier(parent), m_client(client), m_token(std::move(token)), m_tokens(std::move(tokens))
{
    // The account and the search a page was asked for: an answer for another is dropped. The
    // failure shows as a flag, without words of its own.
    m_read
        .account([this]() -> std::optional<QString> {
            const auto token = m_tokens();
            return token ? std::optional(*token + QChar() + key()) : std::nullopt;
        })
        .onFailure(QString());
}

const std::vector<NativeGmailMessage>& GmailInboxStore::messages() const
{
    static const std::vector<NativeGmailMessage> none;
    return loadedForKey() ? m_result->messages : none;
}

void GmailInboxStore::setFilter(const QString& filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    m_query.clear();
    m_input.clear();
    announceRows();
    emit changed();
}

void GmailInboxStore::setInput(const QString& input)
{
    if (input == m_input)
        return;
    m_input = input;
    if (m_input.isEmpty() && !m_query.isEmpty()) {
        m_query.clear();
        announceRows();
    }
    emit changed();
}

void GmailInboxStore::submitSearch()
{
    const QString query = m_input.trimmed();
    if (query == m_query)
        return;
    m_query = query;
    announceRows();
    emit changed();
}

void GmailInboxStore::announceRows(std::optional<qsizetype> appendedFrom)
{
    const auto now = qsizetype(messages().size());
    if (appendedFrom && *appendedFrom == m_shownRows) {
        if (now > m_shownRows)
            emit rowsChanged({RowChange{RowChange::Kind::inserted, m_shownRows, now - m_shownRows}});
    } else if (m_shownRows != 0 || now != 0) {
        emit rowsChanged({RowChange{RowChange::Kind::reset, 0, now}});
    }
    m_shownRows = now;
}

bool GmailInboxStore::sessionHolds() const
{
    const auto now = m_tokens();
    return now && *now == m_token;
}

QCoro::Task<> GmailInboxStore::loadIfNeeded(CancellationToken cancel)
{
    if (loadedForKey())
        co_return;
    co_await load(false, std::move(cancel));
}

QCoro::Task<> GmailInboxStore::load(bool more, CancellationToken cancel)
{
    if (!sessionHolds() || cancel.isCancelled())
        co_return;
    std::optional<QString> pageToken;
    if (more) {
        if (loading() || !loadedForKey() || !m_result->next_page_token)
            co_return;
        pageToken = m_result->next_page_token;
    }
    const QString requestKey = key();
    auto request = m_client.gmailMessages(sentQuery(), pageToken, m_token);
    co_await m_read.run(std::move(request), std::move(cancel), [&](NativeGmailSearch& page) {
        const bool continuing = more && m_result && m_loadedKey == requestKey;
        const std::optional<qsizetype> appendedFrom =
            continuing ? std::optional(qsizetype(m_result->messages.size())) : std::nullopt;
        std::vector<NativeGmailMessage> rows;
        QSet<QString> threads;
        bool partial = page.partial;
        if (continuing) {
            rows = std::move(m_result->messages);
            threads = std::move(m_threads);
            partial = partial || m_result->partial;
        }
        for (const auto& message : page.messages)
            partial = partial || !message.thread_id;
        mergeInto(rows, threads, std::move(page.messages));
        if (!more)
            m_consumedPages.clear();
        if (pageToken)
            m_consumedPages.insert(*pageToken);
        std::optional<QString> next = page.next_page_token;
        if (next
            && (next->isEmpty() || next == pageToken || m_consumedPages.contains(*next)
                || qsizetype(rows.size()) >= maxPagedItems))
            next.reset();
        m_result = NativeGmailSearch{std::move(rows), std::move(next), partial};
        m_threads = std::move(threads);
        m_loadedKey = requestKey;
        announceRows(appendedFrom);
    });
}

void GmailInboxStore::mergeInto(std::vector<NativeGmailMessage>& kept, QSet<QString>& threads,
                                std::vector<NativeGmailMessage>&& incoming)
{
    for (auto& message : incoming) {
        if (!message.thread_id || threads.contains(*message.thread_id))
            continue;
        threads.insert(*message.thread_id);
        kept.push_back(std::move(message));
    }
}

std::vector<NativeGmailMessage> GmailInboxStore::merge(std::vector<NativeGmailMessage> existing,
                                                       std::vector<NativeGmailMessage> incoming)
{
    std::vector<NativeGmailMessage> kept;
    QSet<QString> threads;
    mergeInto(kept, threads, std::move(existing));
    mergeInto(kept, threads, std::move(incoming));
    return kept;
}

std::optional<QString> GmailInboxStore::sentinelToken() const
{
    if (loading() || !loadedForKey())
        return std::nullopt;
    return m_result->next_page_token;
}

QString GmailInboxStore::emptyTitle() const
{
    return m_query.isEmpty() ? QStringLiteral("No mail here") : QStringLiteral("No matching mail");
}

QString GmailInboxStore::noticeTitle(Notice notice) const
{
    switch (notice) {
    case Notice::failure:
        return messages().empty() ? QStringLiteral("Mail couldn’t load") : QStringLiteral("Mail couldn’t refresh");
    case Notice::partial: return QStringLiteral("Some messages couldn’t load");
    case Notice::none: break;
    }
    return {};
}

QString GmailInboxStore::noticeMessage(Notice notice) const
{
    switch (notice) {
    case Notice::failure:
        return messages().empty() ? QStringLiteral("Check your connection and try again.")
                                  : QStringLiteral("Previously loaded conversations remain available.");
    case Notice::partial: return QStringLiteral("The conversations that loaded remain available.");
    case Notice::none: break;
    }
    return {};
}

std::optional<MiniAppLoadVisit::Outcome> GmailInboxStore::outcome() const
{
    using O = MiniAppLoadVisit::Outcome;
    if (loading())
        return std::nullopt;
    if (error())
        return loadedForKey() ? O::partial : O::error;
    if (loadedForKey()) {
        if (m_result->partial)
            return O::partial;
        return messages().empty() ? O::empty : O::ready;
    }
    return std::nullopt;
}

} // namespace tessary
