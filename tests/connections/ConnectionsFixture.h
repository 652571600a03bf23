/*
 * Gives each test its own TLS server, API client, connection store and signed-in account. Calls
 * run from the store through the API objects and the client to the server, whose recorded requests
 * and connections module the tests read and change. The default TLS settings are shared by the
 * whole process, so they are saved in SetUp and put back in TearDown.
 */
#pragma once

#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ConnectionsModule.h"
#include "Tessary/api/APIClient.h"
#include "Tessary/api/ConnectionsAPI.h"
#include "Tessary/api/AssistantNumberAPI.h"
#include "Tessary/api/CustomMCPAPI.h"
#include "TessaryCore/connectors/ConnectionLaunchURL.h"
#include "TessaryCore/connectors/NativeConnectionStore.h"
#include "tests/support/RunTask.h"
#include "tests/support/StandInFixture.h"
#include "tests/support/TestCertificate.h"
#include "tests/support/Wait.h"

#include <QSettings>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <memory>

namespace tessary::test {

// The stand-in serving the API over TLS with a certificate made for the run, trusted by adding it
// to the default TLS settings (verification stays on), and the account's one connection store.
class ConnectionsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        certificate = TestCertificate::make();
        ASSERT_TRUE(certificate) << "openssl could not make a certificate";
        server = std::make_unique<standin::StandInServer>();
        ASSERT_NE(server->listenLoopbackTls(certificate->server()), 0);
        baseUrl = server->baseUrl();
        savedTLS = QSslConfiguration::defaultConfiguration();
        // The certificate is added to a copy, and the copy is installed before the client exists,
        // so its connections start out trusting the server.
        QSslConfiguration trusting = savedTLS;
        trusting.addCaCertificate(certificate->certificate);
        QSslConfiguration::setDefaultConfiguration(trusting);

        client = std::make_unique<APIClient>(baseUrl);
        connections = std::make_unique<ConnectionsAPI>(*client);
        custom = std::make_unique<CustomMCPAPI>(*client);
        numbers = std::make_unique<AssistantNumberAPI>(*client);
        ASSERT_TRUE(folder.isValid());
        // Settings go to a file in the temporary folder, so a test neither reads nor alters the
        // settings of the machine's user.
        defaults = std::make_unique<QSettings>(folder.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat);
        store = std::make_unique<NativeConnectionStore>(*connections, *custom, *numbers, *defaults);
        token = server->accounts().signIn(QStringLiteral("+15550177"));
        // The token is what requests carry; this id is the key under which the module files the
        // account's connections.
        user = *server->accounts().userForToken(token);
    }

    void TearDown() override
    {
        // The store goes first, while the API objects and the client it was built on are still
        // alive.
        store.reset();
        client.reset();
        QSslConfiguration::setDefaultConfiguration(savedTLS);
    }

    standin::ConnectionsModule& module() { return server->module<standin::ConnectionsModule>(); }

    // The stand-in's requests of one method whose target starts with `path`.
    QList<standin::RecordedRequest> requestsTo(const QByteArray& method, const QByteArray& path) const
    {
        QList<standin::RecordedRequest> out;
        for (const auto& r : server->requests()) {
            // A prefix match, so a target with a query string after the path is found too. The
            // method must match exactly.
            if (r.method == method && r.target.startsWith(path))
                out << r;
        }
        return out;
    }

    std::optional<TestCertificate> certificate;
    std::unique_ptr<standin::StandInServer> server;
    QUrl baseUrl;
    QSslConfiguration savedTLS;
    std::unique_ptr<APIClient> client;
    std::unique_ptr<ConnectionsAPI> connections;
    std::unique_ptr<CustomMCPAPI> custom;
    std::unique_ptr<AssistantNumberAPI> numbers;
    // Declared before the settings, hence destroyed after them: QSettings may still write its file
    // as it is destroyed, and the folder must exist then.
    QTemporaryDir folder;
    std::unique_ptr<QSettings> defaults;
    std::unique_ptr<NativeConnectionStore> store;
    QString token;
    QUuid user;
};

} // namespace tessary::test
