#pragma once

#include "QuibbFennickBridge/QuibbFennickHandlers.h"
#include "QuibbFennickBridge/protocol/FennickLineProtocol.h"

#include "TessaryCore/base/CancellationToken.h"
#include "TessaryCore/base/Clock.h"

#include <QObject>
#include <QPointer>
#include <QProcess>

#include <chrono>
#include <functional>

namespace tessary {

// Runs the companion as a child process and speaks the line protocol with it: the host's state and
// replies go down its standard input, its open, hide and drop requests come back on its output.
class FennickBridgePlugin : public QObject, public QuibbFennickHandlers {
    Q_OBJECT
    Q_INTERFACES(tessary::QuibbFennickBridge)
public:
    static constexpr std::chrono::milliseconds terminateAfter{2000};
    // Where the companion stages a drop: "<temporary folder>/quibb-companion-source-<id>".
    static constexpr const char* stagingPrefix = "quibb-companion-source-";

    struct Options {
        QString companion; // the companion's executable, an absolute path
        Clock* clock = nullptr; // the system clock when none
        std::function<void()> activateHost; // brings the host's window forward; the default raises its first window
    };
    explicit FennickBridgePlugin(Options options, QObject* parent = nullptr);
    ~FennickBridgePlugin() override;

    void update(const QString& reaction, const QString& lifecycle, const QString& label, const QString& color,
                const QString& name, bool completed, bool visible) override;
    void showReply(const QString& id, const QString& text) override;

    // The running child, none while no companion runs.
    QProcess* process() const { return process_; }
    qsizetype buffered() const { return reader_.buffered(); }

    // What the host may be handed of a drop: copies inside this user's own staging folders of the
    // companion, and web links.
    static bool isAcceptableDrop(const QUrl& url);

private:
    void start();
    void stop();
    void send(const QJsonObject& message);
    void read(const QByteArray& chunk);
    void dispatch(const FennickLineProtocol::BridgeCommand& command);
    void activateHost();
    QCoro::Task<> terminateLater(QPointer<QProcess> process);

    Options options_;
    QPointer<QProcess> process_;
    FennickLineReader reader_;
    CancellationToken ending_;
};

} // namespace tessary
