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
    : QObject(parent), env_(std::move(environment)), browser_(std::make_unique<DesktopBrowserWindow>()),
      shortcut_(env_.keyboard),
      model_(env_.defaults && env_.defaults->value(QStringLiteral("dictationSetupComplete")).toBool())
{
    takeStarted_.start();
    taskTimer_.setSingleShot(true);
    expiry_.setSingleShot(true);
    dismissal_.setSingleShot(true);
    meter_.setInterval(env_.timings.meter);
    connect(&meter_, &QTimer::timeout, this, &DictationController::sample);

    QPointer<DictationController> self(this);
    shortcut_.action = [self](DictationShortcutState::Action action) {
        if (self)
            self->handle(action);
    };
    shortcut_.handsFreeChanged = [self](bool handsFree) {
        if (self)
            self->model_.setHandsFree(handsFree);
    };
    model_.stop = [self] {
        if (self && self->recorder_)
            self->handle(DictationShortcutState::Action::stop);
    };
    model_.cancel = [self] {
        if (self)
            self->cancel(true);
    };
    model_.copy = [self] {
        if (self)
            self->copyLast();
    };
    model_.retry = [self] {
        if (self)
            self->toggle();
    };
    model_.dismiss = [self] {
        if (self)
            self->hideResult();
    };
    model_.statusChanged = [self] {
        if (self)
            self->modelChanged();
    };
    connect(&listener_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = listener_.nextPendingConnection())
            accept(socket);
    });
}

DictationController::~DictationController()
{
    model_.statusChanged = [] {};
    cancel(true);
    shortcut_.stop();
    delete settings_.data();
    delete panel_;
}

bool DictationController::start()
{
    if (env_.socketPath.isEmpty())
        return false;
    if (helperAnswersAt(env_.socketPath))
        return false;
    // A file nobody listens on, a frozen helper or another program listening in its place: the
    // socket is taken over, and whoever held it is left with a name no one reaches any more.
    QLocalServer::removeServer(env_.socketPath);
    listener_.setSocketOptions(QLocalServer::UserAccessOption);
    if (!listener_.listen(env_.socketPath))
        return false;

    if (env_.showSurfaces && QSystemTrayIcon::isSystemTrayAvailable()) {
        menu_ = std::make_unique<QMenu>();
        connect(menu_.get(), &QMenu::aboutToShow, this, [this] { menuWillOpen(menu_.get()); });
        tray_ = std::make_unique<QSystemTrayIcon>();
        tray_->setIcon(QuilletLogo::menuBarImage());
        tray_->setContextMenu(menu_.get());
        connect(tray_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                menu_->popup(QCursor::pos());
        });
        tray_->show();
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
    return settings_;
}

DictationTrigger DictationController::storedTrigger() const
{
    const QString raw = env_.defaults ? env_.defaults->value(QStringLiteral("trigger")).toString() : QString();
    return DictationTrigger::fromRawValue(raw).value_or(DictationTrigger::globe);
}

// ---- peers ----

void DictationController::accept(QLocalSocket* socket)
{
    // Only the application may become the peer: anything else is dropped before it can displace
    // the current connection or be read.
    const auto peer = DictationSocket::peerExecutable(socket->socketDescriptor());
    const QString command =
        QFileInfo(env_.commandPeer.isEmpty() ? QCoreApplication::applicationFilePath() : env_.commandPeer)
            .canonicalFilePath();
    if (peer && *peer == command && *peer != QFileInfo(env_.expectedPeer).canonicalFilePath()) {
        acceptCommand(socket, command);
        return;
    }
    if (!peer || *peer != QFileInfo(env_.expectedPeer).canonicalFilePath()) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    ucred credentials{};
    socklen_t size = sizeof credentials;
    ::getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size);

    auto* channel = new DictationChannel(socket, env_.expectedPeer, this);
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
    browser_->close();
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
    QPointer<DictationChannel> previous = connection_;
    connection_ = nullptr;
    cancel(true);
    if (previous && previous != channel) {
        previous->close();
        previous->deleteLater();
    }
    connection_ = channel;
    lastPermissions_.reset();
}

void DictationController::peerLost(DictationChannel* channel)
{
    if (channel != connection_ && (channel || connection_))
        return;
    connection_ = nullptr;
    cancel(true);
    shortcut_.stop();
    env_.quit();
}

void DictationController::send(const DictationMessage& message, DictationChannel::Reply reply)
{
    if (!connection_) {
        if (reply)
            reply(DictationMessage::failure(QStringLiteral("Dictation disconnected.")));
        return;
    }
    connection_->send(message, std::move(reply));
}

void DictationController::handleRequest(const DictationMessage& message, DictationChannel::Reply reply,
                                        DictationChannel* channel)
{
    DictationMessage answer = response();
    switch (message.operation) {
    case Op::connect:
        connectHandshake(message, channel);
        answer.setupComplete = model_.setupComplete();
        break;
    case Op::discardResult:
        if (message.id == uuidUpper(generation_) && lastTranscript_)
            cancel(true);
        break;
    case Op::cancel: cancel(true); break;
    case Op::settings:
        openSettings();
        answer.setupComplete = model_.setupComplete();
        break;
    case Op::openBrowser: {
        const auto request = message.browser ? DesktopBrowserRequestWire::fromJson(*message.browser) : std::nullopt;
        if (channel != connection_ || !request) {
            reply(DictationMessage::failure(QStringLiteral("Browser request is unavailable.")));
            return;
        }
        const QString id = message.id;
        QPointer<DictationChannel> requester(channel);
        browser_->open(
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
        if (browser_->id() == message.id)
            browser_->close();
        break;
    default: answer.error = QStringLiteral("Unsupported request."); break;
    }
    reply(answer);
}

void DictationController::connectHandshake(const DictationMessage& message, DictationChannel* channel)
{
    if (channel != connection_)
        makeCurrent(channel);
    const qint64 pid = channel->property(peerPidProperty).toLongLong();
    hostPID_ = pid > 0 ? std::optional<qint64>(pid) : std::nullopt;
    model_.setEnabled(message.allowed);
    model_.setLaunchAtLogin(message.launchAtLogin);
    if (!message.allowed) {
        cancel(true);
        shortcut_.stop();
    }
    refreshPermissions();
}

// ---- permissions ----

void DictationController::refreshPermissions()
{
    const bool microphone = env_.microphoneAvailable && env_.microphoneAvailable();
    const bool trusted = env_.accessibility && env_.accessibility->trusted();
    const bool microphoneNew = microphone && !model_.microphone();
    const bool accessibilityNew = trusted && !model_.accessibility();
    model_.setMicrophone(microphone);
    model_.setAccessibility(trusted);
    if (trusted && model_.enabled()) {
        model_.setShortcutReady(installShortcut());
    } else {
        if (shortcut_.hasTap()) {
            cancel(true);
            shortcut_.stop();
        }
        model_.setShortcutReady(false);
    }
    using S = DictationPermissionSnapshot;
    S snapshot;
    snapshot.microphone = microphone ? S::Microphone::allowed : S::Microphone::denied;
    snapshot.accessibility = trusted;
    snapshot.shortcut = !model_.enabled()        ? S::Shortcut::disabled
                        : !trusted               ? S::Shortcut::needsAccessibility
                        : model_.shortcutReady() ? S::Shortcut::ready
                                                 : S::Shortcut::failed;
    switch (storedTrigger().value()) {
    case DictationTrigger::globe: snapshot.trigger = S::Trigger::globe; break;
    case DictationTrigger::rightOption: snapshot.trigger = S::Trigger::rightOption; break;
    case DictationTrigger::controlOption: snapshot.trigger = S::Trigger::controlOption; break;
    }
    if (lastPermissions_ != snapshot) {
        lastPermissions_ = snapshot;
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
    shortcut_.setTrigger(storedTrigger());
    if (model_.enabled() && env_.accessibility && env_.accessibility->trusted())
        return shortcut_.hasTap() || shortcut_.start();
    shortcut_.stop();
    return false;
}

void DictationController::metric(DictationMetric which)
{
    if (!connection_)
        return;
    DictationMessage message;
    message.operation = Op::telemetry;
    message.id = uuidUpper(generation_);
    message.metric = which;
    message.elapsedMS = std::max<double>(0, static_cast<double>(takeStarted_.elapsed()));
    message.permissions = lastPermissions_;
    connection_->send(message);
}

// ---- settings ----

void DictationController::openSettings()
{
    refreshPermissions();
    metric(DictationMetric::setupOpened);
    if (!settings_) {
        settings_ = new QWidget;
        settings_->setWindowTitle(QStringLiteral("Dictation"));
        settings_->setFixedSize(480, 600);
        centreOnScreen(settings_);
    }
    const bool complete = env_.defaults && env_.defaults->value(QStringLiteral("dictationSetupComplete")).toBool();
    const bool started = env_.defaults && env_.defaults->value(QStringLiteral("dictationSetupStarted")).toBool();
    const int firstStep = complete ? (model_.microphone() && model_.accessibility() ? 2 : 1) : (started ? 1 : 0);
    DictationSetup::Callbacks callbacks;
    QPointer<DictationController> self(this);
    callbacks.refresh = [self] {
        if (self && self->settings_ && self->settings_->isVisible())
            self->refreshPermissions();
    };
    callbacks.requestMicrophone = [self] {
        if (!self || !self->settings_ || !self->settings_->isVisible())
            return;
        // The input appearing is the only "grant" there is: look again on the next turn, then bring
        // the window back unless the user closed it meanwhile.
        auto restoration = std::make_shared<SetupFocusRestoration>(self->settings_);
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
        self->env_.requestTrust();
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
    DictationSetup::install(settings_, &model_, env_.defaults, firstStep, std::move(callbacks));
    if (env_.showSurfaces) {
        settings_->show();
        settings_->raise();
        settings_->activateWindow();
    }
}

void DictationController::setEnabled(bool allowed)
{
    if (!connection_)
        return;
    DictationMessage message;
    message.operation = Op::setEnabled;
    message.allowed = allowed;
    QPointer<DictationController> self(this);
    connection_->send(message, [self, allowed](const DictationMessage& answer) {
        if (!self)
            return;
        self->model_.setEnabled(answer.allowed);
        self->model_.setMessage(answer.error.value_or(QString()));
        if (answer.allowed)
            self->metric(DictationMetric::setupEnabled);
        else if (allowed && !answer.error)
            self->openQuillet(QStringLiteral("app"));
        self->refreshPermissions();
    });
}

void DictationController::setLaunchAtLogin(bool allowed)
{
    if (!connection_)
        return;
    DictationMessage message;
    message.operation = Op::setLaunchAtLogin;
    message.allowed = allowed;
    QPointer<DictationController> self(this);
    connection_->send(message, [self](const DictationMessage& answer) {
        if (!self)
            return;
        self->model_.setLaunchAtLogin(answer.launchAtLogin);
        self->model_.setMessage(answer.error.value_or(QString()));
    });
}

void DictationController::shortcutChanged()
{
    cancel(true);
    shortcut_.stop();
    refreshPermissions();
    metric(DictationMetric::shortcutChanged);
}

void DictationController::setupCompleted()
{
    if (env_.defaults)
        env_.defaults->setValue(QStringLiteral("dictationSetupComplete"), true);
    model_.setSetupComplete(true);
    metric(DictationMetric::setupCompleted);
    if (settings_)
        settings_->close();
}

void DictationController::modelChanged()
{
    updateStatus();
    if (!env_.showSurfaces)
        return;
    if (!panel_)
        panel_ = new RecordingPanel(&model_);
    panel_->refresh(model_);
}

} // namespace tessary
