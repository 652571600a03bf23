// The tessary-standin program itself, as the README runs it: a process of its own.
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Makes the asynchronous GET blocking by spinning a local event loop until the reply finishes or
// 20 seconds pass. If time runs out there is no status attribute, so toInt() gives 0 and the
// caller's check for 200 fails.
QByteArray fetch(QNetworkAccessManager& network, const QUrl& url, int* status)
{
    QNetworkReply* reply = network.get(QNetworkRequest(url));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    loop.exec();
    *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

// The connectors' drawings are painted with text: the program, which has no window, still serves them.
TEST(StandInProgram, ServesTheConnectorsDrawingsAndStaysUp)
{
    QProcess program;
    // Port 0 lets the system pick a free port, so the address has to be read from what the program
    // prints.
    program.start(QStringLiteral(TESSARY_STANDIN_EXECUTABLE), {QStringLiteral("--port"), QStringLiteral("0")});
    ASSERT_TRUE(program.waitForStarted());
    QUrl base;
    QByteArray out;
    // The wait ends after 20 silent seconds or when the program exits; base then stays empty and
    // the assertion shows what was printed.
    while (base.isEmpty() && program.waitForReadyRead(20000)) {
        out += program.readAllStandardOutput();
        const auto match = QRegularExpression(QStringLiteral("listening on (\\S+)")).match(QString::fromUtf8(out));
        if (match.hasMatch())
            base = QUrl(match.captured(1));
    }
    ASSERT_FALSE(base.isEmpty()) << out.toStdString();
    QNetworkAccessManager network;
    for (const char* name : {"gmail.png", "notion.svg", "todoist.png"}) {
        int status = 0;
        const QByteArray body =
            fetch(network, base.resolved(QUrl(QStringLiteral("/api/v1/connections/artwork/") + QLatin1String(name))),
                  &status);
        EXPECT_EQ(status, 200) << name << program.readAllStandardError().toStdString();
        EXPECT_FALSE(body.isEmpty()) << name;
    }
    // The event loops inside fetch let QProcess notice an exit, so a program that died while
    // serving is no longer Running here.
    EXPECT_EQ(program.state(), QProcess::Running);
    program.terminate();
    program.waitForFinished(5000);
}

} // namespace
