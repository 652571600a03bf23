#pragma once

#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ConnectionsModule.h"
#include "StandInBackend/modules/VaultModule.h"
#include "Tessary/api/APIClient.h"
#include "Tessary/api/VaultAPI.h"
#include "tests/support/StandInFixture.h"
#include "tests/support/TaskFailure.h"

#include <memory>

namespace tessary::test {

// The stand-in on loopback with one signed-in account, and the vault client on the application's
// transport.
class VaultFixture : public StandInFixture {
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        client = std::make_unique<APIClient>(baseUrl);
        vault = std::make_unique<VaultAPI>(*client);
        token = server->accounts().signIn(QStringLiteral("+15550142"));
        user = *server->accounts().userForToken(token);
    }

    standin::VaultModule& vaultModule() { return server->module<standin::VaultModule>(); }
    // How many requests of the method went to a target holding the fragment.
    qsizetype sent(const QByteArray& method, const QByteArray& fragment) const
    {
        qsizetype n = 0;
        for (const auto& r : server->requests())
            n += r.method == method && r.target.contains(fragment);
        return n;
    }

    std::unique_ptr<APIClient> client;
    std::unique_ptr<VaultAPI> vault;
    QString token;
    QUuid user;
};

inline bool isInvalidURL(const std::exception_ptr& error)
{
    const auto api = caughtAPIError(error);
    return api && api->kind() == APIError::Kind::invalidURL;
}

} // namespace tessary::test
