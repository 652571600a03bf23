/*
 * Feeds shared items into ConversationLiveResults and checks which become results, how repeats of
 * a URL merge, and how the unseen count and visibility change. In the merging test each step
 * builds on the state left by the steps before it, so their order matters. The last test checks
 * the link wallet URL rule on its own.
 */
#include "TessaryCore/conversation/ConversationLiveResults.h"

#include <gtest/gtest.h>

using namespace tessary;

namespace {

ConversationVoiceSharedItem shared(const char* type, std::optional<QString> url, std::optional<QString> id = {},
                                   std::optional<QString> filename = {})
{
    return ConversationVoiceSharedItem{QString::fromUtf8(type), std::move(id), std::move(url), std::move(filename)};
}

// For a.pdf the id is expected to stay the URL even after the file gains the artifactID F1.
std::vector<QString> urls(const ConversationLiveResults& results)
{
    std::vector<QString> out;
    for (const auto& r : results.items())
        out.push_back(r.id());
    return out;
}

} // namespace

TEST(ConversationLiveResults, OnlySafeKnownItemsBecomeResults)
{
    ConversationLiveResults results(false);
    // Types match by exact case, so Link and IMAGE are refused like the unknown video; the other
    // five are links that fail on their URL.
    EXPECT_FALSE(
        results.collect({shared("Link", "https://h/1"), shared("IMAGE", "https://h/2"), shared("video", "https://h/3"),
                         shared("link", std::nullopt), shared("link", "ftp://h/4"), shared("link", "mailto:a@h"),
                         shared("link", "https://user@h/5"), shared("link", "https:///6")}));
    EXPECT_TRUE(results.items().empty());
    EXPECT_EQ(results.seen(), 0);
    EXPECT_FALSE(results.visible());
}

TEST(ConversationLiveResults, MergesLinksAndFiles)
{
    ConversationLiveResults results(false);
    // The first results give true, but the later call that adds c and d gives false, so the return
    // value does not say whether something was added. This first batch also counts as seen.
    EXPECT_TRUE(results.collect({shared("link", "https://h/a.pdf"), shared("link", "https://h/b")}));
    EXPECT_EQ(results.unseen(), 0);
    EXPECT_TRUE(results.visible());

    // The link turns into the file it was, in place, even without an id.
    EXPECT_FALSE(results.collect({shared("file", "https://h/a.pdf")}));
    ASSERT_TRUE(results.items()[0].file);
    EXPECT_EQ(results.items()[0].file->filename, "a.pdf"); // named by the URL's last component
    EXPECT_FALSE(results.items()[0].file->artifactID);

    // A second file without an id keeps the first; one with an id replaces it.
    EXPECT_FALSE(results.collect({shared("image", "https://h/a.pdf", std::nullopt, QStringLiteral("other"))}));
    EXPECT_EQ(results.items()[0].file->filename, "a.pdf");
    EXPECT_FALSE(results.collect({shared("image", "https://h/a.pdf", QStringLiteral("F1"), QStringLiteral("named"))}));
    EXPECT_EQ(results.items()[0].file->filename, "named");
    EXPECT_EQ(results.items()[0].file->artifactID, "F1");
    EXPECT_EQ(results.items()[0].file->url, "https://h/a.pdf");
    // A plain link never downgrades a file.
    EXPECT_FALSE(results.collect({shared("link", "https://h/a.pdf")}));
    EXPECT_TRUE(results.items()[0].file);

    EXPECT_EQ(urls(results), (std::vector<QString>{"https://h/a.pdf", "https://h/b"}));
    // The four updates to a.pdf added no row, so nothing is unseen.
    EXPECT_EQ(results.unseen(), 0);
    EXPECT_FALSE(
        results.collect({shared("link", "https://h/c"), shared("link", "https://h/d"), shared("link", "https://h/c")}));
    // c is sent twice but counts once, so c and d make 2.
    EXPECT_EQ(results.unseen(), 2);
    results.collapsed = true;
    EXPECT_FALSE(results.visible());
    EXPECT_FALSE(results.collect({shared("link", "https://h/e")}));
    // Collapsing hides the results but counting goes on: 2 plus e is 3.
    EXPECT_EQ(results.unseen(), 3);
    results.acknowledge();
    EXPECT_EQ(results.unseen(), 0);
}

TEST(ConversationLiveResults, LinkWalletUrls)
{
    const QString host = ConversationLiveResult::linkWalletHost.toString();
    EXPECT_TRUE(ConversationLiveResult::isLinkURL(QUrl("https://" + host + "/pay")));
    // QUrl lowercases the scheme and host when it parses, so upper case still matches.
    EXPECT_TRUE(ConversationLiveResult::isLinkURL(QUrl("HTTPS://" + host.toUpper() + "/pay")));
    EXPECT_FALSE(ConversationLiveResult::isLinkURL(QUrl("http://" + host + "/pay")));
    EXPECT_FALSE(ConversationLiveResult::isLinkURL(QUrl("https://other.example/pay")));
    EXPECT_FALSE(ConversationLiveResult::isLinkURL(QUrl("https://me@" + host + "/pay")));
}
