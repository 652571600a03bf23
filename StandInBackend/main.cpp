// tessary-standin: serves the local stand-in backend on 127.0.0.1.
//   tessary-standin [--port N] [--waitlist] [--database FILE]
#include "StandInBackend/StandInDatabase.h"
#include "StandInBackend/StandInServer.h"
#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/PhoneCallModule.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tessary-standin"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in backend for Tessary (loopback only)."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0 picks one)."),
                                        QStringLiteral("port"), QStringLiteral("8000"));
    const QCommandLineOption waitlistOption(QStringLiteral("waitlist"), QStringLiteral("New accounts start on the waitlist."));
    const QCommandLineOption databaseOption(
        QStringLiteral("database"), QStringLiteral("SQLite file that keeps accounts, sessions, chats and conversations across runs "
                                                   "(in memory when not given)."),
        QStringLiteral("file"));
    parser.addOption(portOption);
    parser.addOption(waitlistOption);
    parser.addOption(databaseOption);
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        std::fprintf(stderr, "tessary-standin: invalid port \"%s\"\n", qPrintable(parser.value(portOption)));
        return 2;
    }

    tessary::standin::StandInServer server(nullptr, parser.value(databaseOption));
    if (!server.database().isOpen()) {
        std::fprintf(stderr, "tessary-standin: cannot open the database: %s\n", qPrintable(server.database().errorText()));
        return 1;
    }
    server.accounts().waitlistNewAccounts = parser.isSet(waitlistOption);
    // A development server: the one-time code it would send by SMS or e-mail is shown here instead.
    server.accounts().onCodeIssued([](const QString& identifier, const QString& code) {
        std::printf("tessary-standin: sign-in code for %s: %s\n", qPrintable(identifier), qPrintable(code));
        std::fflush(stdout);
    });
    // A signed-in account finds a few calls and conversations, one call playing out live.
    server.module<tessary::standin::PhoneCallModule>().seedDemo = true;
    if (!server.listenLoopback(static_cast<quint16>(port))) {
        std::fprintf(stderr, "tessary-standin: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    std::printf("tessary-standin listening on %s\n", qPrintable(server.baseUrl().toString()));
    std::fflush(stdout);
    return app.exec();
}
