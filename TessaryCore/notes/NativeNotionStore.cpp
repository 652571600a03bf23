#include "TessaryCore/notes/NativeNotionStore.h"

#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/notes/NotesRules.h"
#include "TessaryCore/worktools/WorkToolRules.h"

#include <exception>

namespace tessary {

NativeNotionStore::NativeNotionStore(QObject* parent) : RowsNotifier(parent) { }

QString NativeNotionStore::loadKey(const QString& query, std::optional<NativeNotionSection> section)
{
    if (!query.isEmpty())
        return QStringLiteral("search:") + query;
    if (section)
        return NativeNotionSections::rawValue(*section);
    return QStringLiteral("home");
}

bool NativeNotionStore::hasLoaded(const QString& query, std::optional<NativeNotionSection> section,
                                  const QString& token) const
{
    return account_ && *account_ == token && loadedKey_ == loadKey(query, section);
}

void NativeNotionStore::setCollection(std::optional<NativeNotionCollection> collection)
{
    collection_ = std::move(collection);
    pageIDs_.clear();
    if (collection_)
        for (const NativeNotionPage& page : collection_->pages)
            pageIDs_.insert(page.id);
    emit rowsChanged({{RowChange::Kind::reset, 0, collection_ ? qsizetype(collection_->pages.size()) : 0}});
}

void NativeNotionStore::reset()
{
    generation_.advance();
    account_.reset();
    home_.reset();
    setCollection(std::nullopt);
    loading_ = false;
    error_.reset();
    loadedKey_.clear();
    accessStatus_.reset();
    consumedCursors_.clear();
    emit changed();
}

void NativeNotionStore::markAccessLost(const QString& status)
{
    home_.reset();
    setCollection(std::nullopt);
    accessStatus_ = status;
    emit changed();
}

void NativeNotionStore::finishLoading(qint64 generation)
{
    if (generation_.isCurrent(generation) && loading_) {
        loading_ = false;
        emit changed();
    }
}

QCoro::Task<> NativeNotionStore::load(QString query, std::optional<NativeNotionSection> section, QString token,
                                      bool more, std::optional<NativeNotionSection> homeSection, NotionClient& api,
                                      CancellationToken cancel)
{
    if (!account_ || *account_ != token) {
        reset();
        account_ = token;
    }
    const QString key = loadKey(query, section);
    std::optional<QString> cursor;
    if (more) {
        if (loading_ || loadedKey_ != key || !collection_ || !collection_->next_cursor
            || consumedCursors_.contains(*collection_->next_cursor))
            co_return;
        cursor = collection_->next_cursor;
    } else {
        consumedCursors_.clear();
    }
    generation_.advance();
    auto guard = GenerationGuard(this, {&generation_}).cancelledBy(std::move(cancel));
    loading_ = true;
    error_.reset();
    if (loadedKey_ != key) {
        // Nothing of the key left is shown any more: going back to it reads it again.
        setCollection(std::nullopt);
        home_.reset();
        loadedKey_.clear();
    }
    emit changed();

    // Whichever answer it is, it counts only while it is the newest load of the bound account.
    const auto current = [&](const auto& answer) {
        if (!answer.ownerAlive())
            return false;
        if (!answer || account_ != token) {
            finishLoading(guard.captured(generation_));
            return false;
        }
        return true;
    };
    std::exception_ptr failure;
    if (key == u"home") {
        auto request = api.notionHome(homeSection, token);
        auto answer = co_await guardedAwait(guard, std::move(request));
        if (!current(answer))
            co_return;
        failure = answer.failure();
        if (!failure) {
            applyHome(std::move(*answer), homeSection);
            loadedKey_ = key;
        }
    } else {
        auto request = api.notionPages(query, query.isEmpty() ? section : std::nullopt, cursor, token);
        auto answer = co_await guardedAwait(guard, std::move(request));
        if (!current(answer))
            co_return;
        failure = answer.failure();
        if (!failure) {
            applyList(std::move(*answer), more, cursor);
            loadedKey_ = key;
        }
    }
    if (failure) {
        if (accessRevoked(failure)) {
            home_.reset();
            setCollection(std::nullopt);
            accessStatus_ = QStringLiteral("reconnect_required");
        }
        error_ = readerFailureMessage(failure, QStringLiteral("Notion pages"));
    }
    loading_ = false;
    emit changed();
}

void NativeNotionStore::applyHome(NativeNotionHome answer, const std::optional<NativeNotionSection>& homeSection)
{
    if (answer.status != u"ready") {
        home_.reset();
        setCollection(std::nullopt);
        accessStatus_ = answer.status;
        return;
    }
    if (!homeSection || !home_) {
        home_ = std::move(answer);
    } else {
        for (auto& [name, collection] : answer.sections)
            home_->sections.insert_or_assign(name, std::move(collection));
    }
    accessStatus_.reset();
}

void NativeNotionStore::applyList(NativeNotionCollection answer, bool more, const std::optional<QString>& cursor)
{
    if (answer.lostAccess()) {
        home_.reset();
        setCollection(std::nullopt);
        accessStatus_ = answer.status;
        return;
    }
    if (more && answer.status != u"ready") {
        error_ = answer.notice.value_or(QString::fromUtf8(moreFailed));
        return;
    }
    const bool emptyAnswer = answer.pages.empty();
    const bool spentCursor =
        answer.next_cursor && (answer.next_cursor->isEmpty() || consumedCursors_.contains(*answer.next_cursor));
    if (!more) {
        if (emptyAnswer || spentCursor)
            answer.next_cursor.reset();
        setCollection(std::move(answer));
    } else {
        // The pages shown stay where they are; the answer's new ones follow, each id once.
        const bool existed = collection_.has_value();
        if (!existed)
            setCollection(NativeNotionCollection{});
        std::vector<NativeNotionPage>& pages = collection_->pages;
        const size_t before = pages.size();
        for (NativeNotionPage& page : answer.pages) {
            if (pageIDs_.contains(page.id))
                continue;
            pageIDs_.insert(page.id);
            pages.push_back(std::move(page));
        }
        if (cursor)
            consumedCursors_.insert(*cursor);
        collection_->status = std::move(answer.status);
        collection_->notice = std::move(answer.notice);
        collection_->sample = answer.sample;
        collection_->next_cursor = std::move(answer.next_cursor);
        if ((existed && pages.size() == before) || emptyAnswer || spentCursor
            || (collection_->next_cursor && consumedCursors_.contains(*collection_->next_cursor)))
            collection_->next_cursor.reset();
        if (pages.size() > before)
            emit rowsChanged({{RowChange::Kind::inserted, qsizetype(before), qsizetype(pages.size() - before)}});
    }
    accessStatus_.reset();
}

} // namespace tessary
