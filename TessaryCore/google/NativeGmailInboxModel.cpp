/*
 * Loads Gmail conversations page by page for the current filter and search, keeping one message
 * per thread. Typed text becomes the query only through submitSearch, and load stamps each result
 * with the key it was requested under. Readers reach that result only while loadedForKey() holds.
 * A newer load supersedes an older one, and a failed load leaves the earlier rows in place.
 */
#include "TessaryCore/google/NativeGmailInboxModel.h"

#include "TessaryCore/base/CursorPaging.h"
#include "TessaryCore/base/GuardedAwait.h"

namespace tessary {

NativeGmailInboxModel::NativeGmailInboxModel(GoogleCommunicationClient& client, QString token, TokenSource tokens,
                                             QObject* parent)
    : ChangeNotifier(parent), m_client(client), m_token(std::move(token)), m_tokens(std::move(tokens))
{
}

const std::vector<NativeGmailMessage>& NativeGmailInboxModel::messages() const
{
    // The static empty list lets a reference be returned when there is no result. Don't hold a
    // returned reference across a load, which replaces m_result.
    static const std::vector<NativeGmailMessage> none;
    return loadedForKey() ? m_result->messages : none;
}

void NativeGmailInboxModel::setFilter(const QString& filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    m_query.clear();
    m_input.clear();
    emit changed();
}

void NativeGmailInboxModel::setInput(const QString& input)
{
    if (input == m_input)
        return;
    m_input = input;
    // Emptying the field ends the search at once, while other edits wait for submitSearch: with
    // query "ann", typing "an" keeps "ann".
    if (m_input.isEmpty() && !m_query.isEmpty())
        m_query.clear();
    emit changed();
}

void NativeGmailInboxModel::submitSearch()
{
    assign(m_query, m_input.trimmed());
}

bool NativeGmailInboxModel::sessionHolds() const
{
    const auto now = m_tokens();
    return now && *now == m_token;
}

QCoro::Task<> NativeGmailInboxModel::loadIfNeeded(CancellationToken cancel)
{
    if (loadedForKey())
        co_return;
    co_await load(false, std::move(cancel));
}

QCoro::Task<> NativeGmailInboxModel::load(bool more, CancellationToken cancel)
{
    if (!sessionHolds() || cancel.isCancelled())
        co_return;
    std::optional<QString> pageToken;
    if (more) {
        // A next page waits for the running load, whereas a first page may start during one and
        // supersede it.
        if (m_loading || !loadedForKey() || !m_result->next_page_token)
            co_return;
        pageToken = m_result->next_page_token;
    }
    // Taken before the await, because the filter or query can change while the request runs.
    const QString requestKey = key();
    // Advanced before the guard is built, so the guard belongs to this request and earlier ones
    // become stale.
    m_request.advance();
    // The account and the search it was asked for: an answer for another is dropped.
    auto guard = GenerationGuard(this, {&m_request})
                     .account([this] { return std::pair(m_tokens(), key()); })
                     .cancelledBy(std::move(cancel));
    m_loading = true;
    m_error = false;
    emit changed();

    auto request = m_client.gmailMessages(sentQuery(), pageToken, m_token);
    auto page = co_await guardedAwait(std::move(guard), std::move(request));
    // The model may be destroyed during the await, so no member can be touched before this check.
    if (!page.ownerAlive())
        co_return;
    if (page) {
        if (page.failed()) {
            m_error = true;
        } else {
            const bool continuing = more && m_result && m_loadedKey == requestKey;
            std::vector<NativeGmailMessage> rows;
            QSet<QString> threads;
            bool partial = page->partial;
            if (continuing) {
                // The old result is emptied here and rebuilt below with no suspension between, so
                // callers don't see it half moved.
                rows = std::move(m_result->messages);
                threads = std::move(m_threads);
                partial = partial || m_result->partial;
            } else {
                ++m_rowsGeneration;
            }
            // Checked before merging, because mergeInto drops messages that have no thread id.
            for (const auto& message : page->messages)
                partial = partial || !message.thread_id;
            mergeInto(rows, threads, std::move(page->messages));
            if (!more)
                m_consumedPages.clear();
            if (pageToken)
                m_consumedPages.insert(*pageToken);
            std::optional<QString> next = page->next_page_token;
            // Paging ends on an empty or already used token, or at the row cap. If page "a" offers
            // "b" and page "b" offers "a" again, "a" is already consumed, so the loop stops.
            if (next
                && (next->isEmpty() || next == pageToken || m_consumedPages.contains(*next)
                    || qsizetype(rows.size()) >= maxPagedItems))
                next.reset();
            m_result = NativeGmailSearch{std::move(rows), std::move(next), partial};
            m_threads = std::move(threads);
            m_loadedKey = requestKey;
        }
    }
    // A superseded request leaves the flag alone, since the newer one is still loading.
    if (page.owns(&NativeGmailInboxModel::m_request))
        m_loading = false;
    emit changed();
}

void NativeGmailInboxModel::mergeInto(std::vector<NativeGmailMessage>& kept, QSet<QString>& threads,
                                      std::vector<NativeGmailMessage>&& incoming)
{
    for (auto& message : incoming) {
        // The earliest message of a thread wins: t1, t2 followed by t2, t3 gives t1, t2, t3 with
        // the first t2.
        if (!message.thread_id || threads.contains(*message.thread_id))
            continue;
        threads.insert(*message.thread_id);
        kept.push_back(std::move(message));
    }
}

std::vector<NativeGmailMessage> NativeGmailInboxModel::merge(std::vector<NativeGmailMessage> existing,
                                                             std::vector<NativeGmailMessage> incoming)
{
    std::vector<NativeGmailMessage> kept;
    QSet<QString> threads;
    mergeInto(kept, threads, std::move(existing));
    mergeInto(kept, threads, std::move(incoming));
    return kept;
}

std::optional<QString> NativeGmailInboxModel::sentinelToken() const
{
    // Withheld during a load, so the same page isn't offered twice.
    if (m_loading || !loadedForKey())
        return std::nullopt;
    return m_result->next_page_token;
}

QString NativeGmailInboxModel::emptyTitle() const
{
    return m_query.isEmpty() ? QStringLiteral("No mail here") : QStringLiteral("No matching mail");
}

QString NativeGmailInboxModel::noticeTitle(Notice notice) const
{
    switch (notice) {
    case Notice::failure:
        return messages().empty() ? QStringLiteral("Mail couldn’t load") : QStringLiteral("Mail couldn’t refresh");
    case Notice::partial: return QStringLiteral("Some messages couldn’t load");
    case Notice::none: break;
    }
    return {};
}

QString NativeGmailInboxModel::noticeMessage(Notice notice) const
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

std::optional<MiniAppLoadVisit::Outcome> NativeGmailInboxModel::outcome() const
{
    using O = MiniAppLoadVisit::Outcome;
    if (m_loading)
        return std::nullopt;
    if (m_error)
        return loadedForKey() ? O::partial : O::error;
    if (loadedForKey()) {
        // Tested before emptiness: a page whose only message lacks a thread id yields no rows, yet
        // reports partial.
        if (m_result->partial)
            return O::partial;
        return messages().empty() ? O::empty : O::ready;
    }
    return std::nullopt;
}

} // namespace tessary
