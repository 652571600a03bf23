// tessary-standin: serves the local stand-in backend on 127.0.0.1.
//   tessary-standin [--port N] [--waitlist] [--database FILE] [--tls-cert FILE --tls-key FILE [--notion-icons ADDRESS]]
#include "StandInBackend/StandInConsole.h"
#include "StandInBackend/StandInDatabase.h"
#include "StandInBackend/StandInServer.h"
#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/NotionModule.h"
#include "StandInBackend/modules/AssistantEmailModule.h"
#include "StandInBackend/modules/LinkModule.h"
#include "StandInBackend/modules/PhoneCallModule.h"
#include "StandInBackend/modules/SmsModule.h"
#include "StandInBackend/modules/UpdatesModule.h"
#include "TessaryCore/base/ProgramOptions.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QFile>
#include <QSslCertificate>
#include <QSslKey>

#include <optional>

using tessary::standin::StandInConsole;

namespace {

// Qt's own messages go through the console too: escaped, and never waited for.
void consoleMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    StandInConsole::err().writeLine(StandInConsole::escaped(message));
}

} // namespace

// Sets up in a fixed order: options, database, module settings, TLS, listeners, then the settings
// that need a bound port. Returns 2 for a bad port or an unreadable certificate or key, 1 when the
// database, the port or the icons address can't be had, and otherwise the event loop's result.
int main(int argc, char** argv)
{
    // Installed before the application object exists, so that messages from its construction are
    // caught as well.
    qInstallMessageHandler(consoleMessage);
    // The connectors' drawings are painted with text, which needs the font machinery of a GUI
    // application; there is never a window, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt chooses its platform plugin while this object is constructed, so the environment variable
    // has to be set by now.
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tessary-standin"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Local stand-in backend for Tessary (loopback only)."));
    parser.addHelpOption();
    // A plain option in place of addVersionOption(), which would print the version and exit inside
    // process(); this way the line goes out through StandInConsole.
    const QCommandLineOption versionOption(QStringList{QStringLiteral("v"), QStringLiteral("version")},
                                           QStringLiteral("Displays version information."));
    parser.addOption(versionOption);
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0 picks one)."),
                                        QStringLiteral("port"), QStringLiteral("8000"));
    const QCommandLineOption waitlistOption(QStringLiteral("waitlist"),
                                            QStringLiteral("New accounts start on the waitlist."));
    const QCommandLineOption databaseOption(
        QStringLiteral("database"),
        QStringLiteral("SQLite file that keeps accounts, sessions, chats and conversations across runs "
                       "(in memory when not given)."),
        QStringLiteral("file"));
    const QCommandLineOption certOption(QStringLiteral("tls-cert"),
                                        QStringLiteral("Serve over TLS with this PEM certificate (with --tls-key)."),
                                        QStringLiteral("file"));
    const QCommandLineOption keyOption(QStringLiteral("tls-key"), QStringLiteral("The certificate's PEM private key."),
                                       QStringLiteral("file"));
    const QCommandLineOption iconsOption(
        QStringLiteral("notion-icons"),
        QStringLiteral("Also serve over TLS on this loopback address at port 443, where the Notion icons are named "
                       "(with --tls-cert)."),
        QStringLiteral("address"));
    parser.addOption(certOption);
    parser.addOption(keyOption);
    parser.addOption(iconsOption);
    parser.addOption(portOption);
    parser.addOption(waitlistOption);
    parser.addOption(databaseOption);
    // Ends the program itself for --help, an unknown option or a missing value, so the code below
    // sees only options that parsed.
    parser.process(app);
    if (parser.isSet(versionOption)) {
        StandInConsole::out().writeLine(tessary::ProgramOptions::versionLine(QStringLiteral("tessary-standin")));
        return 0;
    }

    bool ok = false;
    // The value stays wider than a port until it is checked: 65536 cast straight to quint16 would
    // become 0, which means "pick any port". Text that is no number, or a negative one, leaves ok
    // false.
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port > 65535) {
        StandInConsole::err().writeLine(QStringLiteral("tessary-standin: invalid port \"%1\"")
                                            .arg(StandInConsole::escaped(parser.value(portOption))));
        return 2;
    }

    // Without --database the path is empty and the state stays in memory. A database that can't be
    // opened ends the run before a port is taken.
    tessary::standin::StandInServer server(nullptr, parser.value(databaseOption));
    if (!server.database().isOpen()) {
        StandInConsole::err().writeLine(QStringLiteral("tessary-standin: cannot open the database: ")
                                        + StandInConsole::escaped(server.database().errorText()));
        return 1;
    }
    // The flag is read when an account is created, so accounts already in the database keep the
    // access they have.
    server.accounts().waitlistNewAccounts = parser.isSet(waitlistOption);
    // A development server: the one-time code it would send by SMS or e-mail is shown here instead.
    server.accounts().onCodeIssued([](const QString& identifier, const QString& code) {
        // The identifier comes from a client's request, so it is escaped before it reaches the
        // terminal, with the email limit as its bound.
        StandInConsole::out().writeLine(
            QStringLiteral("tessary-standin: sign-in code for %1: %2")
                .arg(StandInConsole::escaped(identifier, tessary::standin::AccountModule::maxEmailBytes),
                     StandInConsole::escaped(code)));
    });
    // A signed-in account finds a few calls and conversations, one call playing out live.
    server.module<tessary::standin::PhoneCallModule>().seedDemo = true;
    // Stays empty when neither TLS option is given, and everything below that needs TLS tests it.
    // Giving just one of the two enters the branch and fails there, because the other file name is
    // empty and can't be opened.
    std::optional<QSslConfiguration> tls;
    if (parser.isSet(certOption) || parser.isSet(keyOption)) {
        QFile certFile(parser.value(certOption));
        QFile keyFile(parser.value(keyOption));
        const QList<QSslCertificate> certificates = certFile.open(QIODevice::ReadOnly)
                                                        ? QSslCertificate::fromData(certFile.readAll())
                                                        : QList<QSslCertificate>{};
        QSslKey key;
        if (keyFile.open(QIODevice::ReadOnly)) {
            const QByteArray pem = keyFile.readAll();
            // QSslKey must be told the algorithm and comes out null when the PEM holds another
            // kind, so EC is tried first and RSA second. No passphrase is passed, so an encrypted
            // key is refused as unreadable.
            key = QSslKey(pem, QSsl::Ec);
            if (key.isNull())
                key = QSslKey(pem, QSsl::Rsa);
        }
        if (certificates.isEmpty() || key.isNull()) {
            StandInConsole::err().writeLine(QStringLiteral("tessary-standin: cannot read the TLS certificate or key"));
            return 2;
        }
        tls = QSslConfiguration::defaultConfiguration();
        // Only the first certificate in the file is presented; further ones in the same PEM are
        // not sent as a chain.
        tls->setLocalCertificate(certificates.first());
        tls->setPrivateKey(key);
        // Clients are not asked for a certificate of their own.
        tls->setPeerVerifyMode(QSslSocket::VerifyNone);
    }
    // Both calls return the port actually bound, so with --port 0 success is still a number other
    // than 0.
    const quint16 listened = tls ? server.listenLoopbackTls(*tls, static_cast<quint16>(port))
                                 : server.listenLoopback(static_cast<quint16>(port));
    if (!listened) {
        StandInConsole::err().writeLine(QStringLiteral("tessary-standin: cannot listen on 127.0.0.1:%1").arg(port));
        return 1;
    }
    if (parser.isSet(iconsOption)) {
        const QHostAddress address(parser.value(iconsOption));
        // The tests run left to right, so port 443 is tried only with TLS set up and a valid IPv4
        // address; text that is no address has no IPv4 protocol and stops here too.
        if (!tls || address.protocol() != QAbstractSocket::IPv4Protocol || !server.listenTlsAlso(*tls, address, 443)) {
            StandInConsole::err().writeLine(QStringLiteral("tessary-standin: cannot serve the Notion icons on %1:443")
                                                .arg(StandInConsole::escaped(parser.value(iconsOption))));
            return 1;
        }
        // No port is named because 443 is the default for https.
        server.module<tessary::standin::NotionModule>().iconOrigin = QStringLiteral("https://") + address.toString();
    }
    // The assistant mailbox's attachments come from download links on a TLS port of their own.
    if (tls)
        server.module<tessary::standin::AssistantEmailModule>().serveFiles(*tls);
    // So do the pictures of the assistant's texts.
    if (tls)
        server.module<tessary::standin::SmsModule>().serveFiles(*tls);
    // Over TLS the Link links lead to the stand-in's own Link pages (TESSARY_LINK_WEB_ORIGIN names them to the application).
    if (tls)
        server.module<tessary::standin::LinkModule>().webOrigin = server.baseUrl().toString();
    // The base URL carries the bound port, so with --port 0 this line is where the caller learns
    // it. It is printed after the setup above, and requests are served once the event loop runs.
    StandInConsole::out().writeLine(QStringLiteral("tessary-standin listening on ") + server.baseUrl().toString());
    // The key the update feed's packages are signed with, made for this run.
    StandInConsole::out().writeLine(
        QStringLiteral("tessary-standin: update feed %1/updates/appcast.json, signed with the public key %2")
            .arg(server.baseUrl().toString(),
                 QString::fromLatin1(server.module<tessary::standin::UpdatesModule>().publicKey().toBase64())));
    // The server was created after the application object and is therefore destroyed before it,
    // while Qt is still up.
    return app.exec();
}
