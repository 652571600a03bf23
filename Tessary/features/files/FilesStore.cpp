/*
 * Keeps the file list in step with the search text, type filter, account and revision, which
 * together form the task key. While the list is in view, keyChanged() restarts the list task when
 * that key moves; listTask() waits out typing and hands over to load(), which refresh() and
 * loadMore() also use. load() writes a page into the list if the search and filter still match
 * those it asked for. The request counter decides which load may lower the loading flags, and
 * changed() tells listeners to read the state again.
 */
#include "Tessary/features/files/FilesStore.h"

#include "Tessary/features/files/FilesLog.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/files/NativeFilesRules.h"

namespace tessary {

FilesStore::FilesStore(FilesClient& client, TokenSource token, Clock& clock, QObject* parent)
    : QObject(parent), client_(client), token_(std::move(token)), clock_(clock)
{
}

const std::vector<NativeRetainedFile>& FilesStore::visibleFiles() const
{
    static const std::vector<NativeRetainedFile> none;
    // loadedQuery_ and loadedKind_ are empty until a page arrives, and an empty optional equals no
    // string, so nothing shows before the first load.
    return loadedQuery_ == query_ && loadedKind_ == selectedKind() ? files_ : none;
}

QString FilesStore::selectedKind() const
{
    return NativeFilesRules::selectedKind(filter_);
}

QString FilesStore::taskKey() const
{
    return NativeFilesRules::taskKey(token_(), revision_, query_, filter_);
}

QString FilesStore::header() const
{
    return query_.isEmpty() && filter_ == u"All" ? QStringLiteral("From your chats") : QStringLiteral("Files");
}

std::optional<std::pair<QString, QString>> FilesStore::emptyState() const
{
    if (loading_ || error_ || !visibleFiles().empty())
        return std::nullopt;
    if (files_.empty())
        return std::pair{QStringLiteral("Your files will appear here"),
                         QStringLiteral("Share a file in chat or ask your assistant to create something.")};
    return std::pair{QStringLiteral("No matching files"), QStringLiteral("Try another search or file type.")};
}

std::optional<MiniAppLoadVisit::Outcome> FilesStore::outcome() const
{
    if (loading_)
        return std::nullopt;
    if (error_)
        return MiniAppLoadVisit::Outcome::error;
    return files_.empty() ? MiniAppLoadVisit::Outcome::empty : MiniAppLoadVisit::Outcome::ready;
}

void FilesStore::setQuery(const QString& query)
{
    if (query_ == query)
        return;
    query_ = query;
    emit changed();
    keyChanged();
}

void FilesStore::setFilter(const QString& filter)
{
    if (filter_ == filter)
        return;
    filter_ = filter;
    emit changed();
    keyChanged();
}

void FilesStore::appear()
{
    inView_ = true;
    runningKey_ = taskKey();
    restartTask();
}

void FilesStore::disappear()
{
    inView_ = false;
    task_.cancel();
}

void FilesStore::keyChanged()
{
    // A change made out of view starts nothing here; appear() takes the key afresh and restarts
    // regardless.
    if (!inView_ || taskKey() == runningKey_)
        return;
    runningKey_ = taskKey();
    restartTask();
}

void FilesStore::restartTask()
{
    task_.cancel();
    task_ = CancellationToken();
    listTask(task_);
}

void FilesStore::resetForAccount()
{
    // Outdates a request still running for the former account.
    request_.advance();
    files_.clear();
    ids_.clear();
    cursor_.reset();
    query_.clear();
    error_.reset();
    loadedQuery_.reset();
    loadedKind_.reset();
    emit changed();
    keyChanged();
}

void FilesStore::reload()
{
    // The revision is part of the key, so raising it makes keyChanged() see a difference though
    // search and filter stayed the same.
    ++revision_;
    keyChanged();
}

QCoro::Task<> FilesStore::listTask(CancellationToken task)
{
    if (loadedQuery_ != query_ || loadedKind_ != selectedKind()) {
        // No grid of an earlier search stays up while the new one waits.
        files_.clear();
        ids_.clear();
        loading_ = true;
        emit changed();
    }
    if (!query_.isEmpty()) {
        // Typing restarts the task, so only a pause in typing sends a request.
        auto pause = clock_.sleep(std::chrono::milliseconds(NativeFilesRules::searchDelayMs));
        if (!co_await guardedAwait(this, std::move(pause), task))
            co_return;
    }
    auto loading = load(false, std::move(task));
    co_await std::move(loading);
}

QCoro::Task<> FilesStore::refresh()
{
    auto loading = load(false);
    co_await std::move(loading);
}

QCoro::Task<> FilesStore::loadMore()
{
    auto loading = load(true);
    co_await std::move(loading);
}

QCoro::Task<> FilesStore::load(bool more, CancellationToken task)
{
    const std::optional<QString> token = token_();
    if (!token)
        co_return;
    // Tested before the counter advances, since a repeated call would otherwise outdate the page
    // already on its way.
    if (more && loadingMore_)
        co_return;
    request_.advance();
    // The newest request for the same account, and the list task's own while a newer key has not ended it.
    auto guard = GenerationGuard(this, {&request_}).account(token_).cancelledBy(std::move(task));
    error_.reset();
    // Copies, because the user may change the search or filter while the request waits; the page
    // is checked against them below.
    const QString query = query_;
    const QString kind = selectedKind();
    if (more) {
        loadingMore_ = true;
    } else {
        // A new first page outdates a running loadMore(), which then no longer lowers its own
        // flag.
        loadingMore_ = false;
        loading_ = true;
        cursor_.reset();
        // A refresh of the same list keeps the files on screen.
        if (loadedQuery_ != query || loadedKind_ != kind) {
            files_.clear();
            ids_.clear();
        }
    }
    emit changed();

    // Named first: GCC 12 destroys a temporary made by ?: inside a co_await twice.
    const std::optional<QString> cursor = more ? cursor_ : std::nullopt;
    auto request = client_.filePage(*token, query, kind, cursor);
    auto page = co_await guardedAwait(std::move(guard), std::move(request));
    if (!page.ownerAlive())
        co_return;
    if (page.failed()) {
        qCInfo(lcFiles).noquote() << "[Files] page failed:" << failureText(page.failure());
        // files_ and cursor_ stay as they are, so after a failed loadMore() the next one asks from
        // the same cursor.
        error_ = QString::fromUtf8(failure);
    } else if (page) {
        if (query_ == query && selectedKind() == kind) {
            if (more) {
                NativeFilesRules::appendNew(files_, ids_, page->files);
            } else {
                files_ = page->files;
                // ids_ must mirror files_, because appendNew() is given both for the next page.
                ids_.clear();
                for (const NativeRetainedFile& file : files_)
                    ids_.insert(file.id);
            }
            loadedQuery_ = query;
            loadedKind_ = kind;
            cursor_ = page->next_cursor;
        }
    }
    // An older request ending late must not lower the flags while a newer one is still loading.
    if (page.owns(&FilesStore::request_)) {
        loading_ = false;
        loadingMore_ = false;
    }
    emit changed();
}

} // namespace tessary
