#include "TessaryCore/google/GoogleFileLibraryStore.h"

#include "TessaryCore/base/CursorPaging.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/base/TextCount.h"
#include "TessaryCore/connectors/ConnectionsModels.h"
#include "TessaryCore/google/NativeGoogleFilesInput.h"

namespace tessary {

using LibraryModel = GoogleFileLibraryStore;

LibraryModel::GoogleFileLibraryStore(GoogleFilesClient& client, Clock& clock, NativeGoogleFileKind kind, QString token,
                                     Options options, QObject* parent)
    : RowsNotifier(parent), m_client(client), m_clock(clock), m_kind(kind), m_token(std::move(token)),
      m_folder(kind == NativeGoogleFileKind::drive ? std::move(options.folder) : QString()),
      m_folderName(std::move(options.folderName)),
      m_filter(kind == NativeGoogleFileKind::drive ? std::move(options.filter) : QStringLiteral("all")),
      m_externalRefresh(options.externalRefresh)
{
}

LibraryModel::~GoogleFileLibraryStore()
{
    // A keyed load waiting out the pause ends here, while the state it would look at stands.
    m_keyed.stop();
    m_more.stop();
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
    return leftGraphemes(m_search.trimmed(), searchCap(m_kind));
}

QString LibraryModel::loadKey() const
{
    return m_token + u':' + searchQuery() + u':' + m_filter + u':' + m_folder;
}

QString LibraryModel::taskKey() const
{
    return loadKey() + u':' + QString::number(m_refresh) + u':' + QString::number(m_externalRefresh);
}

bool LibraryModel::grants(const ServiceConnection& connection) const
{
    if (!connection.isConnected())
        return false;
    const std::vector<QString> none;
    const auto& words = connection.capabilities ? *connection.capabilities : none;
    const auto has = [&](const QString& word) { return std::find(words.begin(), words.end(), word) != words.end(); };
    if (!has(NativeGoogleFileKinds::rawValue(m_kind)))
        return false;
    return m_kind == NativeGoogleFileKind::drive || has(QStringLiteral("drive"));
}

bool LibraryModel::hasKindAccess() const
{
    if (m_permissionError || !m_connection || !m_connection->isConnected())
        return false;
    const auto& words = m_connection->capabilities;
    return words && std::find(words->begin(), words->end(), NativeGoogleFileKinds::rawValue(m_kind)) != words->end();
}

bool LibraryModel::canBrowse() const
{
    if (!hasKindAccess())
        return false;
    const auto& words = *m_connection->capabilities;
    return m_kind == NativeGoogleFileKind::drive
           || std::find(words.begin(), words.end(), QStringLiteral("drive")) != words.end();
}

// ---- inputs ----

void LibraryModel::setSearch(const QString& search)
{
    if (search == m_search)
        return;
    m_search = search;
    emit changed();
    restartKeyed();
}

void LibraryModel::setFilter(const QString& filter)
{
    if (m_kind != NativeGoogleFileKind::drive || filter == m_filter)
        return;
    m_filter = filter;
    emit changed();
    restartKeyed();
}

void LibraryModel::setToken(const QString& token)
{
    if (token == m_token)
        return;
    m_token = token;
    emit changed();
    restartKeyed();
}

void LibraryModel::setExternalRefresh(qint64 value)
{
    if (value == m_externalRefresh)
        return;
    m_externalRefresh = value;
    restartKeyed();
}

void LibraryModel::refreshFiles()
{
    ++m_refresh;
    emit changed();
    restartKeyed();
}

void LibraryModel::setSelection(std::optional<QString> id)
{
    assign(m_selection, std::move(id));
}

void LibraryModel::setOpenLink(bool open, bool presented)
{
    if (open && !presented)
        return;
    assign(m_openLink, open);
}

void LibraryModel::openByLink(const QString& id)
{
    m_selection = id;
    m_openLink = false;
    emit changed();
}

// ---- loads ----

void LibraryModel::appear()
{
    m_shown = true;
    // Coming back runs the keyed load again unless one for the same key still runs; a key that
    // loaded cleanly ends it at once.
    restartKeyed(!m_keyedRunning);
}

void LibraryModel::disappear()
{
    m_shown = false;
    m_keyed.stop();
    m_more.stop();
}

void LibraryModel::restartKeyed(bool force)
{
    if (!m_shown)
        return;
    if (force)
        m_keyed.stop();
    if (!m_keyed.moveTo(taskKey()))
        return;
    keyedLoad(m_keyed.token());
}

QCoro::Task<> LibraryModel::keyedLoad(CancellationToken cancel)
{
    const QString task = taskKey();
    if (task == m_completedLoadKey)
        co_return;
    m_keyedRunning = true;
    m_request.advance();
    m_loading = true;
    if (m_loadedKey != loadKey()) {
        m_page.reset();
        clearRows();
        m_connection.reset();
        m_retryCursor.reset();
        m_permissionError = false;
    }
    emit changed();
    // Cancelled by a newer key or by the screen going: that run owns the state now.
    auto pause = m_clock.sleep(debounce, cancel);
    if (!co_await guardedAwait(this, std::move(pause), cancel))
        co_return;
    auto listing = load(QString(), cancel);
    if (!co_await guardedAwait(this, std::move(listing), cancel))
        co_return;
    m_keyedRunning = false;
    if (!m_error && m_loadedKey == loadKey())
        m_completedLoadKey = task;
}

QCoro::Task<> LibraryModel::load(QString cursor, CancellationToken cancel)
{
    if (!cursor.isEmpty()) {
        if (m_loading || m_loadedKey != loadKey() || m_consumed.contains(cursor))
            co_return;
    } else {
        m_consumed.clear();
        // A token handed out again after this load is a page of the new listing.
        m_more.stop();
    }
    const QString token = m_token;
    m_request.advance();
    // The listing belongs to the account and filters it was asked for: a newer key makes it stale.
    auto guard = GenerationGuard(this, {&m_request}).account([this] { return loadKey(); }).cancelledBy(cancel);
    m_loading = true;
    m_error.reset();
    m_permissionError = false;
    emit changed();

    const auto end = [&] {
        if (guard.owns(&LibraryModel::m_request))
            m_loading = false;
        emit changed();
    };

    std::exception_ptr failure;
    auto check = m_client.capabilities(token);
    auto connection = co_await guardedAwait(guard, std::move(check));
    if (!connection.ownerAlive())
        co_return;
    if (connection.stale())
        co_return end();
    failure = connection.failure();
    if (!failure) {
        m_connection = *connection;
        if (!grants(*connection)) {
            m_page.reset();
            clearRows();
            m_loadedKey.clear();
            m_selection.reset();
            co_return end();
        }
        auto request = m_client.files(m_kind, searchQuery(), cursor, m_folder, m_filter, token);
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
            page->files = files;
            qsizetype fresh = 0;
            if (cursor.isEmpty())
                clearRows(false);
            const qsizetype before = qsizetype(m_rows.size());
            fresh = mergePage(m_rows, m_ids, std::move(files));
            using Kind = RowChange::Kind;
            if (cursor.isEmpty())
                emit rowsChanged({{Kind::reset, 0, qsizetype(m_rows.size())}});
            else if (fresh > 0)
                emit rowsChanged({{Kind::inserted, before, fresh}});
            if (!cursor.isEmpty())
                m_consumed.insert(cursor);
            m_page = std::move(*page);
            m_loadedKey = loadKey();
            m_retryCursor.reset();
            auto& next = m_page->nextPageToken;
            if (next
                && (!received || (!cursor.isEmpty() && fresh == 0) || next->isEmpty() || m_consumed.contains(*next)
                    || qsizetype(m_rows.size()) >= maxPagedItems))
                next.reset();
            co_return end();
        }
    }
    m_retryCursor = cursor;
    if (NativeGoogleFilesInput::accessLost(failure)) {
        m_permissionError = true;
        m_page.reset();
        clearRows();
        m_selection.reset();
        m_openLink = false;
    }
    if (!m_connection)
        m_error = QStringLiteral("Couldn’t check your Google connection.");
    else if (!cursor.isEmpty())
        m_error = QStringLiteral("Couldn’t load more files. Try again.");
    else if (!m_page)
        m_error = QStringLiteral("Couldn’t load files. Try again.");
    else
        m_error = QStringLiteral("Couldn’t refresh files. Loaded files are kept here.");
    end();
}

void LibraryModel::clearRows(bool announce)
{
    m_rows.clear();
    m_ids.clear();
    if (announce)
        emit rowsChanged({{RowChange::Kind::reset, 0, 0}});
}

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
    co_await load(m_retryCursor.value_or(QString()));
}

std::optional<QString> LibraryModel::moreToken() const
{
    if (!canBrowse() || !listingCurrent() || m_error || !m_page || !m_page->nextPageToken
        || m_page->nextPageToken->isEmpty())
        return std::nullopt;
    return m_page->nextPageToken;
}

void LibraryModel::loadMore()
{
    const auto token = moreToken();
    if (!token)
        return;
    // The row's task is identified by its token: the same token does not start twice.
    if (m_more.moveTo(*token))
        load(*token, m_more.token());
}

// ---- what the screen shows ----

LibraryModel::Block LibraryModel::block() const
{
    if (!m_connection)
        return Block::none;
    if (isUnavailable(m_connection->status))
        return Block::unavailable;
    return hasKindAccess() ? Block::browsing : Block::connect;
}

bool LibraryModel::showsSkeleton() const
{
    if (!m_connection)
        return m_loading;
    return block() == Block::browsing && canBrowse() && m_loading && !m_page;
}

QString LibraryModel::unavailableTitle() const
{
    return NativeGoogleFileKinds::title(m_kind) + QStringLiteral(" isn’t available");
}

QString LibraryModel::connectTitle() const
{
    const bool again = (m_connection && m_connection->needsReconnect()) || m_permissionError;
    return (again ? QStringLiteral("Reconnect ") : QStringLiteral("Connect ")) + NativeGoogleFileKinds::title(m_kind);
}

QString LibraryModel::missingDriveMessage() const
{
    return m_kind == NativeGoogleFileKind::slides
               ? QStringLiteral("Browsing presentations needs Google Drive access.")
               : QStringLiteral("Browsing files needs Google Drive access. You can still open a link.");
}

QString LibraryModel::filesHeader() const
{
    if (m_kind != NativeGoogleFileKind::drive)
        return listingHeader(m_kind);
    if (m_folderName)
        return *m_folderName;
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
    if (m_loading)
        return std::nullopt;
    if (m_connection && !canBrowse())
        return O::accessRequired;
    if (m_error)
        return m_page && listingCurrent() ? O::partial : O::error;
    if (!listingCurrent())
        return std::nullopt;
    if (m_page && m_page->incompleteSearch.value_or(false))
        return O::partial;
    return m_rows.empty() ? O::empty : O::ready;
}

} // namespace tessary
