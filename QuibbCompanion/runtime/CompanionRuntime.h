#pragma once

#include "QuibbCompanion/panel/FennickPlugin.h"
#include "QuibbFennickBridge/protocol/FennickLineProtocol.h"
#include "TessaryCore/base/Clock.h"

#include <QMap>
#include <QObject>

#include <functional>

namespace tessary {

// The companion's process shell: reads the bridge's lines from standard input, writes its own to
// standard output, stages dropped files for the application and quits at the end of its input.
class CompanionRuntime : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 largestFile = 52'428'800; // 50 MiB
    static constexpr int mostItems = 4;
    static constexpr std::chrono::milliseconds keepDrop{15000};
    static constexpr const char* stagingPrefix = "quibb-companion-source-";

    struct Streams {
        std::function<void(const QByteArray&)> write; // one whole line to standard output
        std::function<void()> quit; // ends the process
    };
    CompanionRuntime(FennickPlugin& plugin, Clock& clock, Streams streams, QObject* parent = nullptr);
    ~CompanionRuntime() override;

    // Connects the plug-in's handlers to the streams.
    void start();
    // Stages a drop and announces it; false when it was refused or failed.
    bool drop(const QList<QUrl>& urls);
    // A chunk of standard input; an empty one is its end.
    void read(const QByteArray& chunk);
    // Drops still waiting for their acknowledgement: identifier and staging folder.
    const QMap<QString, QString>& staged() const { return staged_; }

    // Removes this user's staging folders that a companion stopped before it could clean up.
    static void removeStaleDrops();

private:
    void send(const QJsonObject& message);
    void forget(const QString& id);
    QCoro::Task<> cleanUpLater(QString id);

    FennickPlugin& plugin_;
    Clock& clock_;
    Streams streams_;
    FennickLineReader reader_;
    QMap<QString, QString> staged_;
    CancellationToken ending_;
};

} // namespace tessary
