#include "TessaryCore/mailbox/AssistantEmailInboxStore.h"

#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/LocalizedDateFormat.h"
#include "TessaryCore/base/TextSearch.h"
#include "TessaryCore/connectors/ConnectionsModels.h"

#include <QStringList>

namespace tessary {

AssistantEmailInboxStore::AssistantEmailInboxStore(AssistantEmailClient& client, TokenSource tokens, QObject* parent)
    : RowsNotifier(parent), client_(client), tokens_(std::move(tokens))
{
}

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
    const auto now = qsizetype(filteredThreads().size());
    if (appendedFrom && *appendedFrom == shownRows_) {
        if (now > shownRows_)
            emit rowsChanged({RowChange{RowChange::Kind::inserted, shownRows_, now - shownRows_}});
    } else if (shownRows_ != 0 || now != 0) {
        emit rowsChanged({RowChange{RowChange::Kind::reset, 0, now}});
    }
    shownRows_ = now;
}

void AssistantEmailInboxStore::resetForAccount(const std::optional<QString>& token)
{
    loads_.advance();
    loading_ = false;
    loadedAccount_ = token;
    if (!threads_.empty())
        ++threadsRevision_;
    threads_.clear();
    threadIDs_.clear();
    identities_.clear();
    connection_.reset();
    next_.reset();
    error_.reset();
    query_.clear();
    announceRows();
    emit changed();
}

QCoro::Task<> AssistantEmailInboxStore::appear(CancellationToken cancel)
{
    const std::optional<QString> token = tokens_();
    if (loadedAccount_ == token)
        co_return;
    resetForAccount(token);
    co_await load(false, std::move(cancel));
}

QCoro::Task<> AssistantEmailInboxStore::load(bool more, CancellationToken cancel)
{
    if (loadedAccount_ != tokens_())
        resetForAccount(tokens_());
    if (loading_)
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
    loads_.advance();
    loading_ = true;
    error_.reset();
    if (!more)
        next_.reset();
    emit changed();
    // Only the newest load for the unchanged account applies anything; the one that still owns the
    // generation ends the loading, however its answer went.
    auto guard = GenerationGuard(this, {&loads_}).account(tokens_).cancelledBy(std::move(cancel));
    const auto settle = [this](const auto& answer) {
        if (!answer.ownerAlive())
            return;
        if (answer.failed())
            error_ = QString::fromUtf8(failureText);
        if (answer.owns()) {
            loading_ = false;
            emit changed();
        }
    };
    auto asked = client_.mailboxConnection(*token);
    auto connection = co_await guardedAwait(guard, std::move(asked));
    if (!connection || connection.failed()) {
        settle(connection);
        co_return;
    }
    connection_ = std::move(*connection);
    if (!connection_->isConnected()) {
        settle(connection);
        co_return;
    }
    auto listed = client_.emailThreads(pageToken, *token);
    auto page = co_await guardedAwait(guard, std::move(listed));
    if (!page || page.failed()) {
        settle(page);
        co_return;
    }
    const bool pageEmpty = page->threads.empty();
    const size_t before = more ? threads_.size() : 0;
    if (!more) {
        // A reload replaces the list; the look-up runs again only when the threads differ.
        std::vector<QString> previous;
        previous.reserve(threads_.size());
        for (const AssistantEmailThread& thread : threads_)
            previous.push_back(thread.thread_id);
        threads_.clear();
        threadIDs_.clear();
        for (AssistantEmailThread& thread : page->threads)
            if (!threadIDs_.contains(thread.thread_id)) {
                threadIDs_.insert(thread.thread_id);
                threads_.push_back(std::move(thread));
            }
        bool same = previous.size() == threads_.size();
        for (size_t i = 0; same && i < previous.size(); ++i)
            same = previous[i] == threads_[i].thread_id;
        if (!same) {
            ++threadsRevision_;
            announceRows();
        }
    } else {
        for (AssistantEmailThread& thread : page->threads)
            if (!threadIDs_.contains(thread.thread_id)) {
                threadIDs_.insert(thread.thread_id);
                threads_.push_back(std::move(thread));
            }
        if (threads_.size() != before) {
            ++threadsRevision_;
            announceRows(shownRows_);
        }
    }
    const bool addedNothing = more && threads_.size() == before;
    if (pageEmpty || addedNothing || !page->next_page_token || page->next_page_token == pageToken)
        next_.reset();
    else
        next_ = page->next_page_token;
    settle(page);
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
    auto guard = GenerationGuard(this, {}).account(tokens_).cancelledBy(cancel);
    auto asked = client_.contactIdentities(std::move(queries), *token, cancel);
    auto found = co_await guardedAwait(std::move(guard), std::move(asked));
    // A look-up that fails leaves the senders as their addresses.
    if (!found || found.failed())
        co_return;
    identities_ = std::move(*found);
    // Every row may name its senders anew.
    if (shownRows_ > 0)
        emit rowsChanged({RowChange{RowChange::Kind::changed, 0, shownRows_}});
    emit changed();
}

std::vector<const AssistantEmailThread*> AssistantEmailInboxStore::filteredThreads() const
{
    std::vector<const AssistantEmailThread*> out;
    out.reserve(threads_.size());
    for (const AssistantEmailThread& thread : threads_) {
        if (query_.isEmpty()) {
            out.push_back(&thread);
            continue;
        }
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
    if (!loading_ && !error_)
        return Content::setup;
    return Content::none;
}

std::optional<MiniAppLoadVisit::Outcome> AssistantEmailInboxStore::outcome() const
{
    using Outcome = MiniAppLoadVisit::Outcome;
    if (loading_)
        return std::nullopt;
    if (connection_ && !connection_->isConnected())
        return Outcome::accessRequired;
    if (error_)
        return Outcome::error;
    if (connection_)
        return threads_.empty() ? Outcome::empty : Outcome::ready;
    return std::nullopt;
}

} // namespace tessary
