#pragma once

#include "TessaryShare/model/ShareModel.h"
#include "StandInBackend/modules/AccountModule.h"
#include "StandInBackend/modules/ConversationModule.h"
#include "tests/support/RunTask.h"
#include "tests/support/StandInFixture.h"

namespace tessary::test {

// A signed-in account at the stand-in and the session the application would publish for it.
struct ShareFixture : StandInFixture {
    QString token;
    std::optional<QuibbWidgetSession> published;
    int sessionReads = 0;

    void SetUp() override
    {
        StandInFixture::SetUp();
        // The scripted reply ends at once, so the next turn of a chat is not refused as one too many.
        server->module<standin::ConversationModule>().replyStepMs = 0;
        token = server->accounts().signIn(QStringLiteral("+15550142"));
        published = QuibbWidgetSession{token, baseUrl, QUuid::createUuid()};
    }
    // The stand-in is the application's backend of the run, over loopback http.
    APIOrigin origin() const { return APIOrigin(baseUrl, true); }
    ShareModel::Services services() { return {.loadSession = loader(), .transport = {}, .origin = origin()}; }
    ShareClient::SessionLoader loader()
    {
        return [this]() -> QCoro::Task<std::optional<QuibbWidgetSession>> {
            ++sessionReads;
            // A copy: the task's promise moves from what it is given.
            std::optional<QuibbWidgetSession> copy = published;
            co_return copy;
        };
    }
    QList<standin::RecordedRequest> sent(const QByteArray& prefix) const
    {
        QList<standin::RecordedRequest> out;
        for (const auto& r : server->requests())
            if (r.target.startsWith(prefix))
                out << r;
        return out;
    }
};

} // namespace tessary::test
