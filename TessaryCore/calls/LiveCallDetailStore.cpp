#include "TessaryCore/calls/LiveCallDetailStore.h"

#include "TessaryCore/base/GuardedAwait.h"

#include "TessaryCore/base/InternetDateTime.h"
#include "TessaryCore/base/PrivateFiles.h"
#include "TessaryCore/base/SafeFileName.h"
#include "TessaryCore/base/UuidText.h"
#include "TessaryCore/calls/CancellableSleep.h"
#include "TessaryCore/calls/PhoneCallStatus.h"
#include "TessaryCore/conversation/ConversationLibraryItem.h"
#include "TessaryCore/conversation/store/CancellableWake.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

namespace tessary {

LiveCallDetailStore::LiveCallDetailStore(QString id, std::shared_ptr<CallHistoryClient> client, Clock& clock,
                                         const QString& stagingRoot, QObject* parent)
    : ChangeNotifier(parent), m_id(std::move(id)), m_client(std::move(client)), m_clock(clock),
      m_directory(QDir(stagingRoot.isEmpty() ? QDir::tempPath() : stagingRoot)
                      .filePath(QStringLiteral("saved-live-") + uuidLower(QUuid::createUuid())))
{
}

LiveCallDetailStore::~LiveCallDetailStore()
{
    m_fileCancel.cancel();
    // Whatever showed a staged file goes with the screen.
    removeStagedFiles();
}

// ---- inputs ----

void LiveCallDetailStore::clearForNewSubject()
{
    m_fileCancel.cancel();
    m_detail.reset();
    m_results = ConversationLiveResults(false);
    m_previewPath.reset();
    m_unsupportedPath.reset();
    removeStagedFiles();
}

void LiveCallDetailStore::setID(QString id)
{
    if (m_id == id)
        return;
    m_id = std::move(id);
    clearForNewSubject();
    emit changed();
    updateTask();
}

void LiveCallDetailStore::setToken(std::optional<QString> token)
{
    if (m_token == token)
        return;
    m_token = std::move(token);
    clearForNewSubject();
    emit changed();
    updateTask();
}

void LiveCallDetailStore::setScenePhase(ScenePhase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    updateTask();
}

void LiveCallDetailStore::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    if (!shown) {
        m_fileCancel.cancel();
        if (!m_previewPath && !unsupportedPath())
            removeStagedFiles();
    }
    updateTask();
}

void LiveCallDetailStore::retry()
{
    ++m_revision;
    emit changed();
    updateTask();
}

// ---- the screen's task ----

QString LiveCallDetailStore::loadKey() const
{
    return m_token.value_or(QString()) + u'|' + m_id + u'|' + QString::number(m_revision) + u'|'
           + scenePhaseName(m_phase);
}

void LiveCallDetailStore::updateTask()
{
    if (!m_shown) {
        m_task.stop();
        return;
    }
    if (m_task.moveTo(loadKey()))
        runTask(m_task.token());
}

QCoro::Task<> LiveCallDetailStore::runTask(CancellationToken cancel)
{
    if (m_phase != ScenePhase::active)
        co_return;
    // A conversation still in progress is fetched again until it has ended.
    for (;;) {
        auto loading = load(cancel);
        if (!co_await guardedAwait(this, std::move(loading), cancel) || !m_detail || m_detail->ended_at)
            co_return;
        auto waiting = sleepUnlessCancelled(m_clock, refreshInterval, cancel);
        auto waited = co_await guardedAwait(this, std::move(waiting), cancel);
        if (!waited || !*waited)
            co_return;
    }
}

QCoro::Task<> LiveCallDetailStore::load(CancellationToken cancel)
{
    if (!m_token)
        co_return;
    const QString token = *m_token;
    m_detailRequests.advance();
    // Another conversation never stays on screen; the same one stays while it reloads.
    if (m_detail && m_detail->id != m_id) {
        m_detail.reset();
        m_results = ConversationLiveResults(false);
    }
    m_error.reset();
    emit changed();

    auto guard =
        GenerationGuard(this, {&m_detailRequests}).account([this] { return m_token; }).cancelledBy(std::move(cancel));
    auto pending = m_client->voiceDetail(m_id, token);
    auto loaded = co_await guardedAwait(std::move(guard), std::move(pending));
    if (!loaded)
        co_return;
    if (loaded.failed()) {
        m_error = QString::fromLatin1(loadFailure);
    } else {
        m_results = ConversationLiveResults(false);
        m_results.collect(loaded->shared_items.value_or(std::vector<ConversationVoiceSharedItem>{}));
        m_detail = std::move(*loaded);
    }
    emit changed();
}

// ---- shared files ----

void LiveCallDetailStore::open(const ConversationFile& file)
{
    m_fileCancel.cancel();
    m_fileCancel = CancellationToken();
    runOpen(file, m_fileCancel);
}

QString LiveCallDetailStore::stagedName(const QString& filename)
{
    QString name = safeFileName(filename, QStringLiteral("Attachment"));
    if (ConversationLibraryItem::isTextFilename(name) && QFileInfo(name).suffix().toLower() != u"txt")
        name += QStringLiteral(".txt");
    return name;
}

std::optional<QString> LiveCallDetailStore::stage(const QString& filename, const QByteArray& bytes) const
{
    const QString safe = safeFileName(filename, QStringLiteral("Attachment"));
    if (ConversationLibraryItem::isTextFilename(safe)) {
        if (bytes.size() > maxTextBytes)
            return std::nullopt;
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(bytes);
        if (decoder.hasError())
            return std::nullopt;
    }
    const QString folder = QDir(m_directory).filePath(uuidLower(QUuid::createUuid()));
    if (!PrivateFiles::makeFolder(m_directory) || !PrivateFiles::makeFolder(folder))
        return std::nullopt;
    const QString path = QDir(folder).filePath(stagedName(filename));
    if (!PrivateFiles::write(path, bytes))
        return std::nullopt;
    return path;
}

QCoro::Task<> LiveCallDetailStore::runOpen(ConversationFile file, CancellationToken cancel)
{
    if (!m_token || m_opening)
        co_return;
    const QString token = *m_token;
    // For the account it began for, until cancelled.
    const GenerationGuard wanted = GenerationGuard(this, {}).account([this] { return m_token; }).cancelledBy(cancel);
    assign(m_opening, true);

    // The download is raced against cancellation, so a cancelled opening ends at once; a late
    // answer is dropped.
    struct Fetch {
        std::optional<QByteArray> bytes;
    };
    const auto fetched = std::make_shared<Fetch>();
    const CancellableWake wake;
    const quint64 hook = cancel.onCancel([wake] { wake.fire(); });
    [](QCoro::Task<QByteArray> task, std::shared_ptr<Fetch> fetched, CancellableWake wake) -> QCoro::Task<> {
        try {
            fetched->bytes = co_await std::move(task);
        } catch (...) {
        }
        wake.fire();
    }(m_client->sharedFile(file, token), fetched, wake);
    co_await CancellableWake(wake);
    cancel.removeCallback(hook);
    if (!wanted.ownerAlive())
        co_return;

    const bool current = wanted.isCurrent();
    std::optional<QString> staged;
    if (current && fetched->bytes)
        staged = stage(file.filename, *fetched->bytes);
    if (current && !staged)
        m_error = QString::fromLatin1(openFailure);
    if (current && staged) {
        if (m_previewable && m_previewable(*staged))
            m_previewPath = staged;
        else if (presentable())
            m_unsupportedPath = staged;
    }
    m_opening = false;
    emit changed();
}

void LiveCallDetailStore::closePreview()
{
    if (!m_previewPath)
        return;
    m_previewPath.reset();
    removeStagedFiles();
    emit changed();
}

void LiveCallDetailStore::closeUnsupported()
{
    m_unsupportedPath.reset();
    removeStagedFiles();
    emit changed();
}

void LiveCallDetailStore::removeStagedFiles()
{
    PrivateFiles::removeFolder(m_directory);
}

bool LiveCallDetailStore::defaultPreviewable(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    return ConversationLibraryItem::isTextFilename(name) || ConversationLibraryItem::isImageFilename(name);
}

// ---- derived ----

QString LiveCallDetailStore::durationText() const
{
    if (!m_detail || !m_detail->ended_at)
        return QStringLiteral("In progress");
    const std::optional<QDateTime> start = parseInternetDateTime(m_detail->started_at);
    const std::optional<QDateTime> end = parseInternetDateTime(*m_detail->ended_at);
    if (!start || !end)
        return QStringLiteral("Duration unavailable");
    return PhoneCallStatus::time(double(start->msecsTo(*end)) / 1000.0);
}

std::optional<MiniAppLoadVisit::Outcome> LiveCallDetailStore::outcome() const
{
    using Outcome = MiniAppLoadVisit::Outcome;
    if (m_detail)
        return m_error ? Outcome::partial : Outcome::ready;
    return m_error ? std::optional(Outcome::error) : std::nullopt;
}

} // namespace tessary
