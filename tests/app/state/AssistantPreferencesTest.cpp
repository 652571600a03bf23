/*
 * Checks that a preference's colour name picks its tint by exact spelling, so that "Blue" and the
 * empty name both give the same tint as "green".
 */
#include "Tessary/state/AssistantPreferences.h"

#include <gtest/gtest.h>

using namespace tessary;

TEST(AssistantPreferences, ColourNamesMapToTheirTintsAndUnknownNamesToGreen)
{
    const std::pair<const char*, const char*> cases[] = {
        {"blue", "#80bfff"},  {"lavender", "#bca2f5"}, {"rose", "#f5a7be"}, {"amber", "#f5ca71"},
        {"green", "#75f06f"}, {"Blue", "#75f06f"},     {"", "#75f06f"},
    };
    for (const auto& [name, hex] : cases) {
        AssistantPreferences p;
        p.color = QString::fromLatin1(name);
        EXPECT_EQ(p.tint().name(), QString::fromLatin1(hex)) << name;
    }
}
