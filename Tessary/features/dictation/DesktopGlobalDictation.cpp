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
    return QStringLiteral("unknown");
}

QString bundleText(const char* key)
{
    const QVariant value = AppBundle::main().infoDictionary.value_or(QVariantMap{}).value(QLatin1String(key));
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
    cancel();
    const QUuid id = QUuid::createUuid();
    m_current = id;
    m_timer = std::make_unique<QTimer>();
    m_timer->setSingleShot(true);
    QObject::connect(m_timer.get(), &QTimer::timeout, [this, id, action = std::move(action)] {
        if (m_current != id)
            return;
        m_current.reset();
        m_timer.release()->deleteLater();
        action();
    });
    m_timer->start(after);
    return id;
}

void DictationStartupDeadline::cancel()
{
    m_current.reset();
    if (m_timer)
        m_timer.release()->deleteLater();
}

bool DictationStartupDeadline::finish(const QUuid& id)
{
    if (m_current != id)
        return false;
    cancel();
    return true;
}

// ---- the client ----

DesktopGlobalDictation::DesktopGlobalDictation(QuilletModel* quillet, QSettings* defaults,
                                               DesktopDictationPlatform platform, std::shared_ptr<QuilletAPI> api,
                                               Clock* clock, QObject* parent)
    : DesktopBrowserHelper(parent), m_quillet(quillet), m_defaults(defaults), m_platform(std::move(platform)),
      m_api(std::move(api)), m_clock(clock ? clock : &Clock::system())
{
    m_enabled = m_defaults->value(QStringLiteral("macGlobalDictation")).toBool();
    m_setupComplete = m_defaults->value(QStringLiteral("macDictationSetupComplete")).toBool();
    m_setupStarted = m_defaults->value(QStringLiteral("macDictationSetupStarted")).toBool();
    m_installationID = storedInstallationID(*m_defaults);
    m_startupBegan.start();
}

DesktopGlobalDictation::~DesktopGlobalDictation()
{
    if (m_worker)
        m_worker->cancel();
}

bool DesktopGlobalDictation::hasConsent() const
{
    return m_quillet && m_quillet->hasVoiceConsent();
}

bool DesktopGlobalDictation::usableAccount() const
{
    return m_appState && m_appState->token() && m_appState->hasCompletedOnboarding()
           && m_appState->accessAllowed() == true;
}

void DesktopGlobalDictation::setNotice(std::optional<QString> notice)
{
    publish(m_notice, std::move(notice));
}

void DesktopGlobalDictation::logLifecycle(DictationLifecycleMetric stage, std::optional<int> code)
{
    const auto status =
        m_platform.helperStatus ? m_platform.helperStatus() : DesktopDictationPlatform::AgentStatus::notFound;
    Analytics::Properties properties = baseProperties(m_installationID);
    properties.insert_or_assign(AnalyticsPropertyKey::surface,
                                AnalyticsValue::fromString(QStringLiteral("mac_global_dictation")));
    properties.insert_or_assign(AnalyticsPropertyKey::source, AnalyticsValue::fromString(QStringLiteral("host")));
    properties.insert_or_assign(AnalyticsPropertyKey::stage, AnalyticsValue::fromString(dictationLifecycleName(stage)));
    properties.insert_or_assign(AnalyticsPropertyKey::sessionID, AnalyticsValue::fromUuid(m_startupID));
    properties.insert_or_assign(AnalyticsPropertyKey::status, AnalyticsValue::fromString(statusName(status)));
    properties.insert_or_assign(AnalyticsPropertyKey::elapsedMS, AnalyticsValue::fromDouble(static_cast<double>(
                                                                     std::max<qint64>(0, m_startupBegan.elapsed()))));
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

bool DesktopGlobalDictation::ensureRegistered(bool openSettings)
{
    Q_UNUSED(openSettings); // the desktop asks no approval for an autostart entry
    using Status = DesktopDictationPlatform::AgentStatus;
    Status status = m_platform.helperStatus ? m_platform.helperStatus() : Status::notFound;
    bool failed = false;
    if (status == Status::notRegistered || status == Status::notFound) {
        logLifecycle(DictationLifecycleMetric::registrationAttempted);
        if (m_platform.registerHelper && m_platform.registerHelper())
            logLifecycle(DictationLifecycleMetric::registrationSucceeded);
        else
            failed = true;
        status = m_platform.helperStatus ? m_platform.helperStatus() : Status::notFound;
    }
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

void DesktopGlobalDictation::connectHelper()
{
    if (!usableAccount()) {
        logLifecycle(DictationLifecycleMetric::setupBlocked);
        publish(m_openingSettings, false);
        m_pendingSettings = false;
        setNotice(QStringLiteral("Finish signing in to Quibb, then try dictation setup again."));
        return;
    }
    if (m_connection || m_dialing) {
        if (m_connected && m_pendingSettings)
            sendSettings();
        return;
    }
    const auto status =
        m_platform.helperStatus ? m_platform.helperStatus() : DesktopDictationPlatform::AgentStatus::notFound;
    if (status != DesktopDictationPlatform::AgentStatus::enabled) {
        logLifecycle(DictationLifecycleMetric::serviceUnavailable);
        publish(m_openingSettings, false);
        m_pendingSettings = false;
        setNotice(QStringLiteral("Enable Quibb’s background item in System Settings → Login Items & Extensions."));
        return;
    }
    m_dialing = true;
    QPointer<DesktopGlobalDictation> self(this);
    m_startupDeadline.arm(startupTimeout, [self] {
        if (self && self->m_dialing) {
            self->m_dialing = false;
            self->logLifecycle(DictationLifecycleMetric::connectionTimedOut);
            self->setNotice(reachNotice);
        }
    });
    dial(0, false);
}

void DesktopGlobalDictation::dial(int attempt, bool launched)
{
    auto* socket = new QLocalSocket(this);
    QPointer<DesktopGlobalDictation> self(this);
    connect(socket, &QLocalSocket::connected, this, [self, socket] {
        socket->disconnect(self.data());
        if (!self || !self->m_dialing) {
            socket->deleteLater();
            return;
        }
        self->m_dialing = false;
        self->attach(socket);
    });
    connect(socket, &QLocalSocket::errorOccurred, this, [self, socket, attempt, launched] {
        socket->disconnect(self.data());
        socket->deleteLater();
        if (!self || !self->m_dialing)
            return;
        // Nothing listens yet: start the helper once, then wait for its socket.
        const bool launch = !launched && self->m_platform.launchHelper;
        if (launch)
            self->m_platform.launchHelper();
        QTimer::singleShot(launch ? 100 : 250, self.data(), [self, attempt, launched, launch] {
            if (self && self->m_dialing)
                self->dial(attempt + 1, launched || launch);
        });
    });
    socket->connectToServer(m_platform.socketPath);
}

void DesktopGlobalDictation::attach(QLocalSocket* socket)
{
    auto* channel = new DictationChannel(socket, m_platform.helperExecutable, this);
    QPointer<DesktopGlobalDictation> self(this);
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
    m_connection = channel;
    emit changed();
    logLifecycle(DictationLifecycleMetric::connectionStarted);
    const QUuid token = m_startupDeadline.arm(startupTimeout, [self, weak] {
        if (self && weak)
            self->timedOut(weak, DictationLifecycleMetric::connectionTimedOut);
    });
    DictationMessage connectMessage;
    connectMessage.operation = DictationMessage::Operation::connect;
    connectMessage.allowed = m_enabled && hasConsent();
    connectMessage.launchAtLogin = loginItemEnabled();
    channel->send(connectMessage, [self, weak, token](const DictationMessage& answer) {
        if (!self || !weak || weak != self->m_connection || !self->m_startupDeadline.finish(token))
            return;
        if (answer.error) {
            self->logLifecycle(DictationLifecycleMetric::connectionFailed, weak->failureCode().value_or(0));
            self->disconnectHelper();
            self->setNotice(reachNotice);
            return;
        }
        self->publish(self->m_connected, true);
        self->setNotice(std::nullopt);
        self->markSetupComplete(answer.setupComplete);
        self->logLifecycle(DictationLifecycleMetric::connectionReady);
        if (self->m_pendingSettings)
            self->sendSettings();
    });
}

void DesktopGlobalDictation::connectionFailed(DictationChannel* channel)
{
    if (channel != m_connection)
        return;
    logLifecycle(DictationLifecycleMetric::connectionFailed, channel->failureCode().value_or(0));
    disconnectHelper();
    setNotice(reachNotice);
}

void DesktopGlobalDictation::timedOut(DictationChannel* channel, DictationLifecycleMetric stage)
{
    if (channel != m_connection)
        return;
    logLifecycle(stage);
    disconnectHelper();
    setNotice(reachNotice);
}

void DesktopGlobalDictation::sendSettings()
{
    if (!m_connection || !m_connected)
        return;
    m_pendingSettings = false;
    QPointer<DesktopGlobalDictation> self(this);
    QPointer<DictationChannel> weak(m_connection);
    const QUuid token = m_startupDeadline.arm(startupTimeout, [self, weak] {
        if (self && weak)
            self->timedOut(weak, DictationLifecycleMetric::settingsTimedOut);
    });
    DictationMessage message;
    message.operation = DictationMessage::Operation::settings;
    m_connection->send(message, [self, weak, token](const DictationMessage& answer) {
        if (!self || !weak || weak != self->m_connection || !self->m_startupDeadline.finish(token))
            return;
        self->publish(self->m_openingSettings, false);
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
    std::function<void()> closed = std::exchange(m_browserClosed, {});
    closeBrowser(std::nullopt);
    if (closed)
        closed();
    m_startupDeadline.cancel();
    m_dialing = false;
    publish(m_openingSettings, false);
    m_pendingSettings = false;
    if (m_connection) {
        DictationMessage cancel;
        cancel.operation = DictationMessage::Operation::cancel;
        m_connection->send(cancel);
    }
    resetTake();
    QPointer<DictationChannel> old = m_connection;
    m_connection = nullptr;
    publish(m_connected, false);
    emit changed();
    if (old) {
        old->disconnected = {};
        old->close();
        old->deleteLater();
    }
}

void DesktopGlobalDictation::sendConnect()
{
    if (!m_connection)
        return;
    DictationMessage message;
    message.operation = DictationMessage::Operation::connect;
    message.allowed = m_enabled && hasConsent();
    message.launchAtLogin = loginItemEnabled();
    m_connection->send(message);
}

void DesktopGlobalDictation::startSetup()
{
    if (!hasConsent()) {
        if (m_quillet) {
            m_quillet->setResumeMacSetup(true);
            m_quillet->setShowVoiceConsent(true);
        }
        return;
    }
    if (m_openingSettings)
        return;
    m_startupID = QUuid::createUuid();
    m_startupBegan.restart();
    logLifecycle(DictationLifecycleMetric::setupRequested);
    setNotice(std::nullopt);
    publish(m_openingSettings, true);
    m_pendingSettings = true;
    publish(m_setupStarted, true);
    m_defaults->setValue(QStringLiteral("macDictationSetupStarted"), true);
    if (ensureRegistered(true)) {
        connectHelper();
    } else {
        publish(m_openingSettings, false);
        m_pendingSettings = false;
    }
}

void DesktopGlobalDictation::setEnabled(bool enabled)
{
    if (enabled && !hasConsent()) {
        setNotice(std::nullopt);
        startSetup();
        return;
    }
    setNotice(std::nullopt);
    if (enabled) {
        if (!ensureRegistered(true))
            return;
        publish(m_enabled, true);
        m_defaults->setValue(QStringLiteral("macGlobalDictation"), true);
        connectHelper();
        sendConnect();
        return;
    }
    publish(m_enabled, false);
    m_defaults->setValue(QStringLiteral("macGlobalDictation"), false);
    if (m_connection) {
        DictationMessage cancel;
        cancel.operation = DictationMessage::Operation::cancel;
        m_connection->send(cancel);
    }
    resetTake();
    sendConnect();
}

void DesktopGlobalDictation::consentDidChange()
{
    if (!hasConsent()) {
        resetTake();
        if (m_connection) {
            DictationMessage cancel;
            cancel.operation = DictationMessage::Operation::cancel;
            m_connection->send(cancel);
        }
    }
    sendConnect();
}

void DesktopGlobalDictation::bind(AppState* appState)
{
    closeBrowser(std::nullopt);
    m_appState = appState;
    resetTake();
    if (m_connection) {
        DictationMessage cancel;
        cancel.operation = DictationMessage::Operation::cancel;
        m_connection->send(cancel);
    }
    if (usableAccount()) {
        m_startupID = QUuid::createUuid();
        m_startupBegan.restart();
        if (ensureRegistered(false))
            connectHelper();
    } else {
        disconnectHelper();
    }
}

void DesktopGlobalDictation::setLaunchAtLogin(bool enabled)
{
    if (m_platform.setLoginItem && m_platform.setLoginItem(enabled)) {
        setNotice(std::nullopt);
        sendConnect();
    } else {
        setNotice(QStringLiteral("Couldn’t change launch at login. Check Login Items in System Settings."));
    }
    emit changed();
}

void DesktopGlobalDictation::markSetupComplete(bool complete)
{
    publish(m_setupComplete, complete);
    m_defaults->setValue(QStringLiteral("macDictationSetupComplete"), complete);
}

// ---- the helper's requests ----

DictationMessage DesktopGlobalDictation::settingsAnswer() const
{
    DictationMessage answer;
    answer.error = m_notice;
    answer.allowed = m_enabled && hasConsent();
    answer.launchAtLogin = loginItemEnabled();
    return answer;
}

void DesktopGlobalDictation::receive(const DictationMessage& message, DictationChannel::Reply reply)
{
    using Op = DictationMessage::Operation;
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
        if (parseUuid(message.id) == m_takeID)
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
        if (m_browserID && *m_browserID == message.id) {
            m_browserDeadline.cancel();
            m_browserID.reset();
            std::function<void()> closed = std::exchange(m_browserClosed, {});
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
    if (*message.metric == DictationMetric::setupCompleted)
        markSetupComplete(true);
    const auto session = parseUuid(message.id);
    if (!session)
        return;
    Analytics::Properties properties = baseProperties(m_installationID);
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

bool DesktopGlobalDictation::allowsBegin(const QString& id)
{
    if (!hasConsent() || !m_enabled || !m_connected || m_busy || !m_appState)
        return false;
    const auto take = parseUuid(id);
    if (!take || !m_appState->token() || !m_appState->hasCompletedOnboarding() || m_appState->accessAllowed() != true)
        return false;
    if ((m_platform.liveVoiceBusy && m_platform.liveVoiceBusy())
        || (m_platform.inAppRecorderBusy && m_platform.inAppRecorderBusy()))
        return false;
    if (m_platform.stopCallPlayback)
        m_platform.stopCallPlayback();
    m_takeStyle = m_quillet ? m_quillet->defaultStyle() : DictationStyle::original();
    m_lease = *m_appState->token();
    m_takeID = *take;
    publish(m_busy, true);
    emit changed();
    return true;
}

void DesktopGlobalDictation::startTranscription(const QByteArray& audio, const QString& id,
                                                DictationChannel::Reply reply)
{
    const auto take = parseUuid(id);
    // The recording must fit in one upload with its form around it.
    const bool fits = take && audio.size() <= QuilletUploadForm::maxAudioBytes(*take, m_takeStyle);
    if (!m_busy || m_worker || !m_lease || !m_appState || m_appState->token() != m_lease || !take || take != m_takeID
        || audio.isEmpty() || !fits) {
        reply(DictationMessage::failure(unavailableAnswer));
        return;
    }
    CancellationToken cancel;
    m_worker = cancel;
    transcribe(QPointer<DesktopGlobalDictation>(this), m_generation, *m_lease, *take, m_takeStyle, m_appState->userID(),
               audio, std::move(reply), cancel);
}

bool DesktopGlobalDictation::isTakeCurrent(const QUuid& generation, const QString& token,
                                           const CancellationToken& cancel) const
{
    return !cancel.isCancelled() && m_generation == generation && m_appState && m_appState->token() == token
           && m_appState->accessAllowed() == true && hasConsent();
}

QCoro::Task<> DesktopGlobalDictation::transcribe(QPointer<DesktopGlobalDictation> self, QUuid generation, QString token,
                                                 QUuid take, DictationStyle style, std::optional<QUuid> user,
                                                 QByteArray audio, DictationChannel::Reply reply,
                                                 CancellationToken cancel)
{
    if (!self)
        co_return;
    const std::shared_ptr<QuilletAPI> api = self->m_api;
    Clock& clock = *self->m_clock;
    std::optional<DictationMessage> answer;
    try {
        auto uploading = api->upload(take, std::move(audio), token, style, cancel);
        QuilletTranscription job = co_await std::move(uploading);
        const auto deadline = clock.monotonic() + pollingDeadline;
        while (!answer && job.status != u"completed" && job.status != u"failed" && clock.monotonic() < deadline) {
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
        if (!answer && (!self || !self->isTakeCurrent(generation, token, cancel)))
            answer = DictationMessage::failure(cancelledAnswer);
        if (!answer) {
            if (job.status == u"completed" && job.text && !job.text->isEmpty()) {
                if (!user || !self->m_quillet)
                    throw std::runtime_error("no account to keep the dictation");
                self->m_quillet->addHistory(take, *job.text, *user);
                DictationMessage text;
                text.text = *job.text;
                answer = text;
            } else {
                answer = DictationMessage::failure(noTranscript);
            }
        }
    } catch (...) {
        answer = DictationMessage::failure(transcriptionFailed);
    }
    reply(*answer);
    if (self && self->m_generation == generation)
        self->m_worker.reset();
}

void DesktopGlobalDictation::resetTake()
{
    m_generation = QUuid::createUuid();
    m_lease.reset();
    m_takeID.reset();
    publish(m_busy, false);
    if (m_worker)
        m_worker->cancel();
    m_worker.reset();
}

void DesktopGlobalDictation::cancelHelperDictation()
{
    if (m_connection) {
        DictationMessage cancel;
        cancel.operation = DictationMessage::Operation::cancel;
        m_connection->send(cancel);
    }
    resetTake();
}

void DesktopGlobalDictation::discardResults(const std::set<QUuid>& ids)
{
    for (const QUuid& id : ids) {
        if (!m_connection)
            return;
        DictationMessage discard;
        discard.operation = DictationMessage::Operation::discardResult;
        discard.id = uuidUpper(id);
        m_connection->send(discard);
    }
}

// ---- browser windows ----

std::optional<QString> DesktopGlobalDictation::sessionCookie(const DesktopBrowserRequest& request)
{
    const auto cookie = DesktopBrowserRequestWire{request.pageURL, request.apiHost, request.token}.sessionCookie();
    if (!cookie)
        return std::nullopt;
    return QString::fromUtf8(cookie->value());
}

void DesktopGlobalDictation::openBrowser(DesktopBrowserRequest request, QString id, std::function<void()> closed,
                                         std::function<void(std::optional<QString>)> completion)
{
    if (!sessionCookie(request) || !m_connected || !m_connection) {
        completion(browserUnreachable);
        return;
    }
    closeBrowser(std::nullopt);
    m_browserID = id;
    m_browserClosed = std::move(closed);
    emit changed();
    QPointer<DesktopGlobalDictation> self(this);
    const QUuid token = m_browserDeadline.arm(startupTimeout, [self, id, completion] {
        if (!self || self->m_browserID != id)
            return;
        self->closeBrowser(std::nullopt);
        completion(QStringLiteral("The Desktop browser didn’t respond. Try again."));
    });
    DictationMessage message;
    message.operation = DictationMessage::Operation::openBrowser;
    message.id = id;
    message.browser = DesktopBrowserRequestWire{request.pageURL, request.apiHost, request.token}.toJson();
    m_connection->send(message, [self, id, token, completion](const DictationMessage& answer) {
        if (!self || self->m_browserID != id || !self->m_browserDeadline.finish(token))
            return;
        if (answer.error)
            self->closeBrowser(std::nullopt);
        completion(answer.error);
    });
}

void DesktopGlobalDictation::closeBrowser(std::optional<QString> id)
{
    if (!m_browserID || (id && *id != *m_browserID))
        return;
    const QString open = *m_browserID;
    m_browserDeadline.cancel();
    m_browserID.reset();
    m_browserClosed = {};
    emit changed();
    if (m_connection) {
        DictationMessage message;
        message.operation = DictationMessage::Operation::closeBrowser;
        message.id = open;
        m_connection->send(message);
    }
}

} // namespace tessary
