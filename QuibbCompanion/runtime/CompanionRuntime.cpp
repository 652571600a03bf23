#include "QuibbCompanion/runtime/CompanionRuntime.h"

#include "TessaryCore/base/PrivateFiles.h"
#include "TessaryCore/base/UuidText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <sys/stat.h>
#include <unistd.h>

namespace tessary {

namespace {

namespace Protocol = FennickLineProtocol;

// Made in one step, closed to others, never one that already exists: nobody else can have placed it.
bool makeNewFolder(const QString& path)
{
    return ::mkdir(QFile::encodeName(path).constData(), 0700) == 0;
}

} // namespace

CompanionRuntime::CompanionRuntime(FennickPlugin& plugin, Clock& clock, Streams streams, QObject* parent)
    : QObject(parent), plugin_(plugin), clock_(clock), streams_(std::move(streams))
{
}

CompanionRuntime::~CompanionRuntime()
{
    ending_.cancel();
}

void CompanionRuntime::removeStaleDrops()
{
    const QDir temp = QDir::temp();
    const QStringList names = temp.entryList({QLatin1String(stagingPrefix) + QLatin1Char('*')},
                                             QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        const QString path = temp.filePath(name);
        struct stat info { };
        // Only real folders of this user: a link or someone else's folder is left alone.
        if (::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode)
            && info.st_uid == ::getuid())
            PrivateFiles::removeFolder(path);
    }
}

void CompanionRuntime::start()
{
    QPointer<CompanionRuntime> self(this);
    plugin_.setOpenChat([self] {
        if (self)
            self->send(Protocol::openChat());
    });
    plugin_.setHideCompanion([self] {
        if (self)
            self->send(Protocol::hideCompanion());
    });
    plugin_.setReceiveDrop([self](const QList<QUrl>& urls) { return self ? self->drop(urls) : false; });
}

void CompanionRuntime::send(const QJsonObject& message)
{
    if (streams_.write)
        streams_.write(Protocol::encode(message));
}

bool CompanionRuntime::drop(const QList<QUrl>& urls)
{
    if (urls.isEmpty() || urls.size() > mostItems || !staged_.isEmpty())
        return false;
    const QString id = uuidUpper(QUuid::createUuid());
    const QString folder = QDir::temp().filePath(QLatin1String(stagingPrefix) + id);
    if (!makeNewFolder(folder))
        return false;
    QStringList announced;
    bool ok = true;
    for (qsizetype i = 0; ok && i < urls.size(); ++i) {
        const QUrl& url = urls.at(i);
        if (!url.isLocalFile()) {
            announced.append(QString::fromUtf8(url.toEncoded()));
            continue;
        }
        const QFileInfo file(url.toLocalFile());
        // Folders, packages and anything else that is not a plain file are refused, as is a file past 50 MiB.
        ok = file.exists() && file.isFile() && file.size() <= largestFile;
        const QString slot = folder + QLatin1Char('/') + QString::number(i);
        const QString copy = slot + QLatin1Char('/') + file.fileName();
        ok = ok && makeNewFolder(slot) && PrivateFiles::copy(file.filePath(), copy);
        if (ok)
            announced.append(QString::fromUtf8(QUrl::fromLocalFile(copy).toEncoded()));
    }
    if (!ok) {
        PrivateFiles::removeFolder(folder);
        return false;
    }
    staged_.insert(id, folder);
    send(Protocol::drop(id, announced));
    cleanUpLater(id);
    return true;
}

QCoro::Task<> CompanionRuntime::cleanUpLater(QString id)
{
    QPointer<CompanionRuntime> self(this);
    const CancellationToken ending = ending_;
    auto waiting = clock_.sleep(keepDrop, ending);
    co_await std::move(waiting);
    if (self && !ending.isCancelled())
        self->forget(id);
}

void CompanionRuntime::forget(const QString& id)
{
    const auto found = staged_.find(id);
    if (found == staged_.end())
        return;
    PrivateFiles::removeFolder(found.value());
    staged_.erase(found);
}

void CompanionRuntime::read(const QByteArray& chunk)
{
    if (chunk.isEmpty()) {
        // The bridge closed the pipe or went away.
        for (const QString& folder : std::as_const(staged_))
            PrivateFiles::removeFolder(folder);
        staged_.clear();
        if (streams_.quit)
            streams_.quit();
        return;
    }
    const auto pending = [this](const QString& id) { return staged_.contains(id); };
    for (const QJsonObject& message : reader_.feed(chunk)) {
        const Protocol::CompanionMessage dispatched = Protocol::companionMessage(message, pending);
        if (const auto* reply = std::get_if<Protocol::CompanionReply>(&dispatched)) {
            plugin_.showReply(reply->id, reply->text);
        } else if (const auto* ack = std::get_if<Protocol::CompanionAcknowledgement>(&dispatched)) {
            forget(ack->id);
            if (ack->refused)
                plugin_.model().edit([](FennickPresentation::State& s) {
                    s.label = QStringLiteral("Couldn\u2019t add that item. Try Attach File.");
                });
        } else {
            const auto& state = std::get<Protocol::CompanionState>(dispatched);
            plugin_.update(state.reaction, state.lifecycle, state.label, state.color, state.name, state.completed,
                           state.visible);
        }
    }
}

} // namespace tessary
