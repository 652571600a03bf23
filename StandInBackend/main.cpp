// tessary-standin: serves the local stand-in backend on 127.0.0.1.
//   tessary-standin [--port N] [--waitlist] [--database FILE]
#include "StandInBackend/StandInConsole.h"
#include "StandInBackend/StandInDatabase.h"
#include "StandInBackend/StandInServer.h"
#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/PhoneCallModule.h"

#include <QCommandLineParser>
#include <QCoreApplication>

using tessary::standin::StandInConsole;

namespace {

// Qt's own messages go through the console too: escaped, and never waited for.
void consoleMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    StandInConsole::err().writeLine(StandInConsole::escaped(message));
}

} // namespace

int main(int argc, char** argv)
{
    qInstallMessageHandler(consoleMessage);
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
        StandInConsole::err().writeLine(QStringLiteral("tessary-standin: invalid port \"%1\"")
                                            .arg(StandInConsole::escaped(parser.value(portOption))));
        return 2;
    }

    tessary::standin::StandInServer server(nullptr, parser.value(databaseOption));
    if (!server.database().isOpen()) {
        StandInConsole::err().writeLine(QStringLiteral("tessary-standin: cannot open the database: ")
                                        + StandInConsole::escaped(server.database().errorText()));
        return 1;
    }
    server.accounts().waitlistNewAccounts = parser.isSet(waitlistOption);
    // A development server: the one-time code it would send by SMS or e-mail is shown here instead.
    server.accounts().onCodeIssued([](const QString& identifier, const QString& code) {
        StandInConsole::out().writeLine(QStringLiteral("tessary-standin: sign-in code for %1: %2")
                                            .arg(StandInConsole::escaped(identifier), StandInConsole::escaped(code)));
    });
    // A signed-in account finds a few calls and conversations, one call playing out live.
    server.module<tessary::standin::PhoneCallModule>().seedDemo = true;
    if (!server.listenLoopback(static_cast<quint16>(port))) {
        StandInConsole::err().writeLine(QStringLiteral("tessary-standin: cannot listen on 127.0.0.1:%1").arg(port));
        return 1;
    }
    StandInConsole::out().writeLine(QStringLiteral("tessary-standin listening on ") + server.baseUrl().toString());
    return app.exec();
}
