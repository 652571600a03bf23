#pragma once

#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ConnectionsModule.h"
#include "StandInBackend/modules/NaturalModule.h"
#include "Tessary/api/APIClient.h"
#include "Tessary/api/ConnectionsAPI.h"
#include "Tessary/api/NaturalAPI.h"
#include "TessaryCore/base/Clock.h"
#include "TessaryCore/money/NaturalPendingReferences.h"
#include "tests/support/RunTask.h"
#include "tests/support/StandInFixture.h"

#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace tessary::test {

// The stand-in on loopback, one signed-in account with Natural connected, the Natural client on
// the application's transport and a private folder for the saved references.
class MoneyFixture : public StandInFixture {
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        ASSERT_TRUE(folder.isValid());
        client = std::make_unique<APIClient>(baseUrl);
        connections = std::make_unique<ConnectionsAPI>(*client);
        natural = std::make_unique<NaturalAPI>(*client, *connections);
        references =
            std::make_unique<NaturalPendingReferences>(folder.filePath(QStringLiteral("natural-money-pending.json")));
        token = server->accounts().signIn(QStringLiteral("+15550142"));
        user = *server->accounts().userForToken(token);
        // Needs the user looked up just above, so it comes last.
        connect(true);
    }

    void connect(bool connected)
    {
        server->module<standin::ConnectionsModule>().setConnection(
            user, QStringLiteral("natural"), QJsonObject{{"status", connected ? "connected" : "disconnected"}});
    }
    standin::NaturalModule& module() { return server->module<standin::NaturalModule>(); }

    qsizetype confirms() const
    {
        qsizetype n = 0;
        // The count comes from the server's own request log, by method and path ending, so a
        // repeated confirmation counts again and one that was refused counts too.
        for (const auto& r : server->requests())
            n += r.method == "POST" && r.target.endsWith("/confirm");
        return n;
    }

    QTemporaryDir folder;
    // Declared in the order they are built from one another. Destruction runs the other way, so
    // natural goes before connections and connections before client.
    std::unique_ptr<APIClient> client;
    std::unique_ptr<ConnectionsAPI> connections;
    std::unique_ptr<NaturalAPI> natural;
    std::unique_ptr<NaturalPendingReferences> references;
    QString token;
    QUuid user;
};

} // namespace tessary::test
