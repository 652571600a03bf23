#pragma once

#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ConnectionsModule.h"
#include "StandInBackend/modules/GitHubModule.h"
#include "StandInBackend/modules/LinearModule.h"
#include "StandInBackend/modules/MondayModule.h"
#include "Tessary/api/APIClient.h"
#include "Tessary/api/WorkToolsAPI.h"
#include "tests/support/RunTask.h"
#include "tests/support/StandInFixture.h"

#include <QJsonObject>

#include <memory>

namespace tessary::test {

// The stand-in on loopback, one signed-in account with Monday, Linear and GitHub connected, and
// the three clients on one transport.
class WorkToolsFixture : public StandInFixture {
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        client = std::make_unique<APIClient>(baseUrl);
        monday = std::make_unique<MondayAPI>(*client);
        linear = std::make_unique<LinearAPI>(*client);
        github = std::make_unique<GitHubAPI>(*client);
        token = server->accounts().signIn(QStringLiteral("+15550199"));
        user = *server->accounts().userForToken(token);
        for (const char* provider : {"monday", "linear", "github"})
            connect(QString::fromLatin1(provider), true);
    }

    void connect(const QString& provider, bool connected)
    {
        server->module<standin::ConnectionsModule>().setConnection(
            user, provider, QJsonObject{{"status", connected ? "connected" : "disconnected"}});
    }

    template <typename T>
    std::exception_ptr failureOf(QCoro::Task<T>&& task)
    {
        try {
            runTask(std::move(task));
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }

    std::unique_ptr<APIClient> client;
    std::unique_ptr<MondayAPI> monday;
    std::unique_ptr<LinearAPI> linear;
    std::unique_ptr<GitHubAPI> github;
    QString token;
    QUuid user;
};

} // namespace tessary::test
