/*
 * Checks how a typed address becomes a web address and which identifiers count as browser
 * identifiers. An address is trimmed, given https when it has no scheme, and refused unless it
 * ends up as http or https with a host and no user part.
 */
#include "TessaryCore/browser/NativePersonalBrowser.h"

#include <gtest/gtest.h>

using namespace tessary;

TEST(PersonalBrowserRules, AddressesAreCompletedAndChecked)
{
    struct Case {
        const char* address;
        const char* expected; // none when refused
    };
    const Case cases[] = {
        {"  \n ", nullptr},
        {"example.com", "https://example.com"},
        {"  example.com/path?q=1 \n", "https://example.com/path?q=1"},
        {"HTTP://Example.com", "http://example.com"},
        {"HtTpS://example.com", "https://example.com"},
        {"example.com:8080", nullptr}, // "example.com" reads as a scheme
        {"10.0.0.1:8080", "https://10.0.0.1:8080"},
        {"ftp://example.com", nullptr},
        {"mailto:a@example.com", nullptr},
        {"javascript:alert(1)", nullptr},
        {"https://user@example.com", nullptr},
        {"https://user:pw@example.com", nullptr},
        {"https://@example.com", nullptr},
        {"https://", nullptr},
        {"http:///path", nullptr},
    };
    for (const Case& c : cases) {
        const auto url = PersonalBrowserRules::normalizedURL(QString::fromLatin1(c.address));
        if (!c.expected) {
            EXPECT_FALSE(url.has_value()) << c.address;
            continue;
        }
        // ASSERT leaves the test at once, which keeps the lines after it from reading an empty
        // optional.
        ASSERT_TRUE(url.has_value()) << c.address;
        EXPECT_EQ(url->toString(), QString::fromLatin1(c.expected)) << c.address;
    }
}

TEST(PersonalBrowserRules, BrowserIdsAreUuidsInEitherCase)
{
    EXPECT_TRUE(PersonalBrowserRules::isBrowserID(QStringLiteral("3f2b8c1e-9a7d-4e21-b5c3-0d6f8a9e1b2c")));
    EXPECT_TRUE(PersonalBrowserRules::isBrowserID(QStringLiteral("3F2B8C1E-9A7D-4E21-B5C3-0D6F8A9E1B2C")));
    // QUuid writes its text with braces by default, so an identifier made that way has to lose
    // them first.
    EXPECT_FALSE(PersonalBrowserRules::isBrowserID(QStringLiteral("{3f2b8c1e-9a7d-4e21-b5c3-0d6f8a9e1b2c}")));
    EXPECT_FALSE(PersonalBrowserRules::isBrowserID(QStringLiteral("../admin")));
    EXPECT_FALSE(PersonalBrowserRules::isBrowserID(QString()));
}
