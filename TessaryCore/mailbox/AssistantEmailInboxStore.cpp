/*
 * Holds the mailbox connection, the threads read so far and the sender names, and turns them into
 * the rows, labels and screen state of an inbox. A load asks for the connection first and the
 * threads after it, then applyPage replaces or extends the list and decides whether another page
 * can be asked for. When the token differs from loadedAccount_, the held data is dropped before
 * reading on. threadsRevision_ counts changes to the list and feeds identitiesKey, which ties a
 * sender look-up to the list it was made for.
 */
#include "TessaryCore/mailbox/AssistantEmailInboxStore.h"

#include "TessaryCore/connectors/ConnectedRead.h"
#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/base/TextSearch.h"
#include "TessaryCore/connectors/ConnectionsModels.h"

#include <QStringList>

namespace tessary {

AssistantEmailInboxStore::AssistantEmailInboxStore(AssistantEmailClient& client, TokenSource tokens, QObject* parent)
    : RowsNotifier(parent), client_(client), tokens_(std::move(tokens))
{
    read_.account(tokens_).onFailure(QString::fromUtf8(failureText));
}

// Joins token and revision, as in "abc|3", so the key differs once the account or the list of
// threads does; with no token it is "|3".
QString AssistantEmailInboxStore::identitiesKey() const
{
    return tokens_().value_or(QString()) + u'|' + QString::number(threadsRevision_);
}

void AssistantEmailInboxStore::setQuery(const QString& query)
{
    if (query_ == query)
        return;
    query_ = query;
    announceRows();
    emit changed();
}

void AssistantEmailInboxStore::announceRows(std::optional<qsizetype> appendedFrom)
{
    if (const auto changes = followShownRows(shownRows_, qsizetype(filteredThreads().size()), appendedFrom);
        !changes.empty())
        emit rowsChanged(changes);
}

void AssistantEmailInboxStore::resetForAccount(const std::optional<QString>& token)
{
    read_.reset();
    loadedAccount_ = token;
    if (!threads_.empty())
        ++threadsRevision_;
    threads_.clear();
    threadIDs_.clear();
    identities_.clear();
    connection_.reset();
    next_.reset();
    query_.clear();
    announceRows();
    emit changed();
}

QCoro::Task<> AssistantEmailInboxStore::appear(CancellationToken cancel)
{
    const std::optional<QString> token = tokens_();
    // resetForAccount records the account before the load starts, so appearing again under the
    // same token reads nothing, even if that load failed; a retry has to call load itself.
    if (loadedAccount_ == token)
        co_return;
    resetForAccount(token);
    co_await load(false, std::move(cancel));
}

QCoro::Task<> AssistantEmailInboxStore::load(bool more, CancellationToken cancel)
{
    if (loadedAccount_ != tokens_())
        resetForAccount(tokens_());
    if (read_.busy())
        co_return;
    const std::optional<QString> token = tokens_();
    if (!token)
        co_return;
    std::optional<QString> pageToken;
    if (more) {
        if (!next_)
            co_return;
        pageToken = next_;
    }
    // The old list's page token goes before the read, so a reload that fails cannot be followed by
    // a further page of the old list.
    if (!more)
        next_.reset();
    // The threads are listed only while the mailbox is connected and the account unchanged.
    auto asked = client_.mailboxConnection(*token);
    auto reading = readBehindConnection<AssistantEmailPage>(
        this, std::move(asked), [this, pageToken, token = *token] { return client_.emailThreads(pageToken, token); },
        [this, token] { return tokens_() == token; }, cancel);
    co_await read_.run(std::move(reading), std::move(cancel), [&](ConnectedRead<AssistantEmailPage>& read) {
        // Stored before the failure is thrown on, so a connected mailbox whose threads could not
        // be read is still known as connected.
        connection_ = std::move(read.connection);
        if (read.failure)
            std::rethrow_exception(read.failure);
        if (read.content)
            applyPage(*read.content, more, pageToken);
    });
}

void AssistantEmailInboxStore::applyPage(AssistantEmailPage& page, bool more, const std::optional<QString>& pageToken)
{
    const bool pageEmpty = page.threads.empty();
    const size_t before = more ? threads_.size() : 0;
    if (!more) {
        // A reload replaces the list; the look-up runs again only when the threads differ.
        std::vector<QString> previous;
        previous.reserve(threads_.size());
        for (const AssistantEmailThread& thread : threads_)
            previous.push_back(thread.thread_id);
        threads_.clear();
        threadIDs_.clear();
        for (AssistantEmailThread& thread : page.threads)
            if (!threadIDs_.contains(thread.thread_id)) {
                threadIDs_.insert(thread.thread_id);
                threads_.push_back(std::move(thread));
            }
        // Order counts too: a, b followed by b, a is a different list and raises the revision.
        bool same = previous.size() == threads_.size();
        for (size_t i = 0; same && i < previous.size(); ++i)
            same = previous[i] == threads_[i].thread_id;
        if (!same) {
            ++threadsRevision_;
            announceRows();
        }
    } else {
        for (AssistantEmailThread& thread : page.threads)
            if (!threadIDs_.contains(thread.thread_id)) {
                threadIDs_.insert(thread.thread_id);
                threads_.push_back(std::move(thread));
            }
        if (threads_.size() != before) {
            ++threadsRevision_;
            // shownRows_ still holds the count from before this page, which makes it the index of
            // the first row that may be new.
            announceRows(shownRows_);
        }
    }
    // Paging stops on a page that brings nothing new or returns the token it was asked with. Asked
    // with "p2", a page of known threads, or one naming "p2" again, clears next_, which keeps a
    // caller that loads more from asking forever.
    const bool addedNothing = more && threads_.size() == before;
    if (pageEmpty || addedNothing || !page.next_page_token || page.next_page_token == pageToken)
        next_.reset();
    else
        next_ = page.next_page_token;
}

QCoro::Task<> AssistantEmailInboxStore::loadIdentities(CancellationToken cancel)
{
    const std::optional<QString> token = tokens_();
    if (!token)
        co_return;
    std::vector<NativeContactIdentityQuery> queries;
    for (const AssistantEmailThread& thread : threads_)
        if (thread.senders)
            for (const QString& sender : *thread.senders)
                queries.push_back({ContactIdentityKind::email, AssistantEmailPresentation::address(sender)});
    auto asked = client_.contactIdentities(std::move(queries), *token, cancel);
    // A look-up that fails leaves the senders as their addresses.
    co_await read_.act(
        std::move(asked), std::move(cancel),
        [this](std::vector<NativeContactIdentityResult>& found) {
            identities_ = std::move(found);
            // Every row may name its senders anew.
            if (shownRows_ > 0)
                emit rowsChanged({RowChange{RowChange::Kind::changed, 0, shownRows_}});
        },
        [](const std::exception_ptr&) { return std::optional<QString>(); });
}

// The pointers lead into threads_, so they hold only until a load or reset changes it; use them at
// once and do not store them.
std::vector<const AssistantEmailThread*> AssistantEmailInboxStore::filteredThreads() const
{
    std::vector<const AssistantEmailThread*> out;
    out.reserve(threads_.size());
    for (const AssistantEmailThread& thread : threads_) {
        if (query_.isEmpty()) {
            out.push_back(&thread);
            continue;
        }
        // The fields are searched as one text, so a match may span two of them: subject "Invoice",
        // sender "ann" and preview "Due Friday" are found by "ann due".
        const QString text =
            thread.subject.value_or(QString()) + u' '
            + (thread.senders ? QStringList(thread.senders->begin(), thread.senders->end()).join(u' ') : QString())
            + u' ' + thread.preview.value_or(QString());
        if (containsIgnoringCase(text, query_))
            out.push_back(&thread);
    }
    return out;
}

QString AssistantEmailInboxStore::senderLabel(const AssistantEmailThread& thread) const
{
    if (!thread.senders)
        return {};
    QStringList labels;
    for (const QString& sender : *thread.senders)
        labels << AssistantEmailPresentation::identityLabel(sender, identities_);
    return labels.join(QStringLiteral(", "));
}

QString AssistantEmailInboxStore::dateLabel(const QDateTime& date, const QDateTime& now, const DeviceCalendar& device)
{
    // Both moments are moved to the device's zone before their days are compared. At UTC-5, 23:30
    // UTC and 00:30 UTC the next day are 18:30 and 19:30 of one day, so the time is shown.
    if (date.toTimeZone(device.zone).date() == now.toTimeZone(device.zone).date())
        return formatShortTime(date, device.zone, device.locale);
    return formatDateTemplate(date, u"MMMd", device.zone, device.locale);
}

AssistantEmailInboxStore::Content AssistantEmailInboxStore::content() const
{
    if (!connection_)
        return Content::none;
    if (connection_->isConnected())
        return Content::mailbox;
    if (isUnavailable(connection_->status))
        return Content::unavailable;
    if (!loading() && !error())
        return Content::setup;
    return Content::none;
}

std::optional<MiniAppLoadVisit::Outcome> AssistantEmailInboxStore::outcome() const
{
    using Outcome = MiniAppLoadVisit::Outcome;
    if (loading())
        return std::nullopt;
    if (connection_ && !connection_->isConnected())
        return Outcome::accessRequired;
    // The error comes before the thread count, so a connected mailbox whose first read of threads
    // failed is not reported as empty.
    if (error())
        return Outcome::error;
    if (connection_)
        return threads_.empty() ? Outcome::empty : Outcome::ready;
    return std::nullopt;
}

} // namespace tessary
