#pragma once

#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ConnectionsModule.h"
#include "Tessary/api/APIClient.h"
#include "tests/support/RunTask.h"
#include "tests/support/StandInFixture.h"

#include <QJsonObject>

#include <initializer_list>
#include <memory>

namespace tessary::test {

// The stand-in on loopback, the application's transport on it, and one signed-in account whose providers are
// connected at the stand-in as the test says.
class SignedInFixture : public StandInFixture {
protected:
    // Called from SetUp, after StandInFixture's own.
    void signIn(const QString& phone, std::initializer_list<const char*> connected)
    {
        client = std::make_unique<APIClient>(baseUrl);
        token = server->accounts().signIn(phone);
        user = *server->accounts().userForToken(token);
        for (const char* provider : connected)
            connect(QString::fromLatin1(provider), true);
    }

    void connect(const QString& provider, bool connected)
    {
        server->module<standin::ConnectionsModule>().setConnection(
            user, provider, QJsonObject{{"status", connected ? "connected" : "disconnected"}});
    }

    std::unique_ptr<APIClient> client;
    QString token;
    QUuid user;
};

} // namespace tessary::test
