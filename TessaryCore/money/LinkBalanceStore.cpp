#include "TessaryCore/money/LinkBalanceStore.h"

#include "TessaryCore/base/Clock.h"
#include "TessaryCore/base/GuardedAwait.h"
#include "TessaryCore/connectors/ConnectionsModels.h"
#include "TessaryCore/connectors/NativeFinanceFormat.h"
#include "TessaryCore/json/JsonCodec.h"
#include "TessaryCore/net/APIError.h"

namespace tessary {

namespace {

// The body of a refused balance read.
struct BalanceFailure {
    QString detail;
    static constexpr auto jsonFields() { return std::tuple{json::field("detail", &BalanceFailure::detail)}; }
};

} // namespace

QString setupModeName(NativeLinkBalanceSetupMode mode)
{
    switch (mode) {
    case NativeLinkBalanceSetupMode::setup: return QStringLiteral("setup");
    case NativeLinkBalanceSetupMode::fund: return QStringLiteral("fund");
    case NativeLinkBalanceSetupMode::limit: break;
    }
    return QStringLiteral("limit");
}

std::optional<NativeLinkBalanceSetupMode> setupModeNamed(QStringView name)
{
    for (const auto mode :
         {NativeLinkBalanceSetupMode::setup, NativeLinkBalanceSetupMode::fund, NativeLinkBalanceSetupMode::limit})
        if (name == setupModeName(mode))
            return mode;
    return std::nullopt;
}

LinkBalanceStore::LinkBalanceStore(Services services, bool embedded, QObject* parent)
    : ChangeNotifier(parent), m_services(std::move(services)), m_embedded(embedded)
{
}

LinkBalanceStore::~LinkBalanceStore()
{
    m_closing = true;
    blockSignals(true);
    m_loadTask.stop();
    m_watch.cancel();
}

bool LinkBalanceStore::accessLost(const std::exception_ptr& error)
{
    const auto api = caughtAPIError(error);
    if (api && api->kind() == APIError::Kind::httpError && api->statusCode() == 409) {
        try {
            const auto failure = json::decode<BalanceFailure>(api->body().toUtf8());
            return isDisconnected(failure.detail) || needsReconnect(failure.detail)
                   || failure.detail == u"payment_permission_required" || failure.detail == u"insufficient_scope";
        } catch (const json::DecodeError&) {
            return false;
        }
    }
    return NativeWalletConnection::accessLost(error);
}

QString LinkBalanceStore::loadKey() const
{
    return m_token.value_or(QString()) + u'-' + m_generation.value_or(QString()) + u'-' + QString::number(m_revision);
}

NativeLinkReadState LinkBalanceStore::readState() const
{
    if (m_loading || (!m_snapshot && !m_error))
        return NativeLinkReadState::loading;
    return m_error ? NativeLinkReadState::failed : NativeLinkReadState::ready;
}

std::optional<NativeLinkBalanceSetupMode> LinkBalanceStore::setup() const
{
    return isPresented() ? m_setup : std::nullopt;
}

std::optional<QUrl> LinkBalanceStore::verificationURL() const
{
    if (!m_snapshot)
        return std::nullopt;
    return linkWebURL(m_snapshot->verification_url);
}

void LinkBalanceStore::announce()
{
    const NativeLinkReadState now = readState();
    if (now == m_announced)
        return;
    m_announced = now;
    emit readStateChanged(now);
}

void LinkBalanceStore::clearSnapshot()
{
    m_snapshot.reset();
    m_setup.reset();
    m_waiting = false;
    m_error = false;
    emit changed();
    announce();
}

void LinkBalanceStore::setToken(std::optional<QString> token)
{
    if (token == m_token)
        return;
    m_token = std::move(token);
    clearSnapshot();
    syncLoad();
    syncWatch();
}

void LinkBalanceStore::setGeneration(std::optional<QString> generation)
{
    if (generation == m_generation)
        return;
    m_generation = std::move(generation);
    clearSnapshot();
    syncLoad();
    syncWatch();
}

void LinkBalanceStore::setRevision(qint64 revision)
{
    if (revision == m_revision)
        return;
    m_revision = revision;
    syncLoad();
}

void LinkBalanceStore::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    emit changed();
    syncLoad();
    syncWatch();
}

void LinkBalanceStore::setScenePhase(ScenePhase phase)
{
    if (phase == m_phase)
        return;
    m_phase = phase;
    // A card on its own refreshes on return; a Link screen refreshes its card itself.
    if (phase == ScenePhase::active && !m_embedded)
        retry();
    syncWatch();
}

void LinkBalanceStore::presentationChanged()
{
    emit changed();
    syncWatch();
}

void LinkBalanceStore::syncLoad()
{
    const QString key = loadKey();
    if (!m_loadTask.moveTo(key + (m_active ? QStringLiteral(":true") : QStringLiteral(":false"))))
        return;
    if (m_active && key != m_loadedKey)
        load(m_loadTask.token());
}

void LinkBalanceStore::syncWatch()
{
    const bool run = m_active && m_waiting && m_phase == ScenePhase::active && isPresented();
    if (run == m_watching)
        return;
    m_watching = run;
    m_watch.cancel();
    m_watch = CancellationToken();
    if (run)
        watch(m_watch);
}

void LinkBalanceStore::retry()
{
    load();
}

QCoro::Task<> LinkBalanceStore::load(CancellationToken cancel)
{
    if (!m_token || !m_services.client)
        co_return;
    m_attempt.advance();
    const std::optional<QString> generation = m_generation;
    const QString token = *m_token;
    m_loading = true;
    emit changed();
    announce();

    auto guard = GenerationGuard(this, {&m_attempt}).account([this] { return m_token; }).cancelledBy(cancel);
    auto request = m_services.client->linkBalance(token, cancel);
    auto record = co_await guardedAwait(std::move(guard), std::move(request));
    if (!record.ownerAlive() || m_closing)
        co_return;
    if (record && !record.failed()) {
        if (generation && *generation == record->generation) {
            if (m_waiting && m_snapshot && *m_snapshot != *record)
                m_waiting = false;
            m_snapshot = std::move(*record);
            m_error = false;
            m_loadedKey = loadKey();
        } else {
            // Another connection's balance is never shown.
            m_snapshot.reset();
            m_setup.reset();
            m_waiting = false;
            m_error = true;
        }
    } else if (record.failed()) {
        if (accessLost(record.failure())) {
            m_snapshot.reset();
            m_setup.reset();
            m_waiting = false;
        }
        m_error = true;
        m_loadedKey = loadKey();
    }
    if (record.owns(&LinkBalanceStore::m_attempt))
        m_loading = false;
    emit changed();
    announce();
    syncWatch();
}

QCoro::Task<> LinkBalanceStore::watch(CancellationToken cancel)
{
    const std::optional<NativeLinkBalance> baseline = m_snapshot;
    for (int round = 0; round < watchRounds; ++round) {
        auto pause =
            m_services.clock->sleep(std::chrono::duration_cast<std::chrono::milliseconds>(watchInterval), cancel);
        auto paused = co_await guardedAwait(this, std::move(pause), cancel);
        if (!paused || paused.failed() || m_closing)
            co_return;
        auto reading = load(cancel);
        auto read = co_await guardedAwait(this, std::move(reading), cancel);
        if (!read || m_closing)
            co_return;
        if (m_snapshot != baseline)
            break;
    }
    m_waiting = false;
    emit changed();
    syncWatch();
}

void LinkBalanceStore::present(NativeLinkBalanceSetupMode mode)
{
    if (!isPresented())
        return;
    assign(m_setup, std::optional(mode));
}

void LinkBalanceStore::dismissSetup()
{
    assign(m_setup, std::optional<NativeLinkBalanceSetupMode>());
}

void LinkBalanceStore::openVerification()
{
    if (const auto url = verificationURL(); url && m_services.open)
        m_services.open(*url);
}

void LinkBalanceStore::openSetup(const QUrl& url, const QString& generation)
{
    if (!isPresented() || !m_setup || !m_generation || *m_generation != generation)
        return;
    m_setup.reset();
    m_waiting = true;
    emit changed();
    if (m_services.open)
        m_services.open(url);
    syncWatch();
}

} // namespace tessary
