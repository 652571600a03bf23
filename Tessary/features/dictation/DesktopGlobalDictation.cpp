/*
 * Runs the application's side of global dictation: it registers and reaches a separate helper
 * process over a local socket, answers its requests, and turns its recordings into text through
 * the transcription service. Setup goes from consent through registration, dialing and a connect
 * message to the settings message, with one shared deadline replaced at each connection stage. A
 * take runs from the begin request through upload and polling to finished, and a fresh generation
 * ID makes work of an older take stale. The helper also shows browser windows, one at a time,
 * matched by ID.
 */
#include "Tessary/features/dictation/DesktopGlobalDictation.h"

#include "Tessary/api/QuilletAPI.h"

#include "Tessary/features/dictation/QuilletModel.h"
#include "Tessary/state/AppState.h"
#include "TessaryCore/analytics/Analytics.h"
#include "TessaryCore/base/AppBundle.h"
#include "TessaryCore/base/UuidText.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSysInfo>
#include <QUrlQuery>

#include <array>

namespace tessary {

namespace {

const QString reachNotice =
    QStringLiteral("Couldn’t reach Dictation. Try setup again. If it keeps failing, quit and reopen Quibb.");
const QString unavailableAnswer = QStringLiteral("Recording unavailable. Start a new dictation.");
const QString transcriptionFailed =
    QStringLiteral("Transcription couldn’t finish. Check your connection and try again.");
const QString cancelledAnswer = QStringLiteral("Dictation cancelled.");
const QString noTranscript = QStringLiteral("No transcript available. Try again.");
const QString browserUnreachable =
    QStringLiteral("Couldn’t reach Quibb’s Desktop browser. Quit and reopen Quibb, then try again.");

// Indexed by the metric's numeric value, so the order must follow the enum: value 0 reports
// setup_requested, value 8 connection_ready. A name inserted in the middle shifts the report of
// each later stage.
constexpr std::array lifecycleNames{"setup_requested",        "setup_blocked",        "registration_attempted",
                                    "registration_succeeded", "registration_failed",  "approval_required",
                                    "service_unavailable",    "connection_started",   "connection_ready",
                                    "connection_failed",      "connection_timed_out", "settings_acknowledged",
                                    "settings_failed",        "settings_timed_out"};

QString statusName(DesktopDictationPlatform::AgentStatus status)
{
    switch (status) {
    case DesktopDictationPlatform::AgentStatus::notRegistered: return QStringLiteral("not_registered");
    case DesktopDictationPlatform::AgentStatus::enabled: return QStringLiteral("enabled");
    case DesktopDictationPlatform::AgentStatus::requiresApproval: return QStringLiteral("requires_approval");
    case DesktopDictationPlatform::AgentStatus::notFound: return QStringLiteral("not_found");
    }
    // Reached only by a value outside the four states above.
    return QStringLiteral("unknown");
}

QString bundleText(const char* key)
{
    const QVariant value = AppBundle::main().infoDictionary.value_or(QVariantMap{}).value(QLatin1String(key));
    // A missing dictionary, a missing key and a value that is not a string all report as unknown.
    return value.typeId() == QMetaType::QString ? value.toString() : QStringLiteral("unknown");
}

Analytics::Properties baseProperties(const QUuid& installation)
{
    return {{AnalyticsPropertyKey::installationID, AnalyticsValue::fromUuid(installation)},
            {AnalyticsPropertyKey::installationLocation, AnalyticsValue::fromString(QStringLiteral("other"))},
            {AnalyticsPropertyKey::appVersion, AnalyticsValue::fromString(bundleText("CFBundleShortVersionString"))},
            {AnalyticsPropertyKey::appBuild, AnalyticsValue::fromString(bundleText("CFBundleVersion"))},
            {AnalyticsPropertyKey::osVersion, AnalyticsValue::fromString(QSysInfo::productVersion())}};
}

// Keeps one ID per settings store across runs. Missing or unparseable text is replaced by a new ID
// and stored at once, so later events carry the same one.
QUuid storedInstallationID(QSettings& defaults)
{
    const QString key = QStringLiteral("macDictationInstallationID");
    if (const auto stored = parseUuid(defaults.value(key).toString()))
        return *stored;
    const QUuid fresh = QUuid::createUuid();
    defaults.setValue(key, uuidUpper(fresh));
    return fresh;
}

} // namespace

QString dictationLifecycleName(DictationLifecycleMetric metric)
{
    return QLatin1String(lifecycleNames[static_cast<size_t>(metric)]);
}

// ---- deadline ----

QUuid DictationStartupDeadline::arm(std::chrono::milliseconds after, std::function<void()> action)
{
    // Arming replaces whatever was armed before, whose ID then no longer matches in the timer's
    // handler or in finish. The connection stages rely on this: each arms the same object and so
    // restarts the time allowed.
    cancel();
    const QUuid id = QUuid::createUuid();
    current_ = id;
    timer_ = std::make_unique<QTimer>();
    timer_->setSingleShot(true);
    QObject::connect(timer_.get(), &QTimer::timeout, [this, id, action = std::move(action)] {
        if (current_ != id)
            return;
        // State is cleared before the action runs, so the action may arm the deadline again
        // without losing the new timer here. The timer is deleted later, not now, because this
        // lambda and the action it owns belong to the signal that is still running.
        current_.reset();
        timer_.release()->deleteLater();
        action();
    });
    timer_->start(after);
    return id;
}

void DictationStartupDeadline::cancel()
{
    current_.reset();
    if (timer_)
        timer_.release()->deleteLater();
}

// Lets an answer claim its deadline: true for the ID still armed, false once the timeout, a cancel
// or a newer arm came first. Callers that get false drop the answer, so an answer and its timeout
// cannot both take effect.
bool DictationStartupDeadline::finish(const QUuid& id)
{
    if (current_ != id)
        return false;
    cancel();
    return true;
}

// ---- the client ----

DesktopGlobalDictation::DesktopGlobalDictation(QuilletModel* quillet, QSettings* defaults,
                                               DesktopDictationPlatform platform, std::shared_ptr<QuilletAPI> api,
                                               Clock* clock, QObject* parent)
    : DesktopBrowserHelper(parent), quillet_(quillet), defaults_(defaults), platform_(std::move(platform)),
      api_(std::move(api)), clock_(clock ? clock : &Clock::system())
{
    // The settings store is dereferenced here and must not be null, while a null clock falls back
    // to the system's. Nothing is dialed yet; that waits for bind, startSetup or setEnabled.
    enabled_ = defaults_->value(QStringLiteral("macGlobalDictation")).toBool();
    setupComplete_ = defaults_->value(QStringLiteral("macDictationSetupComplete")).toBool();
    setupStarted_ = defaults_->value(QStringLiteral("macDictationSetupStarted")).toBool();
    installationID_ = storedInstallationID(*defaults_);
    startupBegan_.start();
}

DesktopGlobalDictation::~DesktopGlobalDictation()
{
    // A running transcription may outlive this object. Its coroutine holds a guarded pointer and
    // checks it before using a member again, so asking it to stop is enough here.
    if (worker_)
        worker_->cancel();
}

bool DesktopGlobalDictation::hasConsent() const
{
    // Without a model there is no consent.
    return quillet_ && quillet_->hasVoiceConsent();
}

bool DesktopGlobalDictation::usableAccount() const
{
    // Access has to equal true. A null state, which bind may store, simply counts as unusable.
    return appState_ && appState_->token() && appState_->hasCompletedOnboarding() && appState_->accessAllowed() == true;
}

void DesktopGlobalDictation::setNotice(std::optional<QString> notice)
{
    publish(notice_, std::move(notice));
}

// Reads the status anew for each event, so the event shows the state after the step it reports.
// Session ID and elapsed time come from startupID_ and startupBegan_, which startSetup and bind
// renew together so that the events of one attempt group and count from its start. Without a code
// the error properties are left out, while the log line prints 0.
void DesktopGlobalDictation::logLifecycle(DictationLifecycleMetric stage, std::optional<int> code)
{
    const auto status =
        platform_.helperStatus ? platform_.helperStatus() : DesktopDictationPlatform::AgentStatus::notFound;
    Analytics::Properties properties = baseProperties(installationID_);
    properties.insert_or_assign(AnalyticsPropertyKey::surface,
                                AnalyticsValue::fromString(QStringLiteral("mac_global_dictation")));
    properties.insert_or_assign(AnalyticsPropertyKey::source, AnalyticsValue::fromString(QStringLiteral("host")));
    properties.insert_or_assign(AnalyticsPropertyKey::stage, AnalyticsValue::fromString(dictationLifecycleName(stage)));
    properties.insert_or_assign(AnalyticsPropertyKey::sessionID, AnalyticsValue::fromUuid(startupID_));
    properties.insert_or_assign(AnalyticsPropertyKey::status, AnalyticsValue::fromString(statusName(status)));
    properties.insert_or_assign(AnalyticsPropertyKey::elapsedMS, AnalyticsValue::fromDouble(static_cast<double>(
                                                                     std::max<qint64>(0, startupBegan_.elapsed()))));
    if (code) {
        properties.insert_or_assign(AnalyticsPropertyKey::errorCode, AnalyticsValue::fromInt(*code));
        properties.insert_or_assign(AnalyticsPropertyKey::errorDomain,
                                    AnalyticsValue::fromString(QStringLiteral("xpc")));
    }
    Analytics::capture(AnalyticsEventName::mac_dictation_lifecycle, properties);
    qInfo().noquote() << "[Desktop Dictation]"
                      << dictationLifecycleName(stage) + QStringLiteral(" status=") + statusName(status)
                             + QStringLiteral(" code=int(%1)").arg(code.value_or(0));
}

// Returns true only when the status ends as enabled; otherwise a notice says what blocks it. For
// example, notRegistered leads to registerHelper, the status is read again, and enabled then
// returns true. A missing status callback counts as notFound, a missing register callback as a
// failed registration.
bool DesktopGlobalDictation::ensureRegistered(bool openSettings)
{
    Q_UNUSED(openSettings); // the desktop asks no approval for an autostart entry
    using Status = DesktopDictationPlatform::AgentStatus;
    Status status = platform_.helperStatus ? platform_.helperStatus() : Status::notFound;
    bool failed = false;
    if (status == Status::notRegistered || status == Status::notFound) {
        logLifecycle(DictationLifecycleMetric::registrationAttempted);
        if (platform_.registerHelper && platform_.registerHelper())
            logLifecycle(DictationLifecycleMetric::registrationSucceeded);
        else
            failed = true;
        status = platform_.helperStatus ? platform_.helperStatus() : Status::notFound;
    }
    // A failed registration whose status is now requiresApproval falls through to the approval
    // notice, since the approval is what blocks it.
    if (failed && status != Status::requiresApproval) {
        logLifecycle(DictationLifecycleMetric::registrationFailed);
        setNotice(
            QStringLiteral("Couldn’t start Dictation. Move Quibb to Applications, reopen it, then try setup again."));
        return false;
    }
    if (status == Status::enabled)
        return true;
    if (status == Status::requiresApproval) {
        logLifecycle(DictationLifecycleMetric::approvalRequired);
        setNotice(QStringLiteral(
            "Allow Quibb in System Settings → General → Login Items & Extensions, then try setup again."));
        return false;
    }
    logLifecycle(DictationLifecycleMetric::serviceUnavailable);
    setNotice(QStringLiteral("Dictation is unavailable. Move Quibb to Applications, reopen it, then try setup again."));
    return false;
}

// Keeps to one connection or dial at a time. If either exists it returns, first sending the
// settings request when the connection is ready. While still dialing, pendingSettings_ stays set
// and attach sends the request after the connect answer.
void DesktopGlobalDictation::connectHelper()
{
    if (!usableAccount()) {
        logLifecycle(DictationLifecycleMetric::setupBlocked);
        publish(openingSettings_, false);
        pendingSettings_ = false;
        setNotice(QStringLiteral("Finish signing in to Quibb, then try dictation setup again."));
        return;
    }
    if (connection_ || dialing_) {
        if (connected_ && pendingSettings_)
            sendSettings();
        return;
    }
    const auto status =
        platform_.helperStatus ? platform_.helperStatus() : DesktopDictationPlatform::AgentStatus::notFound;
    // Only an enabled helper is dialed. The pending request is dropped here, so a connection made
    // later for another reason does not open the settings unasked.
    if (status != DesktopDictationPlatform::AgentStatus::enabled) {
        logLifecycle(DictationLifecycleMetric::serviceUnavailable);
        publish(openingSettings_, false);
        pendingSettings_ = false;
        setNotice(QStringLiteral("Enable Quibb’s background item in System Settings → Login Items & Extensions."));
        return;
    }
    dialing_ = true;
    QPointer<DesktopGlobalDictation> self(this);
    // This deadline covers all attempts of dial together. Clearing dialing_ is what ends the
    // retries, since dial has no limit of its own and each of its steps checks the flag.
    startupDeadline_.arm(startupTimeout, [self] {
        if (self && self->dialing_) {
            self->dialing_ = false;
            self->logLifecycle(DictationLifecycleMetric::connectionTimedOut);
            self->setNotice(reachNotice);
        }
    });
    dial(0, false);
}

// Tries the socket and repeats until it connects or dialing_ is cleared. If the first attempt
// fails, the helper is launched and the next try comes after 100 ms; later failures wait 250 ms
// and do not launch again, because launched is handed on to each retry.
void DesktopGlobalDictation::dial(int attempt, bool launched)
{
    auto* socket = new QLocalSocket(this);
    QPointer<DesktopGlobalDictation> self(this);
    connect(socket, &QLocalSocket::connected, this, [self, socket] {
        // Drops both dial handlers before the socket is handed on. Otherwise a later error would
        // still reach the handler below, which deletes a socket the channel now uses.
        socket->disconnect(self.data());
        if (!self || !self->dialing_) {
            socket->deleteLater();
            return;
        }
        self->dialing_ = false;
        self->attach(socket);
    });
    connect(socket, &QLocalSocket::errorOccurred, this, [self, socket, attempt, launched] {
        socket->disconnect(self.data());
        socket->deleteLater();
        if (!self || !self->dialing_)
            return;
        // Nothing listens yet: start the helper once, then wait for its socket.
        const bool launch = !launched && self->platform_.launchHelper;
        if (launch)
            self->platform_.launchHelper();
        QTimer::singleShot(launch ? 100 : 250, self.data(), [self, attempt, launched, launch] {
            if (self && self->dialing_)
                self->dial(attempt + 1, launched || launch);
        });
    });
    socket->connectToServer(platform_.socketPath);
}

void DesktopGlobalDictation::attach(QLocalSocket* socket)
{
    auto* channel = new DictationChannel(socket, platform_.helperExecutable, this);
    QPointer<DesktopGlobalDictation> self(this);
    // The callbacks hold guarded pointers to client and channel, because either may be gone by the
    // time one of them runs.
    QPointer<DictationChannel> weak(channel);
    channel->receive = [self](const DictationMessage& message, DictationChannel::Reply reply) {
        if (!self) {
            reply(DictationMessage::failure(QStringLiteral("Open Quibb to reconnect.")));
            return;
        }
        self->receive(message, std::move(reply));
    };
    channel->disconnected = [self, weak] {
        if (self && weak)
            self->connectionFailed(weak);
    };
    // The channel becomes current before connect is sent, because the disconnect handler, the
    // timeout and the answer all ignore a channel that is not connection_.
    connection_ = channel;
    emit changed();
    logLifecycle(DictationLifecycleMetric::connectionStarted);
    // Replaces the deadline of the dial, so the helper has a full startupTimeout to answer once
    // the socket is open.
    const QUuid token = startupDeadline_.arm(startupTimeout, [self, weak] {
        if (self && weak)
            self->timedOut(weak, DictationLifecycleMetric::connectionTimedOut);
    });
    DictationMessage connectMessage;
    connectMessage.operation = DictationMessage::Operation::connect;
    connectMessage.allowed = enabled_ && hasConsent();
    connectMessage.launchAtLogin = loginItemEnabled();
    channel->send(connectMessage, [self, weak, token](const DictationMessage& answer) {
        // The finish call comes last because it cancels the deadline: an answer from a replaced
        // channel must not stop the deadline of its successor.
        if (!self || !weak || weak != self->connection_ || !self->startupDeadline_.finish(token))
            return;
        if (answer.error) {
            self->logLifecycle(DictationLifecycleMetric::connectionFailed, weak->failureCode().value_or(0));
            self->disconnectHelper();
            self->setNotice(reachNotice);
            return;
        }
        // Must precede sendSettings below, which refuses to send while connected_ is false.
        self->publish(self->connected_, true);
        self->setNotice(std::nullopt);
        self->markSetupComplete(answer.setupComplete);
        self->logLifecycle(DictationLifecycleMetric::connectionReady);
        if (self->pendingSettings_)
            self->sendSettings();
    });
}

void DesktopGlobalDictation::connectionFailed(DictationChannel* channel)
{
    // A late failure of a channel already replaced must not tear down the current one. The failure
    // code is read for the log before disconnectHelper closes the channel.
    if (channel != connection_)
        return;
    logLifecycle(DictationLifecycleMetric::connectionFailed, channel->failureCode().value_or(0));
    disconnectHelper();
    setNotice(reachNotice);
}

void DesktopGlobalDictation::timedOut(DictationChannel* channel, DictationLifecycleMetric stage)
{
    if (channel != connection_)
        return;
    logLifecycle(stage);
    disconnectHelper();
    setNotice(reachNotice);
}

// Sends the request once per setup: pendingSettings_ is cleared before sending, so a later
// connectHelper call does not repeat it. A timeout drops the whole connection, whereas an error
// answer keeps it and only sets a notice.
void DesktopGlobalDictation::sendSettings()
{
    if (!connection_ || !connected_)
        return;
    pendingSettings_ = false;
    QPointer<DesktopGlobalDictation> self(this);
    QPointer<DictationChannel> weak(connection_);
    const QUuid token = startupDeadline_.arm(startupTimeout, [self, weak] {
        if (self && weak)
            self->timedOut(weak, DictationLifecycleMetric::settingsTimedOut);
    });
    DictationMessage message;
    message.operation = DictationMessage::Operation::settings;
    connection_->send(message, [self, weak, token](const DictationMessage& answer) {
        if (!self || !weak || weak != self->connection_ || !self->startupDeadline_.finish(token))
            return;
        self->publish(self->openingSettings_, false);
        if (answer.error) {
            self->logLifecycle(DictationLifecycleMetric::settingsFailed, weak->failureCode().value_or(0));
            self->setNotice(QStringLiteral(
                "Couldn’t open dictation setup. Try again. If it keeps failing, quit and reopen Quibb."));
            return;
        }
        self->logLifecycle(DictationLifecycleMetric::settingsAcknowledged);
        self->setNotice(std::nullopt);
        self->markSetupComplete(answer.setupComplete);
    });
}

void DesktopGlobalDictation::disconnectHelper()
{
    // The callback is taken out first because closeBrowser discards it without running it. Here
    // the window goes away with the connection, and whoever opened it has to hear of that.
    std::function<void()> closed = std::exchange(browserClosed_, {});
    closeBrowser(std::nullopt);
    if (closed)
        closed();
    startupDeadline_.cancel();
    dialing_ = false;
    publish(openingSettings_, false);
    pendingSettings_ = false;
    // The cancel goes out while the channel is still open; resetTake then ends the application's
    // half of the take.
    if (connection_) {
        DictationMessage cancel;
        cancel.operation = DictationMessage::Operation::cancel;
        connection_->send(cancel);
    }
    resetTake();
    QPointer<DictationChannel> old = connection_;
    connection_ = nullptr;
    publish(connected_, false);
    emit changed();
    if (old) {
        // With connection_ already null and the handler cleared, closing on purpose is not taken
        // for a failed connection. Deletion is deferred because this can run inside one of the
        // channel's own callbacks, for instance by way of connectionFailed.
        old->disconnected = {};
        old->close();
        old->deleteLater();
    }
}

// Repeats the connect operation to push the current permission and login state over an open
// channel, without waiting for an answer. With no channel it does nothing, and attach sends the
// same values when one opens.
void DesktopGlobalDictation::sendConnect()
{
    if (!connection_)
        return;
    DictationMessage message;
    message.operation = DictationMessage::Operation::connect;
    message.allowed = enabled_ && hasConsent();
    message.launchAtLogin = loginItemEnabled();
    connection_->send(message);
}

void DesktopGlobalDictation::startSetup()
{
    // Without consent only the two flags on the model are set: nothing is registered, stored or
    // logged.
    if (!hasConsent()) {
        if (quillet_) {
            quillet_->setResumeMacSetup(true);
            quillet_->setShowVoiceConsent(true);
        }
        return;
    }
    if (openingSettings_)
        return;
    // ID and clock are renewed before the first event, so the whole attempt logs under them.
    startupID_ = QUuid::createUuid();
    startupBegan_.restart();
    logLifecycle(DictationLifecycleMetric::setupRequested);
    setNotice(std::nullopt);
    publish(openingSettings_, true);
    // Must be set before connectHelper, which sends the settings request at once if a connection
    // is already open.
    pendingSettings_ = true;
    publish(setupStarted_, true);
    defaults_->setValue(QStringLiteral("macDictationSetupStarted"), true);
    if (ensureRegistered(true)) {
        connectHelper();
    } else {
        publish(openingSettings_, false);
        pendingSettings_ = false;
    }
}

void DesktopGlobalDictation::setEnabled(bool enabled)
{
    // Turning on without consent leads into startSetup and leaves the stored choice as it was. A
    // failed registration below leaves it unchanged too, with the notice that ensureRegistered
    // set.
    if (enabled && !hasConsent()) {
        setNotice(std::nullopt);
        startSetup();
        return;
    }
    setNotice(std::nullopt);
    if (enabled) {
        if (!ensureRegistered(true))
            return;
        publish(enabled_, true);
        defaults_->setValue(QStringLiteral("macGlobalDictation"), true);
        // One of two paths carries the new state. On an open connection, connectHelper keeps it
        // and sendConnect sends; while dialing, sendConnect does nothing and attach sends the
        // state once the socket opens.
        connectHelper();
        sendConnect();
        return;
    }
    publish(enabled_, false);
    defaults_->setValue(QStringLiteral("macGlobalDictation"), false);
    // Turning off ends a running take on both sides before sendConnect reports that dictation is
    // no longer allowed. The connection stays open, so turning on again needs no new dial.
    if (connection_) {
        DictationMessage cancel;
        cancel.operation = DictationMessage::Operation::cancel;
        connection_->send(cancel);
    }
    resetTake();
    sendConnect();
}

void DesktopGlobalDictation::consentDidChange()
{
    // Withdrawn consent ends a running take on both sides. The connect message follows in either
    // case, because its allowed value depends on consent.
    if (!hasConsent()) {
        resetTake();
        if (connection_) {
            DictationMessage cancel;
            cancel.operation = DictationMessage::Operation::cancel;
            connection_->send(cancel);
        }
    }
    sendConnect();
}

void DesktopGlobalDictation::bind(AppState* appState)
{
    // The window, the take and the helper's recording of the previous account end before anything
    // starts for the new one. For a usable account an open connection is kept, since connectHelper
    // finds it and does not dial; otherwise the helper is disconnected.
    closeBrowser(std::nullopt);
    appState_ = appState;
    resetTake();
    if (connection_) {
        DictationMessage cancel;
        cancel.operation = DictationMessage::Operation::cancel;
        connection_->send(cancel);
    }
    if (usableAccount()) {
        startupID_ = QUuid::createUuid();
        startupBegan_.restart();
        if (ensureRegistered(false))
            connectHelper();
    } else {
        disconnectHelper();
    }
}

void DesktopGlobalDictation::setLaunchAtLogin(bool enabled)
{
    // The helper is told only after a change that succeeded. A missing callback is treated like a
    // failed change.
    if (platform_.setLoginItem && platform_.setLoginItem(enabled)) {
        setNotice(std::nullopt);
        sendConnect();
    } else {
        setNotice(QStringLiteral("Couldn’t change launch at login. Check Login Items in System Settings."));
    }
    emit changed();
}

// Follows the helper in both directions: a connect or settings answer with false also clears a
// completion stored earlier.
void DesktopGlobalDictation::markSetupComplete(bool complete)
{
    publish(setupComplete_, complete);
    defaults_->setValue(QStringLiteral("macDictationSetupComplete"), complete);
}

// ---- the helper's requests ----

DictationMessage DesktopGlobalDictation::settingsAnswer() const
{
    // The current notice travels as the error. This runs right after setEnabled or
    // setLaunchAtLogin, which clear or replace the notice, so the helper sees an error only from
    // the change it just asked for.
    DictationMessage answer;
    answer.error = notice_;
    answer.allowed = enabled_ && hasConsent();
    answer.launchAtLogin = loginItemEnabled();
    return answer;
}

void DesktopGlobalDictation::receive(const DictationMessage& message, DictationChannel::Reply reply)
{
    using Op = DictationMessage::Operation;
    // Each request gets a reply, at once except for an accepted transcribe, whose coroutine takes
    // the reply over and calls it when the text or a failure is known.
    switch (message.operation) {
    case Op::begin: {
        DictationMessage answer;
        answer.allowed = allowsBegin(message.id);
        reply(answer);
        return;
    }
    case Op::transcribe:
        if (!message.audio) {
            reply(DictationMessage::failure(QStringLiteral("Recording unavailable.")));
            return;
        }
        startTranscription(*message.audio, message.id, std::move(reply));
        return;
    case Op::finished: {
        // A late finish for an earlier take is acknowledged but leaves the current one alone.
        if (parseUuid(message.id) == takeID_)
            resetTake();
        reply(DictationMessage{});
        return;
    }
    case Op::telemetry:
        telemetry(message);
        reply(DictationMessage{});
        return;
    case Op::setEnabled:
        setEnabled(message.allowed);
        reply(settingsAnswer());
        return;
    case Op::setLaunchAtLogin:
        setLaunchAtLogin(message.allowed);
        reply(settingsAnswer());
        return;
    case Op::browserClosed:
        // An ID that does not match belongs to a window already closed or replaced and changes
        // nothing. On a match the state is cleared and the callback moved out before it runs, so
        // it may open another window without having that one wiped here.
        if (browserID_ && *browserID_ == message.id) {
            browserDeadline_.cancel();
            browserID_.reset();
            std::function<void()> closed = std::exchange(browserClosed_, {});
            emit changed();
            if (closed)
                closed();
        }
        reply(DictationMessage{});
        return;
    default: reply(DictationMessage::failure(QStringLiteral("Unsupported request."))); return;
    }
}

void DesktopGlobalDictation::telemetry(const DictationMessage& message)
{
    if (!message.metric)
        return;
    // Recorded before the session check, so a completed setup counts even when the ID does not
    // parse and no event is sent.
    if (*message.metric == DictationMetric::setupCompleted)
        markSetupComplete(true);
    const auto session = parseUuid(message.id);
    if (!session)
        return;
    Analytics::Properties properties = baseProperties(installationID_);
    properties.insert_or_assign(AnalyticsPropertyKey::surface,
                                AnalyticsValue::fromString(QStringLiteral("mac_global_dictation")));
    properties.insert_or_assign(AnalyticsPropertyKey::stage,
                                AnalyticsValue::fromString(dictationMetricName(*message.metric)));
    properties.insert_or_assign(AnalyticsPropertyKey::sessionID, AnalyticsValue::fromUuid(*session));
    properties.insert_or_assign(AnalyticsPropertyKey::elapsedMS, AnalyticsValue::fromDouble(message.elapsedMS));
    if (const auto& p = message.permissions) {
        properties.insert_or_assign(AnalyticsPropertyKey::microphoneState,
                                    AnalyticsValue::fromString(DictationPermissionSnapshot::name(p->microphone)));
        properties.insert_or_assign(AnalyticsPropertyKey::accessibilityAllowed,
                                    AnalyticsValue::fromBool(p->accessibility));
        properties.insert_or_assign(AnalyticsPropertyKey::shortcutState,
                                    AnalyticsValue::fromString(DictationPermissionSnapshot::name(p->shortcut)));
        properties.insert_or_assign(AnalyticsPropertyKey::shortcutTrigger,
                                    AnalyticsValue::fromString(DictationPermissionSnapshot::name(p->trigger)));
    }
    Analytics::capture(AnalyticsEventName::mac_dictation_lifecycle, properties);
}

// Decides whether the helper may record and, if so, reserves the take. A refusal changes nothing,
// and the busy checks come before stopCallPlayback so that a refused take leaves playback running.
bool DesktopGlobalDictation::allowsBegin(const QString& id)
{
    if (!hasConsent() || !enabled_ || !connected_ || busy_ || !appState_)
        return false;
    const auto take = parseUuid(id);
    if (!take || !appState_->token() || !appState_->hasCompletedOnboarding() || appState_->accessAllowed() != true)
        return false;
    if ((platform_.liveVoiceBusy && platform_.liveVoiceBusy())
        || (platform_.inAppRecorderBusy && platform_.inAppRecorderBusy()))
        return false;
    if (platform_.stopCallPlayback)
        platform_.stopCallPlayback();
    // Style, token and ID are fixed for the whole take: a default style changed later does not
    // affect it, and a changed token is noticed when the audio arrives.
    takeStyle_ = quillet_ ? quillet_->defaultStyle() : DictationStyle::original();
    lease_ = *appState_->token();
    takeID_ = *take;
    publish(busy_, true);
    emit changed();
    return true;
}

void DesktopGlobalDictation::startTranscription(const QByteArray& audio, const QString& id,
                                                DictationChannel::Reply reply)
{
    const auto take = parseUuid(id);
    // The recording must fit in one upload with its form around it.
    const bool fits = take && audio.size() <= QuilletUploadForm::maxAudioBytes(*take, takeStyle_);
    // Accepts audio only for the take that allowsBegin reserved, under the same token. A set
    // worker_ refuses a second upload while one runs; once that ends, the take is still reserved,
    // so it can be sent again until it is finished or reset.
    if (!busy_ || worker_ || !lease_ || !appState_ || appState_->token() != lease_ || !take || take != takeID_
        || audio.isEmpty() || !fits) {
        reply(DictationMessage::failure(unavailableAnswer));
        return;
    }
    CancellationToken cancel;
    // Set before the coroutine starts, because its end clears worker_. Set afterwards, a run that
    // ended without suspending would leave it occupied and block the next upload.
    worker_ = cancel;
    transcribe(QPointer<DesktopGlobalDictation>(this), generation_, *lease_, *take, takeStyle_, appState_->userID(),
               audio, std::move(reply), cancel);
}

bool DesktopGlobalDictation::isTakeCurrent(const QUuid& generation, const QString& token,
                                           const CancellationToken& cancel) const
{
    // The generation catches a take that was reset, the token a changed sign-in, and the last two
    // tests access or consent withdrawn while the coroutine waited.
    return !cancel.isCancelled() && generation_ == generation && appState_ && appState_->token() == token
           && appState_->accessAllowed() == true && hasConsent();
}

// Uploads, then polls until the job is completed, failed or out of time, and replies once at the
// end. Arguments are taken by value because the coroutine goes on after startTranscription has
// returned.
QCoro::Task<> DesktopGlobalDictation::transcribe(QPointer<DesktopGlobalDictation> self, QUuid generation, QString token,
                                                 QUuid take, DictationStyle style, std::optional<QUuid> user,
                                                 QByteArray audio, DictationChannel::Reply reply,
                                                 CancellationToken cancel)
{
    if (!self)
        co_return;
    // An own reference keeps the service alive if the client is destroyed during a wait.
    const std::shared_ptr<QuilletAPI> api = self->api_;
    Clock& clock = *self->clock_;
    std::optional<DictationMessage> answer;
    try {
        auto uploading = api->upload(take, std::move(audio), token, style, cancel);
        QuilletTranscription job = co_await std::move(uploading);
        const auto deadline = clock.monotonic() + pollingDeadline;
        while (!answer && job.status != u"completed" && job.status != u"failed" && clock.monotonic() < deadline) {
            // The service's hint is held between 1 and 5 seconds: no hint or 0 gives 1, 30 gives
            // 5. The deadline is tested before the wait, so the last poll can come somewhat after
            // it.
            const qint64 wait = std::clamp<qint64>(job.retry_after_seconds.value_or(1), 1, 5);
            co_await clock.sleep(std::chrono::seconds(wait), cancel);
            if (cancel.isCancelled())
                throw QuilletCancelled();
            if (!self || !self->isTakeCurrent(generation, token, cancel)) {
                answer = DictationMessage::failure(cancelledAnswer);
                break;
            }
            auto polling = api->transcription(take, token, cancel);
            job = co_await std::move(polling);
        }
        // The state may also change during the last request. Without this second check, the text
        // of a take already reset would still be added to the history.
        if (!answer && (!self || !self->isTakeCurrent(generation, token, cancel)))
            answer = DictationMessage::failure(cancelledAnswer);
        if (!answer) {
            if (job.status == u"completed" && job.text && !job.text->isEmpty()) {
                if (!user || !self->quillet_)
                    throw std::runtime_error("no account to keep the dictation");
                // Written before the reply, so the text is kept even if the helper is gone by
                // then. The user is the one captured at the start, not whoever is signed in now.
                self->quillet_->addHistory(take, *job.text, *user);
                DictationMessage text;
                text.text = *job.text;
                answer = text;
            } else {
                // Covers a failed job, one still pending at the deadline, and a completed one
                // whose text is missing or empty.
                answer = DictationMessage::failure(noTranscript);
            }
        }
    } catch (...) {
        // With this, each way out of the block has set an answer, which is dereferenced right
        // below.
        answer = DictationMessage::failure(transcriptionFailed);
    }
    reply(*answer);
    // A newer take may have its own worker by now; comparing the generation keeps this run from
    // clearing it.
    if (self && self->generation_ == generation)
        self->worker_.reset();
}

void DesktopGlobalDictation::resetTake()
{
    // The new generation makes a running transcription fail isTakeCurrent at its next check. The
    // helper is not told here: callers that need its recording stopped send cancel themselves,
    // while a take it reported as finished needs none.
    generation_ = QUuid::createUuid();
    lease_.reset();
    takeID_.reset();
    publish(busy_, false);
    if (worker_)
        worker_->cancel();
    worker_.reset();
}

void DesktopGlobalDictation::cancelHelperDictation()
{
    // The message ends the helper's half of the take; resetTake ends the application's half, with
    // or without a connection.
    if (connection_) {
        DictationMessage cancel;
        cancel.operation = DictationMessage::Operation::cancel;
        connection_->send(cancel);
    }
    resetTake();
}

void DesktopGlobalDictation::discardResults(const std::set<QUuid>& ids)
{
    for (const QUuid& id : ids) {
        // Checked before each send; once the connection is gone, the remaining IDs are skipped.
        if (!connection_)
            return;
        DictationMessage discard;
        discard.operation = DictationMessage::Operation::discardResult;
        discard.id = uuidUpper(id);
        connection_->send(discard);
    }
}

// ---- browser windows ----

std::optional<QString> DesktopGlobalDictation::sessionCookie(const DesktopBrowserRequest& request)
{
    // Empty when the request yields no cookie. openBrowser uses that as a test before it sends
    // anything.
    const auto cookie = DesktopBrowserRequestWire{request.pageURL, request.apiHost, request.token}.sessionCookie();
    if (!cookie)
        return std::nullopt;
    return QString::fromUtf8(cookie->value());
}

void DesktopGlobalDictation::openBrowser(DesktopBrowserRequest request, QString id, std::function<void()> closed,
                                         std::function<void(std::optional<QString>)> completion)
{
    // Here completion runs before the call returns, and a window that is already open stays as it
    // is.
    if (!sessionCookie(request) || !connected_ || !connection_) {
        completion(browserUnreachable);
        return;
    }
    // Makes room for the new window, as only one is tracked. The callback of the old one is
    // dropped without being run, as with each close that goes through closeBrowser.
    closeBrowser(std::nullopt);
    browserID_ = id;
    browserClosed_ = std::move(closed);
    emit changed();
    QPointer<DesktopGlobalDictation> self(this);
    // The timeout and the answer below compete for the same token, so completion runs at most
    // once. Both clear the window's state before reporting a failure, which lets completion open
    // another one.
    const QUuid token = browserDeadline_.arm(startupTimeout, [self, id, completion] {
        if (!self || self->browserID_ != id)
            return;
        self->closeBrowser(std::nullopt);
        completion(QStringLiteral("The Desktop browser didn’t respond. Try again."));
    });
    DictationMessage message;
    message.operation = DictationMessage::Operation::openBrowser;
    message.id = id;
    message.browser = DesktopBrowserRequestWire{request.pageURL, request.apiHost, request.token}.toJson();
    connection_->send(message, [self, id, token, completion](const DictationMessage& answer) {
        if (!self || self->browserID_ != id || !self->browserDeadline_.finish(token))
            return;
        if (answer.error)
            self->closeBrowser(std::nullopt);
        completion(answer.error);
    });
}

void DesktopGlobalDictation::closeBrowser(std::optional<QString> id)
{
    // An empty id closes whatever is open, while a given one closes only its own window: a late
    // close for A leaves B, opened since, alone.
    if (!browserID_ || (id && *id != *browserID_))
        return;
    // Copied before the state is cleared, because the message still needs it afterwards.
    const QString open = *browserID_;
    browserDeadline_.cancel();
    browserID_.reset();
    browserClosed_ = {};
    emit changed();
    if (connection_) {
        DictationMessage message;
        message.operation = DictationMessage::Operation::closeBrowser;
        message.id = open;
        connection_->send(message);
    }
}

} // namespace tessary
