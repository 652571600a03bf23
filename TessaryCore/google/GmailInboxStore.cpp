/*
 * Keeps a Gmail message list for the current filter and search, one row per thread, and extends it
 * page by page. Changing the filter or query changes which loaded result counts as current, and
 * messages() then shows no rows until one is loaded for it. Each load replaces or extends result_,
 * threads_ and consumedPages_ together, so rows, known threads and used page tokens stay in step.
 * Row changes are announced after the state has moved.
 */
#include "TessaryCore/google/GmailInboxStore.h"

#include "TessaryCore/base/CursorPaging.h"

namespace tessary {

GmailInboxStore::GmailInboxStore(GoogleCommunicationClient& client, QString token, TokenSource tokens, QObject* parent)
    : RowsNotifier(parent), client_(client), token_(std::move(token)), tokens_(std::move(tokens))
{
    // The account and the search a page was asked for: an answer for another is dropped. The
    // failure shows as a flag, without words of its own.
    read_
        .account([this]() -> std::optional<QString> {
            const auto token = tokens_();
            // The null character separates token and key, so different pairs do not run together
            // into the same text. Signed out, there is no account value at all.
            return token ? std::optional(*token + QChar() + key()) : std::nullopt;
        })
        .onFailure(QString());
}

const std::vector<NativeGmailMessage>& GmailInboxStore::messages() const
{
    // The function returns a reference, so the empty list has to outlive the call.
    static const std::vector<NativeGmailMessage> none;
    return loadedForKey() ? result_->messages : none;
}

// A new filter starts without a search. Choosing the current filter again returns early and so
// keeps the text being typed.
void GmailInboxStore::setFilter(const QString& filter)
{
    if (filter == filter_)
        return;
    filter_ = filter;
    query_.clear();
    input_.clear();
    announceRows();
    emit changed();
}

void GmailInboxStore::setInput(const QString& input)
{
    if (input == input_)
        return;
    input_ = input;
    // Typing alone does not search, but emptying the field drops the active query at once, without
    // a submit.
    if (input_.isEmpty() && !query_.isEmpty()) {
        query_.clear();
        announceRows();
    }
    emit changed();
}

void GmailInboxStore::submitSearch()
{
    // Input of spaces alone trims to an empty query, and " bills " repeats an active "bills"
    // without any announcement.
    const QString query = input_.trimmed();
    if (query == query_)
        return;
    query_ = query;
    announceRows();
    emit changed();
}

// Compares the current row count with shownRows_, so it must run after the filter, query or result
// has changed.
void GmailInboxStore::announceRows(std::optional<qsizetype> appendedFrom)
{
    if (const auto changes = followShownRows(shownRows_, qsizetype(messages().size()), appendedFrom); !changes.empty())
        emit rowsChanged(changes);
}

bool GmailInboxStore::sessionHolds() const
{
    const auto now = tokens_();
    return now && *now == token_;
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
        // A further page is fetched only on top of a finished result for the current key that
        // still has a token; otherwise there is nothing to append to.
        if (loading() || !loadedForKey() || !result_->next_page_token)
            co_return;
        pageToken = result_->next_page_token;
    }
    // Taken before the await, so the result is stored under the key it was requested for.
    const QString requestKey = key();
    auto request = client_.gmailMessages(sentQuery(), pageToken, token_);
    co_await read_.run(std::move(request), std::move(cancel), [&](NativeGmailSearch& page) {
        const bool continuing = more && result_ && loadedKey_ == requestKey;
        // The old row count must be read before the rows are moved out below; it marks where the
        // appended rows begin.
        const std::optional<qsizetype> appendedFrom =
            continuing ? std::optional(qsizetype(result_->messages.size())) : std::nullopt;
        std::vector<NativeGmailMessage> rows;
        QSet<QString> threads;
        bool partial = page.partial;
        if (continuing) {
            rows = std::move(result_->messages);
            threads = std::move(threads_);
            partial = partial || result_->partial;
        }
        // mergeInto skips messages without a thread id, so their presence marks the result as
        // partial.
        for (const auto& message : page.messages)
            partial = partial || !message.thread_id;
        mergeInto(rows, threads, std::move(page.messages));
        if (!more)
            consumedPages_.clear();
        if (pageToken)
            consumedPages_.insert(*pageToken);
        std::optional<QString> next = page.next_page_token;
        // Ends paging on an empty or repeated token, or once the row limit is reached. If page A
        // leads to B and B names A again, A is already in consumedPages_, so the loop stops there.
        if (next
            && (next->isEmpty() || next == pageToken || consumedPages_.contains(*next)
                || qsizetype(rows.size()) >= maxPagedItems))
            next.reset();
        result_ = NativeGmailSearch{std::move(rows), std::move(next), partial};
        threads_ = std::move(threads);
        loadedKey_ = requestKey;
        announceRows(appendedFrom);
    });
}

// The first message seen for a thread wins, and threads carries that knowledge from one call to
// the next. It must therefore describe the rows already in kept.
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

// Both lists pass through the same filter, so duplicates within the first go too: threads 1, 2 and
// then 2, 3 give 1, 2, 3, with the earlier message for 2.
std::vector<NativeGmailMessage> GmailInboxStore::merge(std::vector<NativeGmailMessage> existing,
                                                       std::vector<NativeGmailMessage> incoming)
{
    std::vector<NativeGmailMessage> kept;
    QSet<QString> threads;
    mergeInto(kept, threads, std::move(existing));
    mergeInto(kept, threads, std::move(incoming));
    return kept;
}

// Gives no token during a load, so the end of the list does not ask for a page while one is under
// way.
std::optional<QString> GmailInboxStore::sentinelToken() const
{
    if (loading() || !loadedForKey())
        return std::nullopt;
    return result_->next_page_token;
}

QString GmailInboxStore::emptyTitle() const
{
    return query_.isEmpty() ? QStringLiteral("No mail here") : QStringLiteral("No matching mail");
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

// The order matters: a running load has no outcome yet, and an error outranks the rows. A failed
// refresh over a loaded list counts as partial, not as an error. With nothing loaded and no error,
// there is nothing to report.
std::optional<MiniAppLoadVisit::Outcome> GmailInboxStore::outcome() const
{
    using O = MiniAppLoadVisit::Outcome;
    if (loading())
        return std::nullopt;
    if (error())
        return loadedForKey() ? O::partial : O::error;
    if (loadedForKey()) {
        if (result_->partial)
            return O::partial;
        return messages().empty() ? O::empty : O::ready;
    }
    return std::nullopt;
}

} // namespace tessary
