/*
 * Signs in through the base fixture, builds the four API clients on its transport, and turns a
 * caught exception into an error kind that tests can compare.
 */
#pragma once

#include "StandInBackend/modules/GranolaModule.h"
#include "StandInBackend/modules/NotionModule.h"
#include "StandInBackend/modules/TodoistModule.h"
#include "Tessary/api/ConnectionsAPI.h"
#include "Tessary/api/NotesAPI.h"
#include "tests/support/SignedInFixture.h"

namespace tessary::test {

// The stand-in on loopback, one signed-in account with Granola, Todoist and Notion connected, and
// the clients on one transport.
class NotesFixture : public SignedInFixture {
protected:
    void SetUp() override
    {
        // The base goes first, since signIn and client come from it and the lines below use both.
        SignedInFixture::SetUp();
        signIn(QStringLiteral("+15550141"), {"granola", "todoist", "notion"});
        connections = std::make_unique<ConnectionsAPI>(*client);
        granola = std::make_unique<GranolaAPI>(*client);
        todoist = std::make_unique<TodoistAPI>(*client);
        notion = std::make_unique<NotionAPI>(*client);
    }

    // No error and an error of another type both give no value, so a comparison with an expected
    // kind fails for either.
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

    std::unique_ptr<ConnectionsAPI> connections;
    std::unique_ptr<GranolaAPI> granola;
    std::unique_ptr<TodoistAPI> todoist;
    std::unique_ptr<NotionAPI> notion;
};

} // namespace tessary::test
