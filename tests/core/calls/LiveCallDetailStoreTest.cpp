/*
 * Checks LiveCallDetailStore with a scripted history client, a manual clock and a temporary
 * directory: loading and refreshing a conversation, dropping late answers, and staging shared
 * files on disk. The fixture signs in and shows the store, which sends the first detail request,
 * and each test answers that request by hand. After each step that needs it the event loop is
 * pumped, so the effects are in place before the checks. The file tests also look at the real
 * directory, since names, permissions and removal are part of what the store must get right.
 */
#include "TessaryCore/base/ManualClock.h"
#include "TessaryCore/calls/LiveCallDetailStore.h"
#include "tests/core/calls/ScriptedCallHistoryClient.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tessary::test {
namespace {

using namespace std::chrono_literals;
using Outcome = MiniAppLoadVisit::Outcome;

// Pumps the loop a fixed number of times, because one answer can set off several steps that are
// each queued as a new event. It does not wait for time to pass, so it can also be used before
// checking that nothing happened.
void settleDetail()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
}

// By default it ends 65.25 s after its start, which is shown as "1:05". Passing nullopt gives a
// conversation still in progress. Of the three shared items, the javascript: link is there to be
// filtered out, so two results remain.
NativeVoiceDetail conversation(std::optional<QString> endedAt = QStringLiteral("2026-01-01T10:01:05.250Z"))
{
    NativeVoiceDetail detail;
    detail.id = QStringLiteral("v1");
    detail.started_at = QStringLiteral("2026-01-01T10:00:00Z");
    detail.ended_at = std::move(endedAt);
    detail.transcript = {{QStringLiteral("user"), QStringLiteral("Hi")},
                         {QStringLiteral("assistant"), QStringLiteral("Hello")}};
    detail.shared_items = std::vector<ConversationVoiceSharedItem>{
        {QStringLiteral("file"), QStringLiteral("a1"), QStringLiteral("https://files.example.com/notes.md"),
         QStringLiteral("notes.md")},
        {QStringLiteral("link"), std::nullopt, QStringLiteral("https://example.com/trails")},
        {QStringLiteral("link"), std::nullopt, QStringLiteral("javascript:alert(1)")},
    };
    return detail;
}

ConversationFile file(const QString& name)
{
    ConversationFile f;
    f.filename = name;
    f.url = QStringLiteral("https://files.example.com/") + name;
    return f;
}

// Keeps just the permission bits. The struct starts out zeroed, so if stat fails the result is 0,
// which matches neither of the modes the tests expect.
mode_t modeOf(const QString& path)
{
    struct stat info { };
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

class LiveCallDetailStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        // The token is set before the store is shown, and settling then lets the first detail
        // request go out. Tests therefore begin with one unanswered request in client->detail.
        store.setToken(QStringLiteral("tok"));
        store.setShown(true);
        settleDetail();
    }
    // Answers the newest request, so a test that has several open must keep a copy of an older one
    // to answer it later.
    void answer(NativeVoiceDetail detail)
    {
        client->detail.back().answer(std::move(detail));
        settleDetail();
    }
    // Opens `name`, answers its download with `bytes`, and gives the staged path.
    std::optional<QString> stage(const QString& name, const QByteArray& bytes)
    {
        store.open(file(name));
        settleDetail();
        client->files.back().answer(bytes);
        settleDetail();
        // A staged file ends up in one of two places, depending on whether the preview can show
        // it. If staging failed both are empty, and so is the result.
        return store.previewPath() ? store.previewPath() : store.unsupportedPath();
    }

    // Declared first and so destroyed last: the directory is still there while the store is being
    // taken down.
    QTemporaryDir root;
    ManualClock clock{QDateTime(QDate(2026, 1, 1), QTime(12, 0), QTimeZone::utc())};
    std::shared_ptr<ScriptedCallHistoryClient> client = std::make_shared<ScriptedCallHistoryClient>();
    LiveCallDetailStore store{QStringLiteral("v1"), client, clock, root.path()};
};

TEST_F(LiveCallDetailStoreTest, LoadsOnceForAFinishedConversationAndKeepsOnlySafeSharedItems)
{
    ASSERT_EQ(client->detail.size(), 1u);
    EXPECT_EQ(client->detail[0].get<0>(), "v1");
    EXPECT_EQ(store.outcome(), std::nullopt);
    answer(conversation());
    ASSERT_TRUE(store.detail());
    EXPECT_EQ(store.durationText(), "1:05");
    EXPECT_EQ(store.outcome(), Outcome::ready);
    ASSERT_EQ(store.results().items().size(), 2u);
    EXPECT_TRUE(store.results().items()[0].file);
    EXPECT_FALSE(store.results().items()[1].file);
    // Six times the 10 s after which a conversation in progress is reloaded, so a refresh wrongly
    // left running would show as a second request.
    clock.advance(60s);
    settleDetail();
    EXPECT_EQ(client->detail.size(), 1u);
}

// Each answer without an end time leads to another request 10 s later, and the first answer with
// one stops that. The request count goes 1, 2, 3 and then stays at 3 for another 30 s.
TEST_F(LiveCallDetailStoreTest, AConversationInProgressIsReloadedUntilItEnds)
{
    answer(conversation(std::nullopt));
    EXPECT_EQ(store.durationText(), "In progress");
    clock.advance(10s);
    settleDetail();
    ASSERT_EQ(client->detail.size(), 2u);
    EXPECT_TRUE(store.detail()); // shown while it reloads
    answer(conversation(std::nullopt));
    clock.advance(10s);
    settleDetail();
    ASSERT_EQ(client->detail.size(), 3u);
    answer(conversation());
    clock.advance(30s);
    settleDetail();
    EXPECT_EQ(client->detail.size(), 3u);

    // Going away stops the refresh too.
    store.retry();
    settleDetail();
    answer(conversation(std::nullopt));
    store.setShown(false);
    clock.advance(30s);
    settleDetail();
    EXPECT_EQ(client->detail.size(), 4u);
}

TEST_F(LiveCallDetailStoreTest, LateAnswersAreDroppedAndFailuresKeepWhatIsShown)
{
    answer(conversation());
    store.retry();
    settleDetail();
    // A copy of the request that the next retry replaces, kept so that it can be answered after
    // the newer one has failed.
    auto older = client->detail.back();
    store.retry();
    settleDetail();
    client->detail.back().fail(APIError::unauthorized());
    settleDetail();
    EXPECT_EQ(store.error(), QStringLiteral("Could not refresh this conversation."));
    EXPECT_TRUE(store.detail());
    // Unlike a first load that has nothing to show, a failed refresh leaves the old detail in
    // place, even for an unauthorized answer, so the visit counts as partial.
    EXPECT_EQ(store.outcome(), Outcome::partial);
    NativeVoiceDetail late = conversation();
    // An empty transcript makes the late answer recognizable: had it been accepted, the two lines
    // checked below would be gone.
    late.transcript.clear();
    older.answer(late);
    settleDetail();
    EXPECT_EQ(store.detail()->transcript.size(), 2u);

    // Signing out clears the conversation; the answer for the old session is dropped.
    store.retry();
    settleDetail();
    auto pending = client->detail.back();
    store.setToken(std::nullopt);
    pending.answer(conversation());
    settleDetail();
    EXPECT_FALSE(store.detail());
    EXPECT_TRUE(store.results().items().empty());
}

TEST(LiveCallDetailStoreDuration, CountsFromStartToEnd)
{
    struct Case {
        QString start;
        std::optional<QString> end;
        QString text;
    };
    // The fraction of a second is cut off, and an end before the start gives 0:00 instead of a
    // negative time. Two days are 2880 minutes but show as 1440:00, so the duration is capped at
    // 24 hours. A time that can't be read on either side makes it unavailable, while a missing end
    // means the conversation is still going on.
    const std::vector<Case> cases{
        {"2026-01-01T10:00:00Z", QStringLiteral("2026-01-01T10:01:05.250Z"), "1:05"},
        {"2026-01-01T10:00:00Z", QStringLiteral("2026-01-01T09:59:00Z"), "0:00"},
        {"2026-01-01T10:00:00Z", QStringLiteral("2026-01-03T10:00:00Z"), "1440:00"},
        {"2026-01-01T10:00:00Z", QStringLiteral("later"), "Duration unavailable"},
        {"soon", QStringLiteral("2026-01-01T10:00:00Z"), "Duration unavailable"},
        {"2026-01-01T10:00:00Z", std::nullopt, "In progress"},
    };
    for (const Case& c : cases) {
        auto client = std::make_shared<ScriptedCallHistoryClient>();
        LiveCallDetailStore store(QStringLiteral("v1"), client);
        store.setToken(QStringLiteral("tok"));
        store.setShown(true);
        settleDetail();
        NativeVoiceDetail detail = conversation(c.end);
        detail.started_at = c.start;
        client->detail.back().answer(detail);
        settleDetail();
        EXPECT_EQ(store.durationText(), c.text) << c.start.toStdString();
        // Hiding the store stops its refresh, which matters for the case without an end time.
        store.setShown(false);
    }
}

TEST_F(LiveCallDetailStoreTest, SharedFilesAreStagedPrivatelyUnderSafeNames)
{
    answer(conversation());
    // Exactly the largest text the store accepts. One byte more must fail, so the two cases pin
    // down both sides of the limit.
    const QByteArray megabyte(LiveCallDetailStore::maxTextBytes, 'a');
    struct Case {
        QString name;
        QByteArray bytes;
        std::optional<QString> stagedAs; // none: fails
    };
    // Text files get a .txt ending unless they have one in any case, so notes.md becomes
    // notes.md.txt and LOG.TXT stays. The bytes ff fe can't occur in UTF-8, so that text is
    // refused. Of a path just the last part is kept, which turns ../../escape.pdf into escape.pdf,
    // and names with no usable last part become "Attachment".
    const std::vector<Case> cases{
        {"notes.md", "# hi", QStringLiteral("notes.md.txt")},
        {"LOG.TXT", "x", QStringLiteral("LOG.TXT")},
        {"exact.txt", megabyte, QStringLiteral("exact.txt")},
        {"over.txt", megabyte + 'a', std::nullopt},
        {"bad.txt", QByteArray("\xff\xfe", 2), std::nullopt},
        {"", "x", QStringLiteral("Attachment")},
        {".", "x", QStringLiteral("Attachment")},
        {"..", "x", QStringLiteral("Attachment")},
        {"/", "x", QStringLiteral("Attachment")},
        {"../../escape.pdf", "%PDF", QStringLiteral("escape.pdf")},
    };
    for (const Case& c : cases) {
        const std::optional<QString> path = stage(c.name, c.bytes);
        if (!c.stagedAs) {
            EXPECT_FALSE(path) << c.name.toStdString();
            EXPECT_EQ(store.error(), QStringLiteral("Could not open this shared file.")) << c.name.toStdString();
            EXPECT_FALSE(store.opening());
            continue;
        }
        ASSERT_TRUE(path) << c.name.toStdString();
        const QFileInfo info(*path);
        EXPECT_EQ(info.fileName(), *c.stagedAs);
        // The slash at the end matters: without it a neighbouring directory whose name begins the
        // same way would pass as being inside.
        EXPECT_TRUE(info.absoluteFilePath().startsWith(QDir(store.directory()).absolutePath() + u'/'));
        EXPECT_EQ(modeOf(store.directory()), 0700u);
        EXPECT_EQ(modeOf(info.absolutePath()), 0700u);
        EXPECT_EQ(modeOf(*path), 0600u);
        EXPECT_EQ(info.size(), c.bytes.size());
        // Both are closed because the cases differ in where their file is shown. The directory
        // itself must then be gone, so each case starts without leftovers from the one before.
        store.closePreview();
        store.closeUnsupported();
        EXPECT_FALSE(QFileInfo::exists(store.directory())) << c.name.toStdString();
    }
}

// The staged directory lives as long as something on screen uses a file in it. Closing either
// sheet removes it, hiding the store does not while a preview is open, and a change of session
// removes it whatever is open.
TEST_F(LiveCallDetailStoreTest, StagedFilesGoWhenNothingShowsThemAnyMore)
{
    answer(conversation());
    // What the preview can't show goes to the save sheet.
    ASSERT_TRUE(stage(QStringLiteral("slides.pdf"), "%PDF"));
    EXPECT_TRUE(store.unsupportedPath());
    EXPECT_FALSE(store.previewPath());
    store.closeUnsupported();
    EXPECT_FALSE(QFileInfo::exists(store.directory()));

    // Leaving the screen while the preview is open keeps the file; closing it then removes it.
    const auto shown = stage(QStringLiteral("notes.txt"), "x");
    ASSERT_TRUE(store.previewPath());
    store.setShown(false);
    EXPECT_TRUE(QFileInfo::exists(*shown));
    store.closePreview();
    EXPECT_FALSE(QFileInfo::exists(store.directory()));
    store.setShown(true);
    settleDetail();

    // A new session removes it at once.
    ASSERT_TRUE(stage(QStringLiteral("notes.txt"), "x"));
    // Checked without settling in between: the path is cleared and the files are deleted before
    // setToken() returns.
    store.setToken(QStringLiteral("tok-2"));
    EXPECT_FALSE(store.previewPath());
    EXPECT_FALSE(QFileInfo::exists(store.directory()));
}

// Opening a second file cancels the first and does not start itself, so it takes another call to
// open anything. A download that finishes after its opening was cancelled must leave no file, no
// preview and no error.
TEST_F(LiveCallDetailStoreTest, OneFileOpensAtATimeAndACancelledOpeningStagesNothing)
{
    answer(conversation());
    store.open(file(QStringLiteral("a.txt")));
    settleDetail();
    EXPECT_TRUE(store.opening());
    ASSERT_EQ(client->files.size(), 1u);
    EXPECT_EQ(client->files[0].get<1>(), "tok");
    // A second file while the first is opening is not opened.
    store.open(file(QStringLiteral("b.txt")));
    settleDetail();
    EXPECT_EQ(client->files.size(), 1u);
    EXPECT_FALSE(store.opening()); // the first was cancelled by the second
    client->files[0].answer("late");
    settleDetail();
    EXPECT_FALSE(store.previewPath());
    EXPECT_FALSE(store.error());

    // Going away cancels an opening at once.
    store.open(file(QStringLiteral("c.txt")));
    settleDetail();
    // The request for b.txt was not sent, so c.txt is the second download and has index 1.
    ASSERT_EQ(client->files.size(), 2u);
    store.setShown(false);
    settleDetail();
    EXPECT_FALSE(store.opening());
    client->files[1].answer("late");
    settleDetail();
    // The answer came after the opening was cancelled by hiding the store, so not even the
    // directory may have been created.
    EXPECT_FALSE(QFileInfo::exists(store.directory()));

    // Signed out, nothing is fetched.
    store.setToken(std::nullopt);
    store.open(file(QStringLiteral("d.txt")));
    settleDetail();
    EXPECT_EQ(client->files.size(), 2u);
}

} // namespace
} // namespace tessary::test
