// The texts a client may send the stand-in, as a hostile one would: a snapshot's access of 15 MiB from 20
// installations, 24 sign-in addresses of 30 MiB, 8 side-chat titles of 48 MiB, the pending codes filled,
// an account's room filled with messages and files, and its memory filled with vault items. Each runs
// against the tessary-standin program on a database file of its own; peak_MB is that program's peak
// resident memory over the sequence, request_ms the slowest answer, and status the last one. The program is
// this build's, or the one TESSARY_BENCH_STANDIN names (a build without sanitizers, whose memory is the
// program's own): TESSARY_BENCH_STANDIN=build/rel/StandInBackend/tessary-standin
#include "BenchApplication.h"
#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ConversationModule.h"
#include "StandInBackend/modules/VaultModule.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

using namespace tessary;

struct Answer {
    int status = 0;
    QJsonObject json;
};

// The stand-in program on a database of its own, asked over loopback.
class Program {
public:
    Program()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port_ = probe.serverPort();
        probe.close();
        process_.setProgram(qEnvironmentVariable("TESSARY_BENCH_STANDIN", QStringLiteral(TESSARY_STANDIN_EXECUTABLE)));
        process_.setArguments({QStringLiteral("--port"), QString::number(port_), QStringLiteral("--database"),
                               dir_.filePath(QStringLiteral("standin.sqlite"))});
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.start();
        process_.waitForStarted();
        for (int tries = 0; tries < 200 && call("GET", QStringLiteral("/healthz")).status != 200; ++tries)
            QThread::msleep(25);
    }
    ~Program()
    {
        process_.terminate();
        process_.waitForFinished();
    }

    Answer call(const QByteArray& method, const QString& path, const QByteArray& body = {},
                const QByteArray& contentType = "application/json")
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path)));
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        if (!body.isEmpty())
            request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
        QElapsedTimer clock;
        clock.start();
        QNetworkReply* reply = net_.sendCustomRequest(request, method, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        slowestMs = std::max(slowestMs, double(clock.nsecsElapsed()) / 1e6);
        Answer out{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                   QJsonDocument::fromJson(reply->readAll()).object()};
        reply->deleteLater();
        return out;
    }
    Answer call(const QByteArray& method, const QString& path, const QJsonObject& body)
    {
        return call(method, path, QJsonDocument(body).toJson(QJsonDocument::Compact));
    }

    void signIn()
    {
        const QJsonObject phone{{"phone", "+15550100000"}};
        const QString code = call("POST", QStringLiteral("/auth/send-code"), phone).json.value("dev_code").toString();
        QJsonObject verify = phone;
        verify.insert("code", code);
        token = call("POST", QStringLiteral("/auth/verify"), verify).json.value("token").toString();
    }

    // The program's resident memory at its peak so far.
    qint64 peakBytes() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(process_.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                return line.mid(6).trimmed().split(' ').first().toLongLong() * 1024;
        return 0;
    }

    QString token;
    double slowestMs = 0;

private:
    QTemporaryDir dir_;
    QProcess process_;
    QNetworkAccessManager net_;
    quint16 port_ = 0;
};

// Runs `sequence` against a fresh program and reports what it took; the sequence answers its last status.
void run(benchmark::State& state, const std::function<int(Program&, int& requests)>& sequence, int expected)
{
    bench::application();
    for (auto _ : state) {
        Program program;
        program.signIn();
        const qint64 before = program.peakBytes();
        int requests = 0;
        const int last = sequence(program, requests);
        state.counters["peak_MB"] = double(program.peakBytes()) / 1e6;
        state.counters["before_MB"] = double(before) / 1e6;
        state.counters["request_ms"] = program.slowestMs;
        state.counters["requests"] = requests;
        state.counters["status"] = last;
        if (last != expected)
            state.SkipWithError(QStringLiteral("answered %1").arg(last).toUtf8().constData());
    }
}

QString text(qsizetype bytes)
{
    return QString(bytes, QLatin1Char('a'));
}

void BM_StandInTexts_AccessOf15MiB(benchmark::State& state)
{
    run(
        state,
        [](Program& p, int& requests) {
            int last = 0;
            const QString access = text(15 * 1024 * 1024);
            for (int i = 0; i < 20; ++i, ++requests) {
                const QString installation = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
                const QJsonArray sources = p.call("POST", QStringLiteral("/api/v1/contacts/connect"),
                                                  QJsonObject{{"installation_id", installation}})
                                               .json.value("sources")
                                               .toArray();
                QString generation;
                for (const QJsonValue& s : sources)
                    if (s.toObject().value("installation_id").toString() == installation)
                        generation = s.toObject().value("generation").toString();
                last = p.call("POST", QStringLiteral("/api/v1/contacts/sources/%1/snapshot").arg(installation),
                              QJsonObject{{"generation", generation},
                                          {"revision", 0},
                                          {"access", access},
                                          {"contacts", QJsonArray{}}})
                           .status;
            }
            return last;
        },
        422);
}
BENCHMARK(BM_StandInTexts_AccessOf15MiB)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StandInTexts_SignInAddressesOf30MiB(benchmark::State& state)
{
    run(
        state,
        [](Program& p, int& requests) {
            int last = 0;
            for (int i = 0; i < 24; ++i, ++requests)
                last = p.call("POST", QStringLiteral("/auth/send-code"),
                              QJsonObject{{"email", QString::number(i) + text(30 * 1024 * 1024) + "@example.com"}})
                           .status;
            return last;
        },
        413);
}
BENCHMARK(BM_StandInTexts_SignInAddressesOf30MiB)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StandInTexts_PendingCodesFilled(benchmark::State& state)
{
    run(
        state,
        [](Program& p, int& requests) {
            int last = 0;
            const QString local = text(standin::AccountModule::maxEmailBytes - 20);
            for (qsizetype i = 0; i <= standin::AccountModule::maxPendingCodes; ++i, ++requests)
                last =
                    p.call("POST", QStringLiteral("/auth/send-code"),
                           QJsonObject{{"email",
                                        QStringLiteral("%1%2@example.com").arg(i, 7, 10, QLatin1Char('0')).arg(local)}})
                        .status;
            return last;
        },
        429);
}
BENCHMARK(BM_StandInTexts_PendingCodesFilled)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StandInTexts_TitlesOf48MiB(benchmark::State& state)
{
    run(
        state,
        [](Program& p, int& requests) {
            int last = 0;
            const QString title = text(48 * 1024 * 1024);
            for (int i = 0; i < 8; ++i, requests += 2) {
                const QString id = p.call("POST", QStringLiteral("/api/v1/conversations/chats"), QJsonObject{})
                                       .json.value("id")
                                       .toString();
                last =
                    p.call("PATCH", QStringLiteral("/api/v1/conversations/chats/") + id, QJsonObject{{"title", title}})
                        .status;
            }
            return last;
        },
        413);
}
BENCHMARK(BM_StandInTexts_TitlesOf48MiB)->Unit(benchmark::kMillisecond)->Iterations(1);

// Turns of four files of the largest size until the account's room is full, then its first page.
void BM_StandInTexts_RoomFilledWithFiles(benchmark::State& state)
{
    run(
        state,
        [](Program& p, int& requests) {
            const QByteArray boundary = "bench";
            const QByteArray file(standin::ConversationModule::maxAttachmentBytes, 'f');
            int last = 200;
            while (last == 200 && requests < 1000) {
                QByteArray body = "--" + boundary
                                  + "\r\nContent-Disposition: form-data; name=\"client_turn_id\"\r\n\r\n"
                                  + QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8() + "\r\n--" + boundary
                                  + "\r\nContent-Disposition: form-data; name=\"text\"\r\n\r\nfiles\r\n";
                for (int i = 0; i < standin::ConversationModule::maxAttachments; ++i)
                    body += "--" + boundary
                            + "\r\nContent-Disposition: form-data; name=\"attachments\"; filename=\"f.txt\"\r\n"
                              "Content-Type: text/plain\r\n\r\n"
                            + file + "\r\n";
                body += "--" + boundary + "--\r\n";
                last = p.call("POST", QStringLiteral("/api/v1/conversations/turns"), body,
                              "multipart/form-data; boundary=" + boundary)
                           .status;
                ++requests;
                // The reply lands before the next turn may start.
                for (int tries = 0; tries < 400 && last == 200
                                    && p.call("POST", QStringLiteral("/api/v1/conversations/session"), QJsonObject{})
                                               .json.value("status")
                                               .toString()
                                           != u"idle";
                     ++tries)
                    QThread::msleep(5);
            }
            p.call("GET", QStringLiteral("/api/v1/conversations"));
            return last;
        },
        413);
}
BENCHMARK(BM_StandInTexts_RoomFilledWithFiles)->Unit(benchmark::kMillisecond)->Iterations(1);

// Vault items of the largest size until what the account holds in memory is full.
void BM_StandInTexts_MemoryFilledWithVaultItems(benchmark::State& state)
{
    run(
        state,
        [](Program& p, int& requests) {
            const QJsonObject item{
                {"title", "Note"},
                {"fields",
                 QJsonArray{QJsonObject{
                     {"id", "f1"}, {"label", "Note"}, {"value", text(standin::VaultModule::maxItemBytes - 200)}}}}};
            int last = 201;
            while (last == 201 && requests < standin::VaultModule::maxItems + 1) {
                last = p.call("POST", QStringLiteral("/api/v1/vault/items"), item).status;
                ++requests;
            }
            p.call("GET", QStringLiteral("/api/v1/vault/items"));
            return last;
        },
        413);
}
BENCHMARK(BM_StandInTexts_MemoryFilledWithVaultItems)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
