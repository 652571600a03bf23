#pragma once

#include "Tessary/api/NativeVaultPublicClient.h"

#include "StandInBackend/StandInServer.h"
#include "StandInBackend/modules/VaultRequestModule.h"
#include "tests/support/RunTask.h"
#include "tests/support/StandInFixture.h"

#include "TessaryCore/net/AppEnvironment.h"

#include <memory>

namespace tessary::test {

// The stand-in as the staging backend, and a client of vault requests of the test's own.
class VaultRequestFixture : public StandInFixture {
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        qputenv(AppEnvironment::stagingBaseURLVariable, baseUrl.toString().toUtf8());
        client = std::make_unique<NativeVaultPublicClient>();
    }
    void TearDown() override
    {
        client.reset();
        qunsetenv(AppEnvironment::stagingBaseURLVariable);
    }

    standin::VaultRequestModule& vault() { return server->module<standin::VaultRequestModule>(); }
    NativeVaultRequestLink linkOf(const standin::VaultRequestModule::Record& record)
    {
        return *NativeVaultRequestLink::parseText(standin::VaultRequestModule::linkOf(record));
    }
    // The requests the stand-in received whose target starts with the text.
    QList<standin::RecordedRequest> received(const QString& prefix) const
    {
        QList<standin::RecordedRequest> out;
        for (const auto& r : server->requests())
            if (QString::fromUtf8(r.target).startsWith(prefix))
                out.append(r);
        return out;
    }

    std::unique_ptr<NativeVaultPublicClient> client;
};

// The failure a task throws, as the form tells it apart.
template <typename T>
std::optional<NativeVaultPublicFailure::Kind> refusal(QCoro::Task<T>&& task)
{
    try {
        runTask(std::move(task));
    } catch (const NativeVaultPublicFailure& failure) {
        return failure.kind();
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace tessary::test
