// An endless chunked answer read by the application's client: how much it reads, and how much
// memory it takes, before it refuses the answer at its cap.
#include "Tessary/api/APIClient.h"
#include "bench/BenchApplication.h"

#include <QApplication>
#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>

namespace {

using tessary::APIClient;

// Peak resident memory since the last reset, in bytes.
qint64 residentPeak()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return 0;
}

void resetResidentPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Answers every request with a chunked body that never ends, as fast as the client takes it,
// from a thread of its own.
class FloodServer : public QObject {
public:
    std::atomic<qint64> sent = 0;
    std::atomic<quint16> port = 0;

    void start()
    {
        server_ = new QTcpServer(this);
        server_->listen(QHostAddress::LocalHost);
        connect(server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = server_->nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    socket->write(
                        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n");
                    fill(socket);
                });
                connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket] { fill(socket); });
            }
        });
        port = server_->serverPort();
    }

private:
    void fill(QTcpSocket* socket)
    {
        static const QByteArray chunk = "10000\r\n" + QByteArray(0x10000, ' ') + "\r\n";
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 1024 * 1024) {
            socket->write(chunk);
            sent += chunk.size();
        }
    }
    QTcpServer* server_ = nullptr;
};

using tessary::bench::application;

QCoro::Task<> exchange(APIClient& client, bool* done)
{
    try {
        co_await client.post(QStringLiteral("/api/v1/probe"), tessary::EmptyRequestBody{}, std::nullopt);
    } catch (...) {
    }
    *done = true;
}

void BM_EndlessChunkedAnswer(benchmark::State& state)
{
    application();
    QThread thread;
    FloodServer server;
    server.moveToThread(&thread);
    thread.start();
    QMetaObject::invokeMethod(&server, &FloodServer::start, Qt::BlockingQueuedConnection);

    qint64 peak = 0;
    qint64 sent = 0;
    for (auto _ : state) {
        APIClient client(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.port.load())));
        const qint64 before = server.sent.load();
        resetResidentPeak();
        const qint64 base = residentPeak();
        bool done = false;
        auto task = exchange(client, &done);
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        peak = std::max(peak, residentPeak() - base);
        sent = std::max(sent, server.sent.load() - before);
    }
    state.counters["cap_MiB"] = double(APIClient::TransferLimits{}.maxAnswerBytes) / (1 << 20);
    state.counters["sent_before_refusal_MiB"] = double(sent) / (1 << 20);
    state.counters["peak_growth_MiB"] = double(peak) / (1 << 20);

    // The server and its sockets go with this frame, once their thread has stopped.
    thread.quit();
    thread.wait();
}

} // namespace

BENCHMARK(BM_EndlessChunkedAnswer)->Iterations(3)->Unit(benchmark::kMillisecond);
