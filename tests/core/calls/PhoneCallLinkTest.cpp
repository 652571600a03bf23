/*
 * Checks how PhoneCallLink::resolve turns a link into a call id, with a scripted fetch in place of
 * the network. A full call link must yield its id without a request, while a short link costs one
 * request whose 302 target must itself be a full call link. FakeFetch hands back one prepared
 * redirect and records the URLs it was asked for, so the tests can check both the result and the
 * traffic. Refused links come back as nullopt, but an error thrown by the fetch travels on to the
 * caller.
 */
#include "TessaryCore/calls/PhoneCallLink.h"
#include "TessaryCore/net/APIError.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

using Redirect = PhoneCallLink::Redirect;

// The code after the slash is exactly 22 characters long, which resolve needs before it makes a
// request.
const QString kShort = QStringLiteral("https://go.tessary.app/AbCdEfGhIjKlMnOpQrStUv");

// Answers every short link with `answer` and counts the requests.
struct FakeFetch {
    Redirect answer;
    std::vector<QUrl> asked;
    PhoneCallLink::Fetch fetch()
    {
        // The lambda keeps a pointer to this object, so the FakeFetch must stay alive and in place
        // until the task has finished.
        return [this](QUrl url) -> QCoro::Task<Redirect> {
            asked.push_back(url);
            co_return answer;
        };
    }
};

std::optional<QString> resolve(const QString& link, FakeFetch& fake,
                               AppEnvironment environment = AppEnvironment::production)
{
    return runTask(PhoneCallLink::resolve(QUrl(link), environment, fake.fetch()));
}

TEST(PhoneCallLink, AFullCallLinkNeedsNoRequest)
{
    FakeFetch fake;
    EXPECT_EQ(resolve(QStringLiteral("https://app.tessary.app/calls/call_42"), fake), QStringLiteral("call_42"));
    EXPECT_EQ(resolve(QStringLiteral("https://staging-app.tessary.app/calls/c1"), fake, AppEnvironment::staging),
              QStringLiteral("c1"));
    EXPECT_EQ(resolve(QStringLiteral("https://example.com/calls/c1"), fake), std::nullopt);
    EXPECT_TRUE(fake.asked.empty());
}

TEST(PhoneCallLink, AShortLinkFollowsOnlyA302ToAFullCallLink)
{
    struct Case {
        const char* what;
        int status;
        std::optional<QByteArray> location;
        std::optional<QString> id;
    };
    const std::vector<Case> cases{
        {"302 to a call", 302, QByteArray("https://app.tessary.app/calls/call_9"), QStringLiteral("call_9")},
        {"301", 301, QByteArray("https://app.tessary.app/calls/call_9"), std::nullopt},
        {"303", 303, QByteArray("https://app.tessary.app/calls/call_9"), std::nullopt},
        {"307", 307, QByteArray("https://app.tessary.app/calls/call_9"), std::nullopt},
        {"308", 308, QByteArray("https://app.tessary.app/calls/call_9"), std::nullopt},
        {"200", 200, std::nullopt, std::nullopt},
        {"302 without Location", 302, std::nullopt, std::nullopt},
        {"302 relative", 302, QByteArray("/calls/call_9"), std::nullopt},
        {"302 to another host", 302, QByteArray("https://evil.example/calls/call_9"), std::nullopt},
        {"302 to another short link", 302, QByteArray("https://go.tessary.app/ZyXwVuTsRqPoNmLkJiHgFe"), std::nullopt},
        {"302 to plain http", 302, QByteArray("http://app.tessary.app/calls/call_9"), std::nullopt},
    };
    for (const Case& c : cases) {
        // A fresh fake for each row keeps the request count below at one per case.
        FakeFetch fake;
        fake.answer = Redirect{c.status, c.location};
        EXPECT_EQ(resolve(kShort, fake), c.id) << c.what;
        ASSERT_EQ(fake.asked.size(), 1u) << c.what; // one hop, never more
        EXPECT_EQ(fake.asked[0], QUrl(kShort));
    }
}

TEST(PhoneCallLink, NothingIsACallLinkLocallyAndFailuresReachTheCaller)
{
    FakeFetch fake;
    fake.answer = Redirect{302, QByteArray("https://app.tessary.app/calls/c1")};
    EXPECT_EQ(resolve(kShort, fake, AppEnvironment::local), std::nullopt);
    EXPECT_EQ(resolve(QStringLiteral("https://go.tessary.app/short"), fake), std::nullopt); // not 22 characters
    EXPECT_TRUE(fake.asked.empty());

    const PhoneCallLink::Fetch failing = [](QUrl) -> QCoro::Task<Redirect> {
        throw APIError::networkError(ErrorValue::fromNetworkError(QNetworkReply::HostNotFoundError, "no host"));
        // Never reached, but a co_return makes this lambda a coroutine, so the throw surfaces when
        // the task is awaited and not at the call itself.
        co_return Redirect{};
    };
    EXPECT_THROW(runTask(PhoneCallLink::resolve(QUrl(kShort), AppEnvironment::production, failing)), APIError);
}

} // namespace
} // namespace tessary::test
