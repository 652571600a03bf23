/*
 * Checks the rules that the three work tools share: which errors mean lost access, the sentence
 * each provider shows for an error, which identifiers may go into a request and which links may be
 * opened. The rules are plain functions, so most tests are tables that run each case through them.
 * Only the host names are shared state, which the last test changes and puts back.
 */
#include "TessaryCore/net/APIError.h"
#include "TessaryCore/worktools/GitHubRecords.h"
#include "TessaryCore/worktools/WorkToolRules.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tessary::test {
namespace {

// The rules take an exception_ptr, so a case can hold an APIError or some other exception alike.
std::exception_ptr err(const APIError& e)
{
    return std::make_exception_ptr(e);
}

TEST(WorkToolRules, LostAccessAndEachProvidersSentences)
{
    struct Case {
        std::exception_ptr error;
        bool lost;
        const char* monday;
        const char* linear;
        const char* github;
    };
    const char* mondayLoad = "Could not load Monday. Please try again.";
    const char* linearLoad = "Could not load Linear. Please try again.";
    const char* githubLoad = "Could not load GitHub. Please try again.";
    const char* githubGone = "This item is unavailable with your current GitHub access.";
    const char* mondayGone = "This board or item is unavailable with your current access.";
    // 401 and 409 both mean lost access, but only 409 gets the reconnect sentence; 401 reads like
    // a general failure. 410 and 429 have a sentence of their own only for GitHub. Errors that
    // carry no status, even ones that are no APIError, fall back to the general sentence.
    const std::vector<Case> cases{
        {err(APIError::unauthorized()), true, mondayLoad, linearLoad, githubLoad},
        {err(APIError::httpError(401, {})), true, mondayLoad, linearLoad, githubLoad},
        {err(APIError::httpError(409, {})), true, "Reconnect Monday to restore access.",
         "Reconnect Linear to restore access.", "Reconnect GitHub to restore access."},
        {err(APIError::httpError(403, {})), false, mondayGone, "Your Linear connection does not allow this action.",
         githubGone},
        {err(APIError::httpError(404, {})), false, mondayGone, "This issue is no longer available.", githubGone},
        {err(APIError::httpError(410, {})), false, mondayLoad, linearLoad, githubGone},
        {err(APIError::httpError(429, {})), false, mondayLoad, linearLoad,
         "GitHub is receiving too many requests. Try again shortly."},
        {err(APIError::httpError(500, {})), false, mondayLoad, linearLoad, githubLoad},
        {err(APIError::invalidURL()), false, mondayLoad, linearLoad, githubLoad},
        {std::make_exception_ptr(std::runtime_error("x")), false, mondayLoad, linearLoad, githubLoad},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        const auto& c = cases[i];
        EXPECT_EQ(accessRevoked(c.error), c.lost);
        EXPECT_EQ(mondayFailureMessage(c.error), QString::fromUtf8(c.monday));
        EXPECT_EQ(linearFailureMessage(c.error), QString::fromUtf8(c.linear));
        EXPECT_EQ(gitHubFailureMessage(c.error), QString::fromUtf8(c.github));
    }
}

TEST(WorkToolRules, IdentifiersPassOnlyAsAWhole)
{
    // 16 digits is the longest board id that passes; the list below has one of 17.
    for (const char* id : {"1", "42", "1234567890123456"})
        EXPECT_TRUE(validMondayBoardID(QString::fromLatin1(id))) << id;
    // The number must not start with a zero, and nothing may stand around it: a trailing line
    // break fails too, which a pattern ending in a plain $ could let through. Digits of other
    // scripts do not count as digits, hence fromUtf8 here.
    for (const char* id : {"", "0", "012", "12345678901234567", "42\n", "\n42", "4 2", "4a", "+42", "٤٢"})
        EXPECT_FALSE(validMondayBoardID(QString::fromUtf8(id))) << id;

    EXPECT_EQ(linearIssuePath(QStringLiteral("a_B-9")), QStringLiteral("/api/v1/linear/issues/a_B-9"));
    EXPECT_NO_THROW(linearIssuePath(QString(200, u'x')));
    // The id becomes a segment of the request path, so a slash or a dot could point the request
    // elsewhere. These ids throw before a path is made; the length may be 1 to 200.
    for (const QString& id : {QString(), QString(201, u'x'), QStringLiteral("a/b"), QStringLiteral("a.b"),
                              QStringLiteral(".."), QStringLiteral("a b"), QStringLiteral("a\n"), QStringLiteral("é")})
        EXPECT_THROW(linearIssuePath(id), APIError) << id.toStdString();
}

TEST(WorkToolRules, ProviderLinksPassOnlyOnTheirOwnHostOverHTTPS)
{
    struct Case {
        const char* link;
        bool monday;
        bool linear;
    };
    const std::vector<Case> cases{
        {"https://monday.com/boards/1", true, false},
        {"https://team.monday.com/boards/1?x=1#y", true, false},
        {"https://linear.app/t/issue/ENG-1", false, true},
        {"https://team.linear.app/issue/ENG-1", false, false},
        {"http://monday.com/boards/1", false, false},
        {"http://linear.app/t", false, false},
        {"HTTPS://linear.app/t", false, false},
        {"https://evilmonday.com/boards", false, false},
        {"https://monday.com.evil.test/boards", false, false},
        {"https://linear.app.evil.test/", false, false},
        {"https://MONDAY.COM/boards", false, false},
        {"https://Linear.app/t", false, false},
        {"https://user@monday.com/", false, false},
        {"https://user:pw@linear.app/", false, false},
        {"https://@linear.app/", false, false},
        {"https://monday.com:8443/boards", true, false},
        {"javascript:alert(1)", false, false},
        {"", false, false},
        {"https://.monday.com/", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        const QString text = QString::fromLatin1(c.link);
        const auto monday = safeProviderURL(text);
        EXPECT_EQ(monday.has_value(), c.monday);
        if (monday) {
            // The link comes back unchanged, port, query and fragment included.
            EXPECT_EQ(*monday, QUrl(text, QUrl::StrictMode)) << "returned as parsed";
        }
        EXPECT_EQ(safeLinearURL(text).has_value(), c.linear);
    }
    EXPECT_FALSE(safeProviderURL(std::nullopt));

    // The hosts are settings.
    const WorkToolHosts saved = WorkToolHosts::current();
    WorkToolHosts::setCurrent(
        {QStringLiteral("monday.test"), QStringLiteral("linear.test"), QStringLiteral("git.test")});
    EXPECT_TRUE(safeProviderURL(QStringLiteral("https://a.monday.test/")));
    EXPECT_FALSE(safeProviderURL(QStringLiteral("https://monday.com/")));
    EXPECT_TRUE(safeLinearURL(QStringLiteral("https://linear.test/x")));
    const NativeGitHubReference pull{NativeGitHubKind::pulls, QStringLiteral("octo"), QStringLiteral("tools"), 42};
    // The kind pulls becomes "pull" in the web address.
    EXPECT_EQ(pull.url(), QUrl(QStringLiteral("https://git.test/octo/tools/pull/42")));
    WorkToolHosts::setCurrent(saved);
    // The reference was built under the test hosts and gives the new address after the change
    // back, so url() reads the host on each call and does not keep it.
    EXPECT_EQ(pull.url(), QUrl(QStringLiteral("https://github.com/octo/tools/pull/42")));
}

} // namespace
} // namespace tessary::test
