/*
 * Follows dropped files from staging to clean-up and checks what the runtime writes to the bridge
 * on the way. A drop copies its files into one private folder named after its id, writes a single
 * message with the new locations, and stays staged until an acknowledgement, fifteen seconds or
 * the end of input removes it. While one drop waits, the next is refused, so tests that drop twice
 * must acknowledge the first.
 */
#include "tests/companion/CompanionFixture.h"

#include <QJsonArray>

#include <sys/stat.h>

using namespace tessary;
using namespace std::chrono_literals;
using Fixture = tessary::test::CompanionFixture;

namespace {

mode_t modeOf(const QString& path)
{
    // Zeroed first, so a path that cannot be read gives mode 0 and fails the comparison. lstat
    // reports on a link itself, not on its target.
    struct stat info { };
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

} // namespace

TEST_F(Fixture, ADropIsStagedPrivatelyAndAnnouncedInItsOrder)
{
    const QUrl first = file("a/photo.jpg");
    const QUrl second = file("b/photo.jpg");
    const QUrl link("https://example.com/page");
    ASSERT_TRUE(runtime->drop({link, first, second}));
    ASSERT_EQ(written.size(), 1);
    const QJsonObject drop = written[0];
    EXPECT_EQ(drop.value("action").toString(), QStringLiteral("drop"));
    const QString id = drop.value("id").toString();
    EXPECT_EQ(id, id.toUpper());
    EXPECT_EQ(QUuid::fromString(id).isNull(), false);

    const QString folder = QDir(temp()).filePath("quibb-companion-source-" + id);
    // The link holds place 0 and is passed on as it is, so the files' subfolders start at 1.
    const QStringList urls = drop.value("urls").toVariant().toStringList();
    // Same-named files from different folders sit side by side, by their place in the drop.
    EXPECT_EQ(urls, (QStringList{link.toString(), QUrl::fromLocalFile(folder + "/1/photo.jpg").toString(),
                                 QUrl::fromLocalFile(folder + "/2/photo.jpg").toString()}));
    EXPECT_EQ(modeOf(folder), 0700u);
    EXPECT_EQ(modeOf(folder + "/1"), 0700u);
    EXPECT_EQ(modeOf(folder + "/1/photo.jpg"), 0600u);
    EXPECT_EQ(runtime->staged().keys(), QStringList{id});

    // The acknowledgement ends it; then the next drop is taken.
    feed(FennickLineProtocol::dropAcknowledgement(id, true));
    EXPECT_TRUE(runtime->staged().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(runtime->drop({first}));
}

TEST_F(Fixture, RefusedDropsLeaveNothingBehindAndSayNothing)
{
    const QUrl one = file("one.txt");
    QList<QUrl> five(5, one);
    EXPECT_FALSE(runtime->drop(five)) << "five items";
    EXPECT_FALSE(runtime->drop({})) << "nothing";
    EXPECT_FALSE(runtime->drop({QUrl::fromLocalFile(dir.path())})) << "a folder";
    // The first file is good, yet the whole drop is refused, and the folder check below shows that
    // no copy of it stays.
    EXPECT_FALSE(runtime->drop({one, QUrl::fromLocalFile(dir.filePath("missing.txt"))})) << "a file that is gone";
    EXPECT_FALSE(runtime->drop({file("big.bin", CompanionRuntime::largestFile + 1)})) << "past 50 MiB";
    EXPECT_TRUE(stagingFolders().isEmpty());
    EXPECT_TRUE(written.isEmpty());

    // A temporary folder that can hold no folder of ours: nothing is staged or said.
    qputenv("TMPDIR", QFile::encodeName(one.toLocalFile()));
    EXPECT_FALSE(runtime->drop({one}));
    // The environment belongs to the whole process, so it is put back for the drop below and for
    // later tests.
    qputenv("TMPDIR", QFile::encodeName(temp()));
    EXPECT_TRUE(written.isEmpty());

    // While one waits for its acknowledgement, another is refused before anything is made.
    ASSERT_TRUE(runtime->drop(QList<QUrl>(4, one)));
    EXPECT_FALSE(runtime->drop({one}));
    EXPECT_EQ(stagingFolders().size(), 1);
}

TEST_F(Fixture, AnUnansweredDropIsCleanedUpAfterFifteenSeconds)
{
    ASSERT_TRUE(runtime->drop({file("a.txt")}));
    const QString id = written[0].value("id").toString();
    // 14,900 ms and the 100 ms below make exactly 15,000: still staged just before the limit, gone
    // once it is reached.
    clock.advance(14900ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(stagingFolders().size(), 1);
    clock.advance(100ms);
    QCoreApplication::processEvents();
    EXPECT_TRUE(stagingFolders().isEmpty());
    EXPECT_TRUE(runtime->staged().isEmpty());

    // Its late acknowledgement is a state update like any other object: every default, so hidden.
    showCompanion();
    ASSERT_TRUE(plugin->panel() && plugin->panel()->isVisible());
    // The id is no longer staged, so this refusal is not recognised as one and the notice for a
    // refused drop does not appear.
    feed(FennickLineProtocol::dropAcknowledgement(id, false));
    EXPECT_FALSE(plugin->panel()->isVisible());
    EXPECT_TRUE(plugin->model().state().label.isEmpty());
}

TEST_F(Fixture, ARefusedDropSaysSoUntilTheNextStateAndChangesNothingElse)
{
    showCompanion(false, QStringLiteral("Working"));
    ASSERT_TRUE(runtime->drop({file("a.txt")}));
    const auto before = plugin->model().state();
    feed(FennickLineProtocol::dropAcknowledgement(written[0].value("id").toString(), false));
    EXPECT_TRUE(stagingFolders().isEmpty()) << "the copy goes either way";
    auto after = plugin->model().state();
    EXPECT_EQ(after.label, QStringLiteral("Couldn\u2019t add that item. Try Attach File."));
    // With the label put back, comparing the two whole states covers the other fields at once.
    after.label = before.label;
    EXPECT_EQ(after, before);
    EXPECT_TRUE(plugin->panel()->isVisible());
    showCompanion();
    EXPECT_TRUE(plugin->model().state().label.isEmpty());
}

TEST_F(Fixture, TheEndOfInputRemovesPendingDropsAndQuits)
{
    ASSERT_TRUE(runtime->drop({file("a.txt")}));
    // An empty read stands for the end of input; no acknowledgement has come, so the drop is still
    // staged here.
    runtime->read(QByteArray());
    EXPECT_TRUE(stagingFolders().isEmpty());
    EXPECT_EQ(quits, 1);
}

TEST_F(Fixture, HandlersSpeakTheProtocolAndRepliesReachTheBubble)
{
    plugin->open();
    plugin->hide();
    EXPECT_EQ(written, (QList<QJsonObject>{{{"action", "open"}}, {{"action", "hide"}}}));

    showCompanion(true);
    feed(FennickLineProtocol::reply("r1", "Done."));
    EXPECT_EQ(plugin->replyBubble().replyID(), std::optional<QString>("r1"));
    // A reply without its text is a state update with every default: the panel goes.
    feed(QJsonObject{{"action", "reply"}, {"id", "r2"}});
    EXPECT_FALSE(plugin->panel()->isVisible());
}

TEST_F(Fixture, StaleStagingFoldersOfThisUserAreRemovedAtStart)
{
    // The local variable hides the fixture's temp() even in its own initialiser, hence this->.
    QDir temp(this->temp());
    // The folder gets a subfolder with a file in it, so removing it has to clear its contents
    // first.
    ASSERT_TRUE(temp.mkpath("quibb-companion-source-OLD/0"));
    QFile leftover(temp.filePath("quibb-companion-source-OLD/0/a.txt"));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    ASSERT_TRUE(temp.mkpath("elsewhere"));
    ASSERT_TRUE(QFile::link(temp.filePath("elsewhere"), temp.filePath("quibb-companion-source-LINK")));
    ASSERT_TRUE(temp.mkpath("unrelated-folder"));
    CompanionRuntime::removeStaleDrops();
    EXPECT_FALSE(temp.exists("quibb-companion-source-OLD"));
    // exists() would follow the link and answer for its target; isSymLink() asks about the link
    // itself, which is left in place.
    EXPECT_TRUE(QFileInfo(temp.filePath("quibb-companion-source-LINK")).isSymLink()) << "a link is not followed";
    EXPECT_TRUE(temp.exists("elsewhere"));
    EXPECT_TRUE(temp.exists("unrelated-folder"));
}
