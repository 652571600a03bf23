#include "TessaryCore/dictation/QuilletPrivateStore.h"
#include "tests/core/dictation/DictationFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace tessary::test {
namespace {

class QuilletPrivateStoreTest : public ::testing::Test {
protected:
    QTemporaryDir temp;
    QuilletPrivateStore store = *QuilletPrivateStore::open(temp.path() + QStringLiteral("/QuilletDictations"));

    void touch(const QString& path, const QDateTime& modified)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        file.flush();
        ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    static std::vector<QuilletHistoryEntry> entries(int count)
    {
        std::vector<QuilletHistoryEntry> out;
        for (int i = 0; i < count; ++i)
            out.push_back({QUuid::createUuid(), at(i), QStringLiteral("text %1").arg(i)});
        return out;
    }
};

TEST_F(QuilletPrivateStoreTest, NamesAreUpperCaseIdentifiers)
{
    EXPECT_TRUE(store.recordingPath(sessionID).endsWith(QStringLiteral("/0F8FAD5B-D9CB-469F-A165-70867728950E.m4a")));
    EXPECT_TRUE(
        store.historyPath(accountB).endsWith(QStringLiteral("/B0B0B0B0-0000-4000-8000-000000000001-history.json")));
}

TEST_F(QuilletPrivateStoreTest, PruningRemovesOnlyRecordingsOlderThanADay)
{
    const QDateTime now = QDateTime::currentDateTimeUtc().addSecs(-3600);
    const QString exact = store.root() + QStringLiteral("/exact.m4a");
    const QString older = store.root() + QStringLiteral("/older.m4a");
    const QString capitals = store.root() + QStringLiteral("/older.M4A");
    const QString history = store.historyPath(accountA);
    touch(exact, now.addSecs(-86'400));
    touch(older, now.addSecs(-86'401));
    touch(capitals, now.addSecs(-90'000));
    touch(history, now.addSecs(-900'000));
    store.pruneRecordings(now);
    EXPECT_TRUE(QFileInfo::exists(exact));
    EXPECT_FALSE(QFileInfo::exists(older));
    EXPECT_TRUE(QFileInfo::exists(capitals));
    EXPECT_TRUE(QFileInfo::exists(history));
}

TEST_F(QuilletPrivateStoreTest, HistoryKeepsTheNewestThirtyAndReadsStrictly)
{
    const auto all = entries(31);
    ASSERT_TRUE(store.saveHistory(accountA, all));
    const auto loaded = store.loadHistory(accountA);
    ASSERT_EQ(loaded.size(), 30u);
    EXPECT_EQ(loaded.front(), all.front());
    EXPECT_EQ(loaded.back(), all[29]);

    QFile file(store.historyPath(accountA));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[{\"id\":\"0F8FAD5B-D9CB-469F-A165-70867728950E\",\"date\":1}]");
    file.close();
    EXPECT_TRUE(store.loadHistory(accountA).empty());
    EXPECT_TRUE(store.loadHistory(accountB).empty());
    ASSERT_TRUE(store.saveHistory(accountB, {}));
    EXPECT_EQ(QFileInfo(store.historyPath(accountB)).size(), 2);
    EXPECT_EQ(QFileInfo(store.historyPath(accountB)).permissions() & (QFile::ReadGroup | QFile::ReadOther),
              QFile::Permissions());
}

TEST_F(QuilletPrivateStoreTest, HistoryIsReadOnlyFromARegularFileOfItsOwn)
{
    QTemporaryDir elsewhere;
    const QString other = elsewhere.filePath(QStringLiteral("other-history.json"));
    ASSERT_TRUE(QuilletPrivateStore::open(elsewhere.path())->saveHistory(accountA, entries(2)));
    ASSERT_TRUE(QFile::rename(QuilletPrivateStore::open(elsewhere.path())->historyPath(accountA), other));
    // A link to someone else's recents is not followed; a pipe is not waited on.
    ASSERT_TRUE(QFile::link(other, store.historyPath(accountA)));
    EXPECT_TRUE(store.loadHistory(accountA).empty());
    ASSERT_EQ(::mkfifo(QFile::encodeName(store.historyPath(accountB)).constData(), 0600), 0);
    EXPECT_TRUE(store.loadHistory(accountB).empty());
}

TEST_F(QuilletPrivateStoreTest, OpeningRemovesWhatAKilledWriteLeft)
{
    ASSERT_TRUE(store.saveHistory(accountA, entries(1)));
    const QString left = store.root() + QStringLiteral("/.") + QFileInfo(store.historyPath(accountA)).fileName()
                         + QStringLiteral(".partial-aB3xYz");
    const QString unrelated = store.root() + QStringLiteral("/.notes.json.partial-aB3xYz");
    touch(left, QDateTime::currentDateTimeUtc());
    touch(unrelated, QDateTime::currentDateTimeUtc());
    QuilletPrivateStore::open(store.root());
    EXPECT_FALSE(QFileInfo::exists(left));
    EXPECT_TRUE(QFileInfo::exists(unrelated));
    EXPECT_EQ(store.loadHistory(accountA).size(), 1u);
}

TEST_F(QuilletPrivateStoreTest, RemoveAllEmptiesTheFolder)
{
    EXPECT_TRUE(store.removeAll());
    touch(store.recordingPath(sessionID), QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(store.saveHistory(accountA, entries(2)));
    EXPECT_TRUE(store.recordingExists(sessionID));
    EXPECT_TRUE(store.removeAll());
    EXPECT_TRUE(QDir(store.root()).isEmpty());
    EXPECT_FALSE(store.removeRecording(sessionID));
}

} // namespace
} // namespace tessary::test
