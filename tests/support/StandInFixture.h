#pragma once

#include "StandInBackend/StandInServer.h"

#include <gtest/gtest.h>

#include <memory>

namespace tessary::test {

// Starts the stand-in backend in-process on a loopback port chosen by the system.
class StandInFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = std::make_unique<standin::StandInServer>();
        ASSERT_NE(server->listenLoopback(0), 0) << "stand-in backend could not listen";
        baseUrl = server->baseUrl();
    }

    QUrl url(const QString& path) const { return QUrl(baseUrl.toString() + path); }

    // The stand-in's requests whose target starts with `path`.
    QList<standin::RecordedRequest> requestsTo(const QByteArray& method, const QByteArray& path) const
    {
        QList<standin::RecordedRequest> out;
        for (const auto& r : server->requests())
            if (r.method == method && r.target.startsWith(path))
                out << r;
        return out;
    }

    std::unique_ptr<standin::StandInServer> server;
    QUrl baseUrl;
};

} // namespace tessary::test
