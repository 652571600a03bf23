#include "QuibbFennickBridge/bridge/FennickBridgePlugin.h"

#include "TessaryCore/base/SafeLink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWindow>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

namespace tessary {

namespace {

namespace Protocol = FennickLineProtocol;

// A path that is ours alone: owned by this user, of the given kind, closed to everyone else.
bool isPrivate(const QString& path, bool folder)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || info.st_uid != ::getuid())
        return false;
    if (folder)
        return S_ISDIR(info.st_mode) && (info.st_mode & 077) == 0;
    return S_ISREG(info.st_mode);
}

// The companion writes to a pipe whose reader may be gone; a broken pipe must fail the write, not
// end the host. A handler the host installed itself is left alone.
void ignoreBrokenPipes()
{
    struct sigaction current { };
    if (::sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        std::signal(SIGPIPE, SIG_IGN);
}

} // namespace

FennickBridgePlugin::FennickBridgePlugin(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options))
{
    if (!options_.clock)
        options_.clock = &Clock::system();
}

FennickBridgePlugin::~FennickBridgePlugin()
{
    // Pending terminations wake up and find their process gone with this object.
    ending_.cancel();
}

bool FennickBridgePlugin::isAcceptableDrop(const QUrl& url)
{
    if (!url.isLocalFile())
        return isSafeLink(url);
    // "<temporary folder>/quibb-companion-source-<id>/<position>/<name>", nothing else.
    const QFileInfo file(url.toLocalFile());
    const QString path = file.canonicalFilePath();
    const QString root = QDir(QDir::tempPath()).canonicalPath();
    if (path.isEmpty() || root.isEmpty() || !path.startsWith(root + QLatin1Char('/')))
        return false;
    const QStringList parts = path.mid(root.size() + 1).split(QLatin1Char('/'));
    if (parts.size() != 3 || !parts[0].startsWith(QLatin1String(stagingPrefix))
        || parts[0].size() == qsizetype(qstrlen(stagingPrefix)))
        return false;
    bool number = false;
    parts[1].toUInt(&number);
    if (!number)
        return false;
    const QString staging = root + QLatin1Char('/') + parts[0];
    return isPrivate(staging, true) && isPrivate(path, false);
}

void FennickBridgePlugin::update(const QString& reaction, const QString& lifecycle, const QString& label,
                                 const QString& color, const QString& name, bool completed, bool visible)
{
    if (!visible) {
        stop();
        return;
    }
    if (!process_)
        start();
    send(Protocol::stateUpdate(reaction, lifecycle, label, color, name, completed, true));
}

void FennickBridgePlugin::showReply(const QString& id, const QString& text)
{
    // A reader empties a buffer past its limit, lines before it included: a long reply would take
    // the state updates sent with it down too. The bubble shows far less than this anyway.
    send(Protocol::reply(id, Protocol::cutAtGrapheme(text, Protocol::replyTextBytes)));
}

void FennickBridgePlugin::start()
{
    ignoreBrokenPipes();
    auto* process = new QProcess(this);
    process->setProgram(options_.companion);
    process->setProcessChannelMode(QProcess::SeparateChannels);
    process->setStandardErrorFile(QProcess::nullDevice());
    process_ = process;
    const QPointer<QProcess> self(process);
    connect(process, &QProcess::readyReadStandardOutput, this, [this, self] {
        if (!self)
            return;
        const QByteArray chunk = self->readAllStandardOutput();
        // Output of a child that is no longer current is dropped.
        if (self == process_)
            read(chunk);
    });
    // An exit of its own or a failed launch is reported once; one this plug-in caused by stopping never
    // is, because stop clears the process first.
    const auto ended = [this, self] {
        if (!self)
            return;
        self->deleteLater();
        if (self != process_)
            return;
        stop();
        if (unavailable_)
            unavailable_();
    };
    connect(process, &QProcess::finished, this, ended);
    connect(process, &QProcess::errorOccurred, this, [ended](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            ended();
    });
    // An absolute path: never looked up on PATH.
    process->start(QIODevice::ReadWrite);
}

void FennickBridgePlugin::stop()
{
    const QPointer<QProcess> process = std::exchange(process_, nullptr);
    reader_.clear();
    if (!process)
        return;
    // End of input tells the companion to quit; it gets a little while before it is made to.
    process->closeWriteChannel();
    if (process->state() != QProcess::NotRunning)
        terminateLater(process);
}

QCoro::Task<> FennickBridgePlugin::terminateLater(QPointer<QProcess> process)
{
    Clock& clock = *options_.clock;
    const CancellationToken ending = ending_;
    auto waiting = clock.sleep(terminateAfter, ending);
    co_await std::move(waiting);
    if (!ending.isCancelled() && process && process->state() != QProcess::NotRunning)
        process->terminate();
}

void FennickBridgePlugin::send(const QJsonObject& message)
{
    if (!process_ || process_->state() == QProcess::NotRunning)
        return;
    // QProcess queues the bytes and writes them in order from the event loop: lines never interleave.
    process_->write(Protocol::encode(message));
}

void FennickBridgePlugin::read(const QByteArray& chunk)
{
    for (const QJsonObject& message : reader_.feed(chunk)) {
        if (const auto command = Protocol::bridgeCommand(message))
            dispatch(*command);
    }
}

void FennickBridgePlugin::dispatch(const Protocol::BridgeCommand& command)
{
    using Kind = Protocol::BridgeCommand::Kind;
    switch (command.kind) {
    case Kind::open:
        if (openChat_)
            openChat_();
        activateHost();
        return;
    case Kind::hide:
        if (hideCompanion_)
            hideCompanion_();
        return;
    case Kind::drop: break;
    }
    QList<QUrl> urls;
    bool acceptable = true;
    for (const QString& text : command.urls) {
        const QUrl url(text, QUrl::StrictMode);
        if (!url.isValid())
            continue;
        acceptable = acceptable && isAcceptableDrop(url);
        urls.append(url);
    }
    // Only the companion's own staged copies and web links reach the host; a drop naming anything
    // else is refused whole.
    const bool accepted = acceptable && receiveDrop_ && receiveDrop_(urls);
    if (accepted)
        activateHost();
    send(Protocol::dropAcknowledgement(command.dropID, accepted));
}

void FennickBridgePlugin::activateHost()
{
    if (options_.activateHost) {
        options_.activateHost();
        return;
    }
    const auto windows = QGuiApplication::topLevelWindows();
    for (QWindow* window : windows) {
        if (window->isVisible() && window->type() == Qt::Window) {
            window->raise();
            window->requestActivate();
            return;
        }
    }
}

} // namespace tessary
