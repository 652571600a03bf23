/*
 * Lists a provider's files page by page for one account, search, filter and folder. Changed inputs
 * go through restartKeyed, which starts a debounced keyedLoad while the screen is shown; that
 * calls load for the first page, and loadMore and retry call load directly. Each load checks the
 * connection before it asks for files. loadKey names the listing the rows belong to, and request_
 * tells the newest load from older ones. The display queries at the end only read this state.
 */
#include "TessaryCore/google/GoogleFileLibraryStore.h"

#include "TessaryCore/base/CursorPaging.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/TextCount.h"
#include "TessaryCore/connectors/ConnectionsModels.h"
#include "TessaryCore/google/NativeGoogleFilesInput.h"

namespace tessary {

using LibraryModel = GoogleFileLibraryStore;

// Folder and filter count only for drive; the other kinds get an empty folder and "all", whatever
// the options say. Nothing loads until appear().
LibraryModel::GoogleFileLibraryStore(GoogleFilesClient& client, Clock& clock, NativeGoogleFileKind kind, QString token,
                                     Options options, QObject* parent)
    : RowsNotifier(parent), client_(client), clock_(clock), kind_(kind), token_(std::move(token)),
      folder_(kind == NativeGoogleFileKind::drive ? std::move(options.folder) : QString()),
      folderName_(std::move(options.folderName)),
      filter_(kind == NativeGoogleFileKind::drive ? std::move(options.filter) : QStringLiteral("all")),
      externalRefresh_(options.externalRefresh)
{
}

LibraryModel::~GoogleFileLibraryStore()
{
    // A keyed load waiting out the pause ends here, while the state it would look at stands.
    keyed_.stop();
    more_.stop();
}

qsizetype LibraryModel::searchCap(NativeGoogleFileKind kind)
{
    return kind == NativeGoogleFileKind::drive ? 256 : 200;
}

QString LibraryModel::listingHeader(NativeGoogleFileKind kind)
{
    switch (kind) {
    case NativeGoogleFileKind::drive: return QStringLiteral("Folders");
    case NativeGoogleFileKind::docs: return QStringLiteral("Documents");
    case NativeGoogleFileKind::sheets: return QStringLiteral("Spreadsheets");
    case NativeGoogleFileKind::slides: return QStringLiteral("Presentations");
    }
    return {};
}

QString LibraryModel::searchQuery() const
{
    // Trimmed before the cut, so outer spaces do not use up the cap. "tax" and "tax " give the
    // same query, hence the same key and no new load.
    return leftGraphemes(search_.trimmed(), searchCap(kind_));
}

QString LibraryModel::loadKey() const
{
    return token_ + u':' + searchQuery() + u':' + filter_ + u':' + folder_;
}

QString LibraryModel::taskKey() const
{
    // The counters make a refresh a new task without making it a new listing: refreshFiles changes
    // this key but not loadKey, so keyedLoad runs again and keeps the rows.
    return loadKey() + u':' + QString::number(refresh_) + u':' + QString::number(externalRefresh_);
}

bool LibraryModel::grants(const ServiceConnection& connection) const
{
    if (!connection.isConnected())
        return false;
    const std::vector<QString> none;
    const auto& words = connection.capabilities ? *connection.capabilities : none;
    const auto has = [&](const QString& word) { return std::find(words.begin(), words.end(), word) != words.end(); };
    if (!has(NativeGoogleFileKinds::rawValue(kind_)))
        return false;
    // Other kinds need their own capability and "drive" as well, since both are required to list
    // them.
    return kind_ == NativeGoogleFileKind::drive || has(QStringLiteral("drive"));
}

bool LibraryModel::hasKindAccess() const
{
    // permissionError_ overrides the stored capabilities: a file request may be refused although
    // the connection check still listed the access.
    if (permissionError_ || !connection_ || !connection_->isConnected())
        return false;
    const auto& words = connection_->capabilities;
    return words && std::find(words->begin(), words->end(), NativeGoogleFileKinds::rawValue(kind_)) != words->end();
}

bool LibraryModel::canBrowse() const
{
    if (!hasKindAccess())
        return false;
    // hasKindAccess is true only when connection_ and its capabilities are present, so both can be
    // dereferenced here.
    const auto& words = *connection_->capabilities;
    return kind_ == NativeGoogleFileKind::drive
           || std::find(words.begin(), words.end(), QStringLiteral("drive")) != words.end();
}

// ---- inputs ----

void LibraryModel::setSearch(const QString& search)
{
    if (search == search_)
        return;
    search_ = search;
    emit changed();
    restartKeyed();
}

void LibraryModel::setFilter(const QString& filter)
{
    if (kind_ != NativeGoogleFileKind::drive || filter == filter_)
        return;
    filter_ = filter;
    emit changed();
    restartKeyed();
}

void LibraryModel::setToken(const QString& token)
{
    if (token == token_)
        return;
    token_ = token;
    emit changed();
    restartKeyed();
}

void LibraryModel::setExternalRefresh(qint64 value)
{
    if (value == externalRefresh_)
        return;
    // Not announced here; the keyed load it starts emits changed() itself.
    externalRefresh_ = value;
    restartKeyed();
}

void LibraryModel::refreshFiles()
{
    ++refresh_;
    emit changed();
    restartKeyed();
}

void LibraryModel::setSelection(std::optional<QString> id)
{
    assign(selection_, std::move(id));
}

void LibraryModel::setOpenLink(bool open, bool presented)
{
    // An open request counts only while presented; a close is taken either way.
    if (open && !presented)
        return;
    assign(openLink_, open);
}

void LibraryModel::openByLink(const QString& id)
{
    // Both fields change before the single signal, so no listener sees the new selection with the
    // link prompt still open.
    selection_ = id;
    openLink_ = false;
    emit changed();
}

// ---- loads ----

void LibraryModel::appear()
{
    shown_ = true;
    // Coming back runs the keyed load again unless one for the same key still runs; a key that
    // loaded cleanly ends it at once.
    restartKeyed(!keyedRunning_);
}

void LibraryModel::disappear()
{
    shown_ = false;
    keyed_.stop();
    more_.stop();
}

void LibraryModel::restartKeyed(bool force)
{
    // Inputs changed while hidden only alter the key; appear() then starts the load for the newest
    // one.
    if (!shown_)
        return;
    // Stopping first lets moveTo accept a key it already holds.
    if (force)
        keyed_.stop();
    if (!keyed_.moveTo(taskKey()))
        return;
    keyedLoad(keyed_.token());
}

QCoro::Task<> LibraryModel::keyedLoad(CancellationToken cancel)
{
    const QString task = taskKey();
    if (task == completedLoadKey_)
        co_return;
    keyedRunning_ = true;
    // Makes a page load still under way stale at once, not only after the pause.
    request_.advance();
    loading_ = true;
    // Another account, search, filter or folder must not show the old rows or connection during
    // the pause. A plain refresh has the same loadKey and keeps them.
    if (loadedKey_ != loadKey()) {
        page_.reset();
        clearRows();
        connection_.reset();
        retryCursor_.reset();
        permissionError_ = false;
    }
    emit changed();
    // Cancelled by a newer key or by the screen going: that run owns the state now.
    auto pause = clock_.sleep(debounce, cancel);
    if (!co_await guardedAwait(this, std::move(pause), cancel))
        co_return;
    auto listing = load(QString(), cancel);
    if (!co_await guardedAwait(this, std::move(listing), cancel))
        co_return;
    keyedRunning_ = false;
    // Only a clean listing marks the task as done. After an error or a refused connection, the
    // next appear() loads again.
    if (!error_ && loadedKey_ == loadKey())
        completedLoadKey_ = task;
}

QCoro::Task<> LibraryModel::load(QString cursor, CancellationToken cancel)
{
    if (!cursor.isEmpty()) {
        // A further page is only appended to its own finished listing, and each page token is used
        // once. A failed token is not in consumed_, so retry can ask for it again.
        if (loading_ || loadedKey_ != loadKey() || consumed_.contains(cursor))
            co_return;
    } else {
        consumed_.clear();
        // A token handed out again after this load is a page of the new listing.
        more_.stop();
    }
    const QString token = token_;
    // Advanced before the guard is built, so that the guard watches this load's number and any
    // later advance makes it stale.
    request_.advance();
    // The listing belongs to the account and filters it was asked for: a newer key makes it stale.
    auto guard = GenerationGuard(this, {&request_}).account([this] { return loadKey(); }).cancelledBy(cancel);
    loading_ = true;
    error_.reset();
    permissionError_ = false;
    emit changed();

    const auto end = [&] {
        // A stale load must not end the loading state of a newer one; a load cancelled with no
        // successor still clears it.
        if (guard.owns(&LibraryModel::request_))
            loading_ = false;
        emit changed();
    };

    std::exception_ptr failure;
    auto check = client_.capabilities(token);
    auto connection = co_await guardedAwait(guard, std::move(check));
    if (!connection.ownerAlive())
        co_return;
    if (connection.stale())
        co_return end();
    failure = connection.failure();
    if (!failure) {
        connection_ = *connection;
        // Missing access is an answer, not a failure: no error is set, and outcome() reports
        // accessRequired.
        if (!grants(*connection)) {
            page_.reset();
            clearRows();
            loadedKey_.clear();
            selection_.reset();
            co_return end();
        }
        auto request = client_.files(kind_, searchQuery(), cursor, folder_, filter_, token);
        auto page = co_await guardedAwait(guard, std::move(request));
        if (!page.ownerAlive())
            co_return;
        if (page.stale())
            co_return end();
        failure = page.failure();
        if (!failure) {
            std::vector<NativeGoogleFile> files =
                page->files ? std::move(*page->files) : std::vector<NativeGoogleFile>{};
            const bool received = !files.empty();
            // Copied because mergePage moves the files out of the vector; a page without a list
            // becomes one with an empty list.
            page->files = files;
            qsizetype fresh = 0;
            // Old rows stay until the new page is here, and this clearing is silent: the one reset
            // below announces the finished list.
            if (cursor.isEmpty())
                clearRows(false);
            const qsizetype before = qsizetype(rows_.size());
            fresh = mergePage(rows_, ids_, std::move(files));
            using Kind = RowChange::Kind;
            // With 50 rows and a page of 50 files of which 3 are already listed, this announces 47
            // rows inserted at 50. A first page is always a reset, even with no rows.
            if (cursor.isEmpty())
                emit rowsChanged({{Kind::reset, 0, qsizetype(rows_.size())}});
            else if (fresh > 0)
                emit rowsChanged({{Kind::inserted, before, fresh}});
            if (!cursor.isEmpty())
                consumed_.insert(cursor);
            page_ = std::move(*page);
            loadedKey_ = loadKey();
            retryCursor_.reset();
            auto& next = page_->nextPageToken;
            // Paging ends here when it could no longer progress: an empty page, a later page of
            // known files only, an empty or already used token, or a full list. The current cursor
            // is in consumed_ by now, so a page that names itself as next also ends it.
            if (next
                && (!received || (!cursor.isEmpty() && fresh == 0) || next->isEmpty() || consumed_.contains(*next)
                    || qsizetype(rows_.size()) >= maxPagedItems))
                next.reset();
            co_return end();
        }
    }
    // Empty for a first page, so retry repeats exactly the page that failed.
    retryCursor_ = cursor;
    if (NativeGoogleFilesInput::accessLost(failure)) {
        permissionError_ = true;
        page_.reset();
        clearRows();
        selection_.reset();
        openLink_ = false;
    }
    // The order matters: without a connection the check itself failed, a cursor means a later
    // page, and page_ tells a failed refresh from a failed first load.
    if (!connection_)
        error_ = QStringLiteral("Couldn’t check your Google connection.");
    else if (!cursor.isEmpty())
        error_ = QStringLiteral("Couldn’t load more files. Try again.");
    else if (!page_)
        error_ = QStringLiteral("Couldn’t load files. Try again.");
    else
        error_ = QStringLiteral("Couldn’t refresh files. Loaded files are kept here.");
    end();
}

// Rows and ids are cleared together; ids left behind would make mergePage drop the same files when
// they come back.
void LibraryModel::clearRows(bool announce)
{
    rows_.clear();
    ids_.clear();
    if (announce)
        emit rowsChanged({{RowChange::Kind::reset, 0, 0}});
}

// Appends the files whose id is new, in order, and returns how many. The set's size shows whether
// an id was new: with ids a and b, the files b, c, c add one row and return 1. ids must hold the
// id of every row.
qsizetype LibraryModel::mergePage(std::vector<NativeGoogleFile>& rows, QSet<QString>& ids,
                                  std::vector<NativeGoogleFile> files)
{
    qsizetype fresh = 0;
    for (auto& file : files) {
        const qsizetype before = ids.size();
        ids.insert(file.id);
        if (ids.size() == before)
            continue;
        rows.push_back(std::move(file));
        ++fresh;
    }
    return fresh;
}

QCoro::Task<> LibraryModel::retry()
{
    co_await load(retryCursor_.value_or(QString()));
}

std::optional<QString> LibraryModel::moreToken() const
{
    // An error withholds the token, so after a failed page the way on is retry, not loadMore.
    if (!canBrowse() || !listingCurrent() || error_ || !page_ || !page_->nextPageToken
        || page_->nextPageToken->isEmpty())
        return std::nullopt;
    return page_->nextPageToken;
}

void LibraryModel::loadMore()
{
    const auto token = moreToken();
    if (!token)
        return;
    // The row's task is identified by its token: the same token does not start twice.
    if (more_.moveTo(*token))
        load(*token, more_.token());
}

// ---- what the screen shows ----

LibraryModel::Block LibraryModel::block() const
{
    if (!connection_)
        return Block::none;
    if (isUnavailable(connection_->status))
        return Block::unavailable;
    // Access to the kind without "drive" still counts as browsing; canBrowse() then tells whether
    // files can be listed.
    return hasKindAccess() ? Block::browsing : Block::connect;
}

bool LibraryModel::showsSkeleton() const
{
    if (!connection_)
        return loading_;
    // Once a page is held, a refresh runs over the visible rows without a placeholder.
    return block() == Block::browsing && canBrowse() && loading_ && !page_;
}

QString LibraryModel::unavailableTitle() const
{
    return NativeGoogleFileKinds::title(kind_) + QStringLiteral(" isn’t available");
}

QString LibraryModel::connectTitle() const
{
    const bool again = (connection_ && connection_->needsReconnect()) || permissionError_;
    return (again ? QStringLiteral("Reconnect ") : QStringLiteral("Connect ")) + NativeGoogleFileKinds::title(kind_);
}

QString LibraryModel::missingDriveMessage() const
{
    return kind_ == NativeGoogleFileKind::slides
               ? QStringLiteral("Browsing presentations needs Google Drive access.")
               : QStringLiteral("Browsing files needs Google Drive access. You can still open a link.");
}

QString LibraryModel::filesHeader() const
{
    if (kind_ != NativeGoogleFileKind::drive)
        return listingHeader(kind_);
    // A given folder name stays the header even during a search.
    if (folderName_)
        return *folderName_;
    return searchQuery().isEmpty() ? QStringLiteral("Files") : QStringLiteral("Search results");
}

QString LibraryModel::emptyTitle() const
{
    return searchQuery().isEmpty() ? QStringLiteral("No files returned") : QStringLiteral("No matching files");
}

QString LibraryModel::emptyMessage() const
{
    return searchQuery().isEmpty() ? QStringLiteral("Try another folder or open a file by link.")
                                   : QStringLiteral("Try another search or file type.");
}

std::optional<MiniAppLoadVisit::Outcome> LibraryModel::outcome() const
{
    using O = MiniAppLoadVisit::Outcome;
    if (loading_)
        return std::nullopt;
    // Tested before the error, so a file request refused for lost access reports accessRequired.
    if (connection_ && !canBrowse())
        return O::accessRequired;
    if (error_)
        return page_ && listingCurrent() ? O::partial : O::error;
    if (!listingCurrent())
        return std::nullopt;
    if (page_ && page_->incompleteSearch.value_or(false))
        return O::partial;
    return rows_.empty() ? O::empty : O::ready;
}

} // namespace tessary
