// The helper's start-up, its one peer and the application's requests.
#include "QuibbDictation/controller/DictationController.h"
#include "QuibbDictation/ui/WindowPlacement.h"

#include "QuibbDictation/browser/DesktopBrowserWindow.h"
#include "QuibbDictation/ui/DictationSetup.h"
#include "QuibbDictation/ui/QuilletLogo.h"
#include "QuibbDictation/ui/RecordingPanel.h"
#include "TessaryCore/base/UuidText.h"

#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QCursor>

#include <sys/socket.h>

namespace tessary {

namespace {

using Op = DictationMessage::Operation;

const char* peerPidProperty = "quibbPeerPid";

DictationMessage response()
{
    return DictationMessage{};
}

} // namespace

DictationController::DictationController(HelperEnvironment environment, QObject* parent)
    : QObject(parent), m_env(std::move(environment)), m_browser(std::make_unique<DesktopBrowserWindow>()),
      m_shortcut(m_env.keyboard),
      m_model(m_env.defaults && m_env.defaults->value(QStringLiteral("dictationSetupComplete")).toBool())
{
    m_takeStarted.start();
    m_taskTimer.setSingleShot(true);
    m_expiry.setSingleShot(true);
    m_dismissal.setSingleShot(true);
    m_meter.setInterval(m_env.timings.meter);
    connect(&m_meter, &QTimer::timeout, this, &DictationController::sample);

    QPointer<DictationController> self(this);
    m_shortcut.action = [self](DictationShortcutState::Action action) {
        if (self)
            self->handle(action);
    };
    m_shortcut.handsFreeChanged = [self](bool handsFree) {
        if (self)
            self->m_model.setHandsFree(handsFree);
    };
    m_model.stop = [self] {
        if (self && self->m_recorder)
            self->handle(DictationShortcutState::Action::stop);
    };
    m_model.cancel = [self] {
        if (self)
            self->cancel(true);
    };
    m_model.copy = [self] {
        if (self)
            self->copyLast();
    };
    m_model.retry = [self] {
        if (self)
            self->toggle();
    };
    m_model.dismiss = [self] {
        if (self)
            self->hideResult();
    };
    m_model.statusChanged = [self] {
        if (self)
            self->modelChanged();
    };
    connect(&m_listener, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_listener.nextPendingConnection())
            accept(socket);
    });
}

DictationController::~DictationController()
{
    m_model.statusChanged = [] {};
    cancel(true);
    m_shortcut.stop();
    delete m_settings.data();
    delete m_panel;
}

bool DictationController::start()
{
    if (m_env.socketPath.isEmpty())
        return false;
    if (helperAnswersAt(m_env.socketPath))
        return false;
    // A file nobody listens on, a frozen helper or another program listening in its place: the
    // socket is taken over, and whoever held it is left with a name no one reaches any more.
    QLocalServer::removeServer(m_env.socketPath);
    m_listener.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_listener.listen(m_env.socketPath))
        return false;

    if (m_env.showSurfaces && QSystemTrayIcon::isSystemTrayAvailable()) {
        m_menu = std::make_unique<QMenu>();
        connect(m_menu.get(), &QMenu::aboutToShow, this, [this] { menuWillOpen(m_menu.get()); });
        m_tray = std::make_unique<QSystemTrayIcon>();
        m_tray->setIcon(QuilletLogo::menuBarImage());
        m_tray->setContextMenu(m_menu.get());
        connect(m_tray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                m_menu->popup(QCursor::pos());
        });
        m_tray->show();
    }
    updateStatus();
    return true;
}

bool DictationController::helperAnswersAt(const QString& path)
{
    auto* probe = new QLocalSocket;
    probe->connectToServer(path);
    if (!probe->waitForConnected(int(takeOverAfter.count()))) {
        delete probe;
        return false;
    }
    // Only this program is the helper, and a live one answers another copy of itself at once
    // (asked anything but to toggle, it says it does not do that); a frozen one, whose system
    // still takes the connection, never does.
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const auto listener = DictationSocket::peerExecutable(probe->socketDescriptor());
    if (!listener || *listener != self) {
        delete probe;
        return false;
    }
    // Declared before the channel, whose end answers what is still pending.
    QEventLoop loop;
    bool answered = false;
    DictationChannel channel(probe, self);
    DictationMessage ask;
    ask.operation = Op::connect;
    channel.send(ask, [&](const DictationMessage&) {
        answered = !channel.failureCode();
        loop.quit();
    });
    QTimer::singleShot(takeOverAfter, &loop, &QEventLoop::quit);
    if (!answered)
        loop.exec();
    return answered;
}

std::optional<int> DictationController::sendToggle(const QString& path, std::chrono::milliseconds within)
{
    auto* socket = new QLocalSocket;
    socket->connectToServer(path);
    const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    QEventLoop loop;
    std::optional<int> result;
    // The channel answers what is still pending as it goes, after the wait: that is no answer.
    bool waiting = true;
    DictationChannel channel(socket, self);
    DictationMessage toggle;
    toggle.operation = Op::toggle;
    channel.send(toggle, [&](const DictationMessage& reply) {
        if (!waiting)
            return;
        if (!channel.failureCode())
            result = reply.error ? 1 : 0;
        loop.quit();
    });
    QTimer::singleShot(within, &loop, &QEventLoop::quit);
    if (!result)
        loop.exec();
    waiting = false;
    return result;
}

QWidget* DictationController::settingsWindow() const
{
    return m_settings;
}

DictationTrigger DictationController::storedTrigger() const
{
    const QString raw = m_env.defaults ? m_env.defaults->value(QStringLiteral("trigger")).toString() : QString();
    return DictationTrigger::fromRawValue(raw).value_or(DictationTrigger::globe);
}

// ---- peers ----

void DictationController::accept(QLocalSocket* socket)
{
    // Only the application may become the peer: anything else is dropped before it can displace
    // the current connection or be read.
    const auto peer = DictationSocket::peerExecutable(socket->socketDescriptor());
    const QString command =
        QFileInfo(m_env.commandPeer.isEmpty() ? QCoreApplication::applicationFilePath() : m_env.commandPeer)
            .canonicalFilePath();
    if (peer && *peer == command && *peer != QFileInfo(m_env.expectedPeer).canonicalFilePath()) {
        acceptCommand(socket, command);
        return;
    }
    if (!peer || *peer != QFileInfo(m_env.expectedPeer).canonicalFilePath()) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    ucred credentials{};
    socklen_t size = sizeof credentials;
    ::getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size);

    auto* channel = new DictationChannel(socket, m_env.expectedPeer, this);
    channel->setProperty(peerPidProperty, static_cast<qint64>(credentials.pid));
    QPointer<DictationController> self(this);
    QPointer<DictationChannel> weak(channel);
    channel->receive = [self, weak](const DictationMessage& message, DictationChannel::Reply reply) {
        if (!self || !weak) {
            reply(response());
            return;
        }
        self->handleRequest(message, std::move(reply), weak);
    };
    channel->disconnected = [self, weak] {
        if (self)
            self->peerLost(weak);
    };
    m_browser->close();
    makeCurrent(channel);
}

// Another copy of this program (`quibb-dictation --toggle`, bound to a key of the desktop): it
// may toggle a take and nothing else, and never becomes the peer.
void DictationController::acceptCommand(QLocalSocket* socket, const QString& self)
{
    auto* channel = new DictationChannel(socket, self, this);
    QPointer<DictationController> controller(this);
    QPointer<DictationChannel> weak(channel);
    channel->receive = [controller](const DictationMessage& message, DictationChannel::Reply reply) {
        DictationMessage answer = response();
        if (message.operation != Op::toggle || !controller)
            answer.error = QStringLiteral("Unsupported request.");
        reply(answer);
        if (message.operation == Op::toggle && controller)
            controller->toggle();
    };
    channel->disconnected = [weak] {
        if (weak)
            weak->deleteLater();
    };
}

void DictationController::makeCurrent(DictationChannel* channel)
{
    // The take ends first, so the old channel's pending answers, failing as it closes, find it
    // gone; its messages reach nobody.
    QPointer<DictationChannel> previous = m_connection;
    m_connection = nullptr;
    cancel(true);
    if (previous && previous != channel) {
        previous->close();
        previous->deleteLater();
    }
    m_connection = channel;
    m_lastPermissions.reset();
}

void DictationController::peerLost(DictationChannel* channel)
{
    if (channel != m_connection && (channel || m_connection))
        return;
    m_connection = nullptr;
    cancel(true);
    m_shortcut.stop();
    m_env.quit();
}

void DictationController::send(const DictationMessage& message, DictationChannel::Reply reply)
{
    if (!m_connection) {
        if (reply)
            reply(DictationMessage::failure(QStringLiteral("Dictation disconnected.")));
        return;
    }
    m_connection->send(message, std::move(reply));
}

void DictationController::handleRequest(const DictationMessage& message, DictationChannel::Reply reply,
                                        DictationChannel* channel)
{
    DictationMessage answer = response();
    switch (message.operation) {
    case Op::connect:
        connectHandshake(message, channel);
        answer.setupComplete = m_model.setupComplete();
        break;
    case Op::discardResult:
        if (message.id == uuidUpper(m_generation) && m_lastTranscript)
            cancel(true);
        break;
    case Op::cancel: cancel(true); break;
    case Op::settings:
        openSettings();
        answer.setupComplete = m_model.setupComplete();
        break;
    case Op::openBrowser: {
        const auto request = message.browser ? DesktopBrowserRequestWire::fromJson(*message.browser) : std::nullopt;
        if (channel != m_connection || !request) {
            reply(DictationMessage::failure(QStringLiteral("Browser request is unavailable.")));
            return;
        }
        const QString id = message.id;
        QPointer<DictationChannel> requester(channel);
        m_browser->open(
            *request, id,
            [requester, id] {
                if (!requester)
                    return;
                DictationMessage closed;
                closed.operation = Op::browserClosed;
                closed.id = id;
                requester->send(closed);
            },
            [reply](std::optional<QString> error) {
                DictationMessage done = response();
                done.error = std::move(error);
                reply(done);
            });
        return;
    }
    case Op::closeBrowser:
        if (m_browser->id() == message.id)
            m_browser->close();
        break;
    default: answer.error = QStringLiteral("Unsupported request."); break;
    }
    reply(answer);
}

void DictationController::connectHandshake(const DictationMessage& message, DictationChannel* channel)
{
    if (channel != m_connection)
        makeCurrent(channel);
    const qint64 pid = channel->property(peerPidProperty).toLongLong();
    m_hostPID = pid > 0 ? std::optional<qint64>(pid) : std::nullopt;
    m_model.setEnabled(message.allowed);
    m_model.setLaunchAtLogin(message.launchAtLogin);
    if (!message.allowed) {
        cancel(true);
        m_shortcut.stop();
    }
    refreshPermissions();
}

// ---- permissions ----

void DictationController::refreshPermissions()
{
    const bool microphone = m_env.microphoneAvailable && m_env.microphoneAvailable();
    const bool trusted = m_env.accessibility && m_env.accessibility->trusted();
    const bool microphoneNew = microphone && !m_model.microphone();
    const bool accessibilityNew = trusted && !m_model.accessibility();
    m_model.setMicrophone(microphone);
    m_model.setAccessibility(trusted);
    if (trusted && m_model.enabled()) {
        m_model.setShortcutReady(installShortcut());
    } else {
        if (m_shortcut.hasTap()) {
            cancel(true);
            m_shortcut.stop();
        }
        m_model.setShortcutReady(false);
    }
    using S = DictationPermissionSnapshot;
    S snapshot;
    snapshot.microphone = microphone ? S::Microphone::allowed : S::Microphone::denied;
    snapshot.accessibility = trusted;
    snapshot.shortcut = !m_model.enabled()        ? S::Shortcut::disabled
                        : !trusted                ? S::Shortcut::needsAccessibility
                        : m_model.shortcutReady() ? S::Shortcut::ready
                                                  : S::Shortcut::failed;
    switch (storedTrigger().value()) {
    case DictationTrigger::globe: snapshot.trigger = S::Trigger::globe; break;
    case DictationTrigger::rightOption: snapshot.trigger = S::Trigger::rightOption; break;
    case DictationTrigger::controlOption: snapshot.trigger = S::Trigger::controlOption; break;
    }
    if (m_lastPermissions != snapshot) {
        m_lastPermissions = snapshot;
        metric(DictationMetric::permissionStateChanged);
    }
    if (microphoneNew)
        metric(DictationMetric::microphoneAllowed);
    if (accessibilityNew)
        metric(DictationMetric::accessibilityAllowed);
    updateStatus();
}

bool DictationController::installShortcut()
{
    m_shortcut.setTrigger(storedTrigger());
    if (m_model.enabled() && m_env.accessibility && m_env.accessibility->trusted())
        return m_shortcut.hasTap() || m_shortcut.start();
    m_shortcut.stop();
    return false;
}

void DictationController::metric(DictationMetric which)
{
    if (!m_connection)
        return;
    DictationMessage message;
    message.operation = Op::telemetry;
    message.id = uuidUpper(m_generation);
    message.metric = which;
    message.elapsedMS = std::max<double>(0, static_cast<double>(m_takeStarted.elapsed()));
    message.permissions = m_lastPermissions;
    m_connection->send(message);
}

// ---- settings ----

void DictationController::openSettings()
{
    refreshPermissions();
    metric(DictationMetric::setupOpened);
    if (!m_settings) {
        m_settings = new QWidget;
        m_settings->setWindowTitle(QStringLiteral("Dictation"));
        m_settings->setFixedSize(480, 600);
        centreOnScreen(m_settings);
    }
    const bool complete = m_env.defaults && m_env.defaults->value(QStringLiteral("dictationSetupComplete")).toBool();
    const bool started = m_env.defaults && m_env.defaults->value(QStringLiteral("dictationSetupStarted")).toBool();
    const int firstStep = complete ? (m_model.microphone() && m_model.accessibility() ? 2 : 1) : (started ? 1 : 0);
    DictationSetup::Callbacks callbacks;
    QPointer<DictationController> self(this);
    callbacks.refresh = [self] {
        if (self && self->m_settings && self->m_settings->isVisible())
            self->refreshPermissions();
    };
    callbacks.requestMicrophone = [self] {
        if (!self || !self->m_settings || !self->m_settings->isVisible())
            return;
        // The input appearing is the only "grant" there is: look again on the next turn, then bring
        // the window back unless the user closed it meanwhile.
        auto restoration = std::make_shared<SetupFocusRestoration>(self->m_settings);
        QTimer::singleShot(0, self, [self, restoration] {
            if (!self)
                return;
            self->refreshPermissions();
            restoration->restore();
        });
    };
    callbacks.requestAccessibility = [self] {
        if (!self)
            return;
        self->m_env.requestTrust();
        self->refreshPermissions();
    };
    callbacks.enable = [self](bool on) {
        if (self)
            self->setEnabled(on);
    };
    callbacks.login = [self](bool on) {
        if (self)
            self->setLaunchAtLogin(on);
    };
    callbacks.shortcutChanged = [self] {
        if (self)
            self->shortcutChanged();
    };
    callbacks.completed = [self] {
        if (self)
            self->setupCompleted();
    };
    callbacks.practice = [self](QPlainTextEdit* field) {
        if (self)
            self->setPracticeField(field);
    };
    DictationSetup::install(m_settings, &m_model, m_env.defaults, firstStep, std::move(callbacks));
    if (m_env.showSurfaces) {
        m_settings->show();
        m_settings->raise();
        m_settings->activateWindow();
    }
}

void DictationController::setEnabled(bool allowed)
{
    if (!m_connection)
        return;
    DictationMessage message;
    message.operation = Op::setEnabled;
    message.allowed = allowed;
    QPointer<DictationController> self(this);
    m_connection->send(message, [self, allowed](const DictationMessage& answer) {
        if (!self)
            return;
        self->m_model.setEnabled(answer.allowed);
        self->m_model.setMessage(answer.error.value_or(QString()));
        if (answer.allowed)
            self->metric(DictationMetric::setupEnabled);
        else if (allowed && !answer.error)
            self->openQuillet(QStringLiteral("app"));
        self->refreshPermissions();
    });
}

void DictationController::setLaunchAtLogin(bool allowed)
{
    if (!m_connection)
        return;
    DictationMessage message;
    message.operation = Op::setLaunchAtLogin;
    message.allowed = allowed;
    QPointer<DictationController> self(this);
    m_connection->send(message, [self](const DictationMessage& answer) {
        if (!self)
            return;
        self->m_model.setLaunchAtLogin(answer.launchAtLogin);
        self->m_model.setMessage(answer.error.value_or(QString()));
    });
}

void DictationController::shortcutChanged()
{
    cancel(true);
    m_shortcut.stop();
    refreshPermissions();
    metric(DictationMetric::shortcutChanged);
}

void DictationController::setupCompleted()
{
    if (m_env.defaults)
        m_env.defaults->setValue(QStringLiteral("dictationSetupComplete"), true);
    m_model.setSetupComplete(true);
    metric(DictationMetric::setupCompleted);
    if (m_settings)
        m_settings->close();
}

void DictationController::modelChanged()
{
    updateStatus();
    if (!m_env.showSurfaces)
        return;
    if (!m_panel)
        m_panel = new RecordingPanel(&m_model);
    m_panel->refresh(m_model);
}

} // namespace tessary
