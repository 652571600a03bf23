/*
 * Passes a table of launch arguments to IncomingLinks::fromArguments and checks, for each one,
 * whether a link comes back; what the link holds is not compared.
 */
#include "Tessary/app/IncomingLinks.h"

#include <gtest/gtest.h>

using namespace tessary;

TEST(IncomingLinks, ACallLinkIsTakenOnlyInItsExactForm)
{
    // A chat_id query is taken on the bare chat link but refused once a path stands before it.
    const struct {
        const char* argument;
        bool taken;
    } cases[] = {
        {"tessaryhq://chat/voice", true},
        {"tessaryhq://chat", true},
        {"tessaryhq://chat/compose", true},
        {"tessaryhq://chat?chat_id=12345678-AAAA-BBBB-CCCC-1234567890AB", true},
        {"tessaryhq://user@chat/voice", false},
        {"tessaryhq://@chat/voice", false},
        {"tessaryhq://chat:80/voice", false},
        {"tessaryhq://chat/voice?chat_id=12345678-AAAA-BBBB-CCCC-1234567890AB", false},
        {"tessaryhq://chat/voice#now", false},
        {"tessaryhq://chat//voice", false},
        {"tessaryhq://chat/voice/", false},
        {"tessaryhq://chat/%76oice", false},
        {"TESSARYHQ://CHAT/voice", false},
        {"https://chat/voice", false},
    };
    for (const auto& c : cases) {
        // The link is the second argument, behind the program's name.
        const auto link = IncomingLinks::fromArguments({QStringLiteral("tessary"), QString::fromLatin1(c.argument)});
        EXPECT_EQ(link.has_value(), c.taken) << c.argument;
    }
}
