#pragma once

#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ConnectionsModule.h"
#include "StandInBackend/modules/GranolaModule.h"
#include "StandInBackend/modules/NotionModule.h"
#include "StandInBackend/modules/TodoistModule.h"
#include "Tessary/api/APIClient.h"
#include "Tessary/api/ConnectionsAPI.h"
#include "Tessary/api/NotesAPI.h"
#include "tests/support/RunTask.h"
#include "tests/support/StandInFixture.h"

#include <QJsonObject>

#include <memory>

namespace tessary::test {

// The stand-in on loopback, one signed-in account with Granola, Todoist and Notion connected, and
// the clients on one transport.
class NotesFixture : public StandInFixture {
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        client = std::make_unique<APIClient>(baseUrl);
        connections = std::make_unique<ConnectionsAPI>(*client);
        granola = std::make_unique<GranolaAPI>(*client);
        todoist = std::make_unique<TodoistAPI>(*client);
        notion = std::make_unique<NotionAPI>(*client);
        token = server->accounts().signIn(QStringLiteral("+15550141"));
        user = *server->accounts().userForToken(token);
        for (const char* provider : {"granola", "todoist", "notion"})
            connect(QString::fromLatin1(provider), true);
    }

    void connect(const QString& provider, bool connected)
    {
        server->module<standin::ConnectionsModule>().setConnection(
            user, provider, QJsonObject{{"status", connected ? "connected" : "disconnected"}});
    }

    // The stand-in's requests whose target starts with `path`.
    QList<standin::RecordedRequest> requestsTo(const QByteArray& method, const QByteArray& path) const
    {
        QList<standin::RecordedRequest> out;
        for (const auto& r : server->requests())
            if (r.method == method && r.target.startsWith(path))
                out << r;
        return out;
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

    static std::optional<APIError::Kind> kindOf(const std::exception_ptr& error)
    {
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const APIError& e) {
            return e.kind();
        } catch (...) {
        }
        return std::nullopt;
    }

    std::unique_ptr<APIClient> client;
    std::unique_ptr<ConnectionsAPI> connections;
    std::unique_ptr<GranolaAPI> granola;
    std::unique_ptr<TodoistAPI> todoist;
    std::unique_ptr<NotionAPI> notion;
    QString token;
    QUuid user;
};

} // namespace tessary::test
