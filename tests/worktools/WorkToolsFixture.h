#pragma once

#include "StandInBackend/modules/GitHubModule.h"
#include "StandInBackend/modules/LinearModule.h"
#include "StandInBackend/modules/MondayModule.h"
#include "Tessary/api/WorkToolsAPI.h"
#include "tests/support/SignedInFixture.h"

namespace tessary::test {

// The stand-in on loopback, one signed-in account with Monday, Linear and GitHub connected, and
// the three clients on one transport.
class WorkToolsFixture : public SignedInFixture {
protected:
    void SetUp() override
    {
        SignedInFixture::SetUp();
        signIn(QStringLiteral("+15550199"), {"monday", "linear", "github"});
        monday = std::make_unique<MondayAPI>(*client);
        linear = std::make_unique<LinearAPI>(*client);
        github = std::make_unique<GitHubAPI>(*client);
    }

    std::unique_ptr<MondayAPI> monday;
    std::unique_ptr<LinearAPI> linear;
    std::unique_ptr<GitHubAPI> github;
};

} // namespace tessary::test
