/*
 * Checks how the transcript store joins pages, when it stops, and which loads it refuses or drops.
 * A load called with false asks for the first page at offset 0, and one called with true goes on
 * from the next offset the last page left. The fake client records each request, so tests count
 * requests to prove that nothing was sent and answer them late or out of order. A reset starts a
 * new cycle: it drops the text, lets go of an open load and ends the reconnect state.
 */
#include "TessaryCore/notes/NativeGranolaTranscriptStore.h"
#include "tests/notes/FakeNotesClients.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

const QString granolaToken = QStringLiteral("tok");
const QString meetingID = QStringLiteral("m1");

// Answers the store's newest request and waits for its load to finish.
void answerLast(FakeGranolaClient& client, QCoro::Task<>&& load, const NativeGranolaTranscriptPage& page)
{
    // The answer has to come before the wait, because the load can't finish while its request is
    // open and runTask would not return.
    client.transcripts.back().answer(page);
    runTask(std::move(load));
}

// One script of one or two pages and the state the store must be in after the last of them.
struct Paging {
    const char* name;
    NativeGranolaTranscriptPage first;
    std::optional<NativeGranolaTranscriptPage> second; // asked for only when the first leaves a next offset
    // An empty string and no value differ here: the first is a transcript without words, the
    // second means that nothing was loaded.
    std::optional<QString> text;
    std::optional<qint64> nextOffset;
    // True when paging ended although the backend still marked the text as truncated.
    bool limited;
};

TEST(GranolaTranscriptStore, JoinsPagesAndEndsByTheBackendsMarks)
{
    // A truncated page leads on just when it has text and its next offset is greater than the
    // offset asked for. After a second request at 5000, an answer of 9000 goes on, while 5000 or
    // 10 ends as limited. An empty page marked truncated ends too, even with 9000, since it
    // brought nothing new.
    const std::vector<Paging> cases{
        {"a whole transcript", transcriptPage(QStringLiteral("all"), false, std::nullopt), std::nullopt,
         QStringLiteral("all"), std::nullopt, false},
        {"an empty transcript is text, not nothing", transcriptPage({}, false, std::nullopt), std::nullopt, QString(),
         std::nullopt, false},
        {"pages join with nothing between them", transcriptPage(QStringLiteral("ab"), true, 5000),
         transcriptPage(QStringLiteral("cd"), false, std::nullopt), QStringLiteral("abcd"), std::nullopt, false},
        {"more to come", transcriptPage(QStringLiteral("ab"), true, 5000),
         transcriptPage(QStringLiteral("cd"), true, 9000), QStringLiteral("abcd"), 9000, false},
        {"truncated without a next offset", transcriptPage(QStringLiteral("ab"), true, std::nullopt), std::nullopt,
         QStringLiteral("ab"), std::nullopt, true},
        {"a next offset that does not grow", transcriptPage(QStringLiteral("ab"), true, 5000),
         transcriptPage(QStringLiteral("cd"), true, 5000), QStringLiteral("abcd"), std::nullopt, true},
        {"a next offset that goes back", transcriptPage(QStringLiteral("ab"), true, 5000),
         transcriptPage(QStringLiteral("cd"), true, 10), QStringLiteral("abcd"), std::nullopt, true},
        {"an empty truncated page", transcriptPage(QStringLiteral("ab"), true, 5000), transcriptPage({}, true, 9000),
         QStringLiteral("ab"), std::nullopt, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeGranolaClient client;
        NativeGranolaTranscriptStore store;
        auto first = store.load(meetingID, granolaToken, false, client);
        ASSERT_EQ(client.transcripts.size(), 1u);
        // The element at index 1 of a recorded request is the offset, and a first page starts at
        // 0.
        EXPECT_EQ(client.transcripts[0].get<1>(), 0);
        EXPECT_TRUE(store.loading());
        answerLast(client, std::move(first), c.first);
        // The store itself decides whether a second page is asked for. A case whose first page
        // leaves a next offset must therefore have a second page, or *c.second would read an empty
        // optional.
        if (store.nextOffset()) {
            // Copied before the load, because the answer replaces the store's next offset.
            const qint64 asked = *store.nextOffset();
            auto next = store.load(meetingID, granolaToken, true, client);
            ASSERT_EQ(client.transcripts.size(), 2u);
            EXPECT_EQ(client.transcripts[1].get<1>(), asked);
            answerLast(client, std::move(next), *c.second);
        }
        EXPECT_EQ(store.text(), c.text);
        EXPECT_EQ(store.nextOffset(), c.nextOffset);
        EXPECT_EQ(store.limited(), c.limited);
        EXPECT_FALSE(store.loading());
    }
}

TEST(GranolaTranscriptStore, SendsNothingItNeedNotAndDropsWhatALaterCycleOwns)
{
    FakeGranolaClient client;
    NativeGranolaTranscriptStore store;
    // The load runs to its end with nothing answered, which shows that it returned without waiting
    // for a request.
    runTask(store.load(meetingID, granolaToken, true, client));
    EXPECT_TRUE(client.transcripts.empty()) << "no next page before a first one";
    auto first = store.load(meetingID, granolaToken, false, client);
    // The second call returns at once while the first is still open. It neither sends a request
    // nor disturbs the open one, which is answered below.
    runTask(store.load(meetingID, granolaToken, false, client));
    EXPECT_EQ(client.transcripts.size(), 1u) << "one page at a time";
    answerLast(client, std::move(first), transcriptPage(QStringLiteral("ab"), false, std::nullopt));
    // The transcript is complete, so both kinds of load have nothing to fetch: the first page is
    // already held and no next offset is left.
    runTask(store.load(meetingID, granolaToken, false, client));
    runTask(store.load(meetingID, granolaToken, true, client));
    EXPECT_EQ(client.transcripts.size(), 1u) << "the first page is there and nothing follows it";

    // A page that arrives after a reset leaves the new cycle alone, which may load at once.
    store.reset();
    // The requests now stand at index 0 for the finished load, 1 for this one and 2 for the fresh
    // one. The reset in between frees the store, so the fresh load may send while this one is
    // still unanswered.
    auto stale = store.load(meetingID, granolaToken, false, client);
    store.reset();
    auto fresh = store.load(meetingID, granolaToken, false, client);
    ASSERT_EQ(client.transcripts.size(), 3u);
    // Answered before the fresh request, so a store that took any page would show "old" and stop
    // loading.
    client.transcripts[1].answer(transcriptPage(QStringLiteral("old"), false, std::nullopt));
    runTask(std::move(stale));
    EXPECT_FALSE(store.text());
    EXPECT_TRUE(store.loading()) << "the newer cycle's request is still out";
    answerLast(client, std::move(fresh), transcriptPage(QStringLiteral("new"), false, std::nullopt));
    EXPECT_EQ(store.text(), QStringLiteral("new"));

    // A cancelled load applies nothing but still ends its own loading.
    store.reset();
    CancellationToken cancel;
    // Unlike the stale load above, this one is cancelled without a reset. Its cycle is still the
    // current one, so it has to clear the loading state itself.
    auto cancelled = store.load(meetingID, granolaToken, false, client, cancel);
    cancel.cancel();
    answerLast(client, std::move(cancelled), transcriptPage(QStringLiteral("late"), false, std::nullopt));
    EXPECT_FALSE(store.text());
    EXPECT_FALSE(store.loading());
}

TEST(GranolaTranscriptStore, FailuresKeepTheTextAndLostAccessWaitsForAReset)
{
    FakeGranolaClient client;
    NativeGranolaTranscriptStore store;
    auto first = store.load(meetingID, granolaToken, false, client);
    // Truncated with next offset 2, so there is a further page whose failure can be tested.
    answerLast(client, std::move(first), transcriptPage(QStringLiteral("ab"), true, 2));
    auto next = store.load(meetingID, granolaToken, true, client);
    client.transcripts.back().failStatus(404);
    runTask(std::move(next));
    EXPECT_EQ(store.error(), QStringLiteral("This transcript isn’t available here. You can still ask Quibb in chat."));
    EXPECT_EQ(store.text(), QStringLiteral("ab"));
    // After a 404 the text and the offset are kept, so the same page can be asked for again. The
    // old error goes when the new load starts, not when its answer comes.
    auto again = store.load(meetingID, granolaToken, true, client);
    EXPECT_EQ(client.transcripts.back().get<1>(), 2) << "the same offset is asked for again";
    EXPECT_FALSE(store.error());
    client.transcripts.back().failStatus(403);
    runTask(std::move(again));
    EXPECT_EQ(store.error(), QStringLiteral("Your account or workspace hasn’t shared this transcript."));

    for (const int status : {401, 409}) {
        SCOPED_TRACE(status);
        // Lost access differs from the 404 and 403 above: the text already shown is dropped, and
        // the reconnect state takes the place of an error text.
        auto lost = store.load(meetingID, granolaToken, true, client);
        client.transcripts.back().failStatus(status);
        runTask(std::move(lost));
        EXPECT_TRUE(store.needsReconnect());
        EXPECT_FALSE(store.text());
        EXPECT_FALSE(store.error());
        const auto sent = client.transcripts.size();
        runTask(store.load(meetingID, granolaToken, false, client));
        EXPECT_EQ(client.transcripts.size(), sent) << "nothing loads until a reset";
        // The reset ends the reconnect state. The reload then brings back a truncated page with
        // next offset 2, so that the second round again has a next page to ask for.
        store.reset();
        auto reload = store.load(meetingID, granolaToken, false, client);
        answerLast(client, std::move(reload), transcriptPage(QStringLiteral("ab"), true, 2));
    }
}

// A backend that claims more forever, or one huge page, ends at the bound with what fits.
TEST(GranolaTranscriptStore, TheJoinedTextStopsAtItsBound)
{
    FakeGranolaClient client;
    // The bound is 10 UTF-16 units. Pages of four bring the text to 4, then 8, and the third would
    // make it 12, so just two of its letters are kept.
    NativeGranolaTranscriptStore store(nullptr, 10);
    qint64 offset = 0;
    // Five rounds cap the loop in case the store keeps leaving a next offset. The offset grows by
    // 4 each time, so it's the bound and not a stalled offset that ends paging.
    for (int round = 0; round < 5 && (round == 0 || store.nextOffset()); ++round) {
        auto load = store.load(meetingID, granolaToken, round > 0, client);
        offset += 4;
        answerLast(client, std::move(load), transcriptPage(QStringLiteral("abcd"), true, offset));
    }
    EXPECT_EQ(client.transcripts.size(), 3u);
    EXPECT_EQ(store.text(), QStringLiteral("abcdabcdab"));
    EXPECT_TRUE(store.limited());
    EXPECT_FALSE(store.nextOffset());

    // One page over the bound, ending in an emoji, is cut before the emoji rather than through it.
    store.reset();
    // The text is nine letters and an emoji of two UTF-16 units, 11 in all. A cut at 10 would
    // leave half the emoji, so the store keeps 9. It is limited although the page wasn't marked
    // truncated.
    auto big = store.load(meetingID, granolaToken, false, client);
    answerLast(client, std::move(big), transcriptPage(QStringLiteral("abcdefghi😀"), false, std::nullopt));
    EXPECT_EQ(store.text(), QStringLiteral("abcdefghi"));
    EXPECT_TRUE(store.limited());
}

} // namespace
} // namespace tessary::test
