/*
 * Keeps the balance record of a Link card and decides when to read it again. The setters store
 * their input and then call syncLoad(), syncWatch() or both, which compare the new state with the
 * last one and start or stop work. Reads go through load(), whose handlers replace or drop
 * snapshot_ and note the key as done. openSetup() sets waiting_, which lets watch() poll through
 * the same load() until the record changes or the rounds run out. Inputs must be stored before the
 * sync calls, since those read the members.
 */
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
    TESSARY_JSON_FIELDS(BalanceFailure, detail)
};

// A balance of another connection than the card's: it fails the read.
struct OtherConnection { };

} // namespace

QString setupModeName(NativeLinkBalanceSetupMode mode)
{
    // There is no default: limit leaves the switch and takes the return below, which also covers a
    // value outside the enumerators.
    switch (mode) {
    case NativeLinkBalanceSetupMode::setup: return QStringLiteral("setup");
    case NativeLinkBalanceSetupMode::fund: return QStringLiteral("fund");
    case NativeLinkBalanceSetupMode::limit: break;
    }
    return QStringLiteral("limit");
}

std::optional<NativeLinkBalanceSetupMode> setupModeNamed(QStringView name)
{
    // Compares with the output of setupModeName(), so the two directions can't drift apart. Case
    // matters, and an unknown name gives nothing.
    for (const auto mode :
         {NativeLinkBalanceSetupMode::setup, NativeLinkBalanceSetupMode::fund, NativeLinkBalanceSetupMode::limit})
        if (name == setupModeName(mode))
            return mode;
    return std::nullopt;
}

LinkBalanceStore::LinkBalanceStore(Services services, bool embedded, QObject* parent)
    : ChangeNotifier(parent), services_(std::move(services)), embedded_(embedded)
{
    // What was shown stays through a refresh until it answers.
    read_.account([this] { return token_; }).keepErrorUntilAnswered().onBusy([this](bool loading) {
        announce();
        // The answer may have ended the wait, so the watch is brought in line once the read is
        // over.
        if (!loading)
            syncWatch();
    });
}

LinkBalanceStore::~LinkBalanceStore()
{
    // The flag and the signal block come first, because the reset and the cancels below may run
    // callbacks or resume a waiting watch while the store is going down.
    closing_ = true;
    blockSignals(true);
    read_.reset();
    loadTask_.stop();
    watch_.cancel();
}

bool LinkBalanceStore::accessLost(const std::exception_ptr& error)
{
    const auto api = caughtAPIError(error);
    // A 409 is settled here by its detail alone: "insufficient_scope" means lost access, an
    // unlisted detail doesn't, and neither reaches the general check below.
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
    // Token "t1", generation "g2" and revision 3 give "t1-g2-3". Whether the card is shown is left
    // out, so showing it again doesn't make a finished key look new.
    return token_.value_or(QString()) + u'-' + generation_.value_or(QString()) + u'-' + QString::number(revision_);
}

NativeLinkReadState LinkBalanceStore::readState() const
{
    // A running read wins over an old error. Having neither record nor error also counts as
    // loading, which covers the time before the first read.
    if (loading() || (!snapshot_ && !error()))
        return NativeLinkReadState::loading;
    return error() ? NativeLinkReadState::failed : NativeLinkReadState::ready;
}

std::optional<NativeLinkBalanceSetupMode> LinkBalanceStore::setup() const
{
    // setup_ itself is kept while the mini app is hidden, so the sheet comes back with it.
    return isPresented() ? setup_ : std::nullopt;
}

std::optional<QUrl> LinkBalanceStore::verificationURL() const
{
    if (!snapshot_)
        return std::nullopt;
    return linkWebURL(snapshot_->verification_url);
}

void LinkBalanceStore::announce()
{
    const NativeLinkReadState now = readState();
    if (now == announced_)
        return;
    // Stored before the signal, so a slot that leads back here finds the state already announced
    // and doesn't repeat it.
    announced_ = now;
    emit readStateChanged(now);
}

void LinkBalanceStore::clearSnapshot()
{
    snapshot_.reset();
    setup_.reset();
    // Ending the wait here is what makes the syncWatch() call in setToken() and setGeneration()
    // stop a running watch.
    waiting_ = false;
    read_.setError(std::nullopt);
    emit changed();
    announce();
}

void LinkBalanceStore::setToken(std::optional<QString> token)
{
    if (token == token_)
        return;
    token_ = std::move(token);
    clearSnapshot();
    syncLoad();
    syncWatch();
}

void LinkBalanceStore::setGeneration(std::optional<QString> generation)
{
    if (generation == generation_)
        return;
    generation_ = std::move(generation);
    clearSnapshot();
    syncLoad();
    syncWatch();
}

void LinkBalanceStore::setRevision(qint64 revision)
{
    if (revision == revision_)
        return;
    // The connection is the same, so the record stays visible while the new revision is read.
    revision_ = revision;
    syncLoad();
}

void LinkBalanceStore::setActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    emit changed();
    syncLoad();
    syncWatch();
}

void LinkBalanceStore::setScenePhase(ScenePhase phase)
{
    if (phase == phase_)
        return;
    phase_ = phase;
    // A card on its own refreshes on return; a Link screen refreshes its card itself.
    if (phase == ScenePhase::active && !embedded_)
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
    // The task key adds the active flag, as in "t1-g2-3:true", so hiding or showing the card moves
    // the task. The test against loadedKey_ then skips a read that was already answered.
    if (!loadTask_.moveTo(key + (active_ ? QStringLiteral(":true") : QStringLiteral(":false"))))
        return;
    if (active_ && key != loadedKey_)
        load(loadTask_.token());
}

void LinkBalanceStore::syncWatch()
{
    const bool run = active_ && waiting_ && phase_ == ScenePhase::active && isPresented();
    if (run == watching_)
        return;
    watching_ = run;
    watch_.cancel();
    // A cancelled token stays cancelled, so the next watch needs a fresh one.
    watch_ = CancellationToken();
    if (run)
        watch(watch_);
}

void LinkBalanceStore::retry()
{
    // Runs with a token of its own instead of loadTask_'s, so it reads even when the key is
    // already loaded.
    load();
}

QCoro::Task<> LinkBalanceStore::load(CancellationToken cancel)
{
    if (!token_ || !services_.client)
        co_return;
    // Fixed at the request, so the answer is checked against the connection it was asked for.
    // Without a generation the answer is refused.
    const std::optional<QString> generation = generation_;
    auto request = services_.client->linkBalance(*token_, cancel);
    auto apply = [this, &generation](NativeLinkBalance& record) {
        // Another connection's balance is never shown.
        if (!generation || *generation != record.generation)
            throw OtherConnection();
        // Must come before the move below, which overwrites the old record. A first record has
        // nothing to differ from and leaves the wait on.
        if (waiting_ && snapshot_ && *snapshot_ != record)
            waiting_ = false;
        snapshot_ = std::move(record);
        loadedKey_ = loadKey();
    };
    auto fail = [this](const std::exception_ptr& failure) -> std::optional<QString> {
        bool other = false;
        try {
            std::rethrow_exception(failure);
        } catch (const OtherConnection&) {
            other = true;
        } catch (...) {
        }
        // Lost access or another connection takes the record and the sheet away. Other failures,
        // such as a dropped network, leave the last balance in place beside the error.
        if (other || accessLost(failure)) {
            snapshot_.reset();
            setup_.reset();
            waiting_ = false;
        }
        // An ordinary failure also finishes the key, so showing the card again doesn't repeat it;
        // that takes retry() or a new key. Another connection's answer leaves the key open for the
        // next syncLoad().
        if (!other)
            loadedKey_ = loadKey();
        return QStringLiteral("Link balance unavailable");
    };
    co_await read_.run(std::move(request), std::move(cancel), std::move(apply), std::move(fail));
}

QCoro::Task<> LinkBalanceStore::watch(CancellationToken cancel)
{
    const std::optional<NativeLinkBalance> baseline = snapshot_;
    // The pauses add up to 120 times 5 seconds, ten minutes, plus the time of the reads. A watch
    // that is stopped and started again begins at round 0.
    for (int round = 0; round < watchRounds; ++round) {
        auto pause =
            services_.clock->sleep(std::chrono::duration_cast<std::chrono::milliseconds>(watchInterval), cancel);
        auto paused = co_await guardedAwait(this, std::move(pause), cancel);
        // A cancelled watch leaves here with waiting_ untouched, so syncWatch() can start another
        // when the card is back on screen.
        if (!paused || paused.failed() || closing_)
            co_return;
        auto reading = load(cancel);
        auto read = co_await guardedAwait(this, std::move(reading), cancel);
        if (!read || closing_)
            co_return;
        // A record dropped by a failed read differs from the baseline too and ends the watch. A
        // failure that keeps the record lets it go on.
        if (snapshot_ != baseline)
            break;
    }
    // Reached on a change and after the last round. With waiting_ off, syncWatch() sets watching_
    // back to false.
    waiting_ = false;
    emit changed();
    syncWatch();
}

void LinkBalanceStore::present(NativeLinkBalanceSetupMode mode)
{
    if (!isPresented())
        return;
    assign(setup_, std::optional(mode));
}

void LinkBalanceStore::dismissSetup()
{
    assign(setup_, std::optional<NativeLinkBalanceSetupMode>());
}

void LinkBalanceStore::openVerification()
{
    if (const auto url = verificationURL(); url && services_.open)
        services_.open(*url);
}

void LinkBalanceStore::openSetup(const QUrl& url, const QString& generation)
{
    // A sheet opened for an earlier connection carries that generation, and its address is ignored
    // once the card has moved on.
    if (!isPresented() || !setup_ || !generation_ || *generation_ != generation)
        return;
    // The state is complete before the address is opened, since opening it may send the
    // application to the background and bring setScenePhase() in. The watch then rests and resumes
    // on return because waiting_ is already set.
    setup_.reset();
    waiting_ = true;
    emit changed();
    if (services_.open)
        services_.open(url);
    syncWatch();
}

} // namespace tessary
