/*
 * Checks how dropped content becomes files for a message. A MIME payload is split into items, and
 * loading a list of items gives a batch with one URL for each: a local file keeps its own URL,
 * while raw bytes are written into a private folder made for that batch. The caller ends the batch
 * by removing it, which must delete the copies and not the user's files. A load that fails throws
 * and leaves no folder behind.
 */
#include "Tessary/features/chat/composer/ConversationFileDrop.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/RunTask.h"

#include <QScopeGuard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

// An item of bare bytes without a file URL, which is the kind that has to be copied.
ConversationDropItem data(const QString& type, QByteArray bytes, const QString& name)
{
    return ConversationDropItem{std::nullopt, {type}, std::move(bytes), name};
}

// True when neither the group nor others have a permission on the path. The owner's own bits are
// not compared, so a file of mode 0600 and a folder of mode 0700 both pass.
bool ownerOnly(const QString& path)
{
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    return (QFileInfo(path).permissions() & others) == QFile::Permissions();
}

TEST(ConversationFileDrop, FilesStayWhereTheyAreAndDataIsCopiedIntoAPrivateBatch)
{
    QTemporaryDir own;
    const QString mine = own.filePath(QStringLiteral("mine.pdf"));
    QFile file(mine);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4");
    file.close();

    // Four items in a fixed order, because the checks below go by index: 0 is the user's file, 1
    // and 3 are pictures of the same name, and 2 is a text whose name tries to climb out of its
    // folder.
    const auto batch = runTask(ConversationFileDrop::load(
        {ConversationDropItem{QUrl::fromLocalFile(mine), {}, {}, {}},
         data(QStringLiteral("image/png"), "png-bytes", QStringLiteral("same.png")),
         // An unknown type first: the first type a message can carry is used.
         ConversationDropItem{std::nullopt,
                              {QStringLiteral("application/x-unknown-thing"), QStringLiteral("text/plain")},
                              "words",
                              QStringLiteral("../../escape.txt")},
         data(QStringLiteral("image/png"), "other", QStringLiteral("same.png"))}));
    ASSERT_EQ(batch.urls.size(), 4);
    EXPECT_EQ(batch.urls[0], QUrl::fromLocalFile(mine));
    EXPECT_TRUE(QFileInfo(batch.directory).fileName().startsWith(QStringLiteral("quibb-drop-")));
    EXPECT_TRUE(ownerOnly(batch.directory));
    // Starts at 1, since URL 0 is the user's own file and lies outside the batch folder. For the
    // copies, both the file and the folder directly around it must be private.
    for (int i = 1; i < 4; ++i) {
        const QString copy = batch.urls[i].toLocalFile();
        EXPECT_TRUE(copy.startsWith(batch.directory + u'/')) << copy.toStdString();
        EXPECT_TRUE(ownerOnly(copy));
        EXPECT_TRUE(ownerOnly(QFileInfo(copy).absolutePath()));
    }
    EXPECT_EQ(QFileInfo(batch.urls[2].toLocalFile()).fileName(), QStringLiteral("escape.txt"))
        << "only the name's last component is used, so it never leaves its folder";
    EXPECT_NE(batch.urls[1], batch.urls[3]) << "the same name lands in different folders";
    // Reads the later of the two files called same.png. Its own bytes show that neither copy took
    // the place of the other.
    QFile copy(batch.urls[3].toLocalFile());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("other"));

    EXPECT_TRUE(batch.remove());
    EXPECT_FALSE(QFileInfo::exists(batch.directory));
    EXPECT_TRUE(QFileInfo::exists(mine)) << "a file that came by its own URL is never touched";
}

TEST(ConversationFileDrop, AFailureRemovesEverythingMadeAndLeavesLaterItemsAlone)
{
    // A temporary folder of its own, so batches of tests running beside it don't count.
    QTemporaryDir own;
    ASSERT_TRUE(own.isValid());
    const QByteArray savedTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(own.path()));
    // Runs however the test ends, also when an assertion returns early, so later tests in this
    // process get their temporary folder back. A null value means the variable was not set, which
    // is different from set but empty. The guard is declared after the folder and therefore runs
    // before the folder is deleted.
    const auto restore = qScopeGuard([&savedTemp] {
        if (savedTemp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTemp);
    });
    const QString temp = QDir::tempPath();
    // The count below means something only if Qt really took the new folder, so the test stops
    // here if it did not.
    ASSERT_EQ(temp, own.path());
    const auto batchesBefore = QDir(temp).entryList({QStringLiteral("quibb-drop-*")}, QDir::Dirs).size();
    struct Case {
        const char* name;
        QList<ConversationDropItem> items;
        ConversationFileDropError::Kind kind;
    };
    // In both rows a loadable picture stands before the item that fails, so whatever was written
    // for the picture has to be cleaned up as well. The first row also has a loadable item after
    // the bad one.
    const Case cases[] = {
        {"no attachable type",
         {data(QStringLiteral("image/png"), "a", QStringLiteral("a.png")),
          data(QStringLiteral("application/zip"), "b", QStringLiteral("b.zip")),
          data(QStringLiteral("image/png"), "c", QStringLiteral("c.png"))},
         ConversationFileDropError::Kind::unknown},
        {"not a file URL",
         {data(QStringLiteral("image/png"), "a", QStringLiteral("a.png")),
          ConversationDropItem{QUrl(QStringLiteral("https://example.com/a.png")), {}, {}, {}}},
         ConversationFileDropError::Kind::unsupportedScheme},
    };
    for (const Case& c : cases) {
        try {
            runTask(ConversationFileDrop::load(c.items));
            // Reached only when the load returned normally; without it, a load that wrongly
            // succeeds would pass unnoticed.
            ADD_FAILURE() << c.name;
        } catch (const ConversationFileDropError& error) {
            EXPECT_EQ(error.kind(), c.kind) << c.name;
        }
    }
    EXPECT_EQ(QDir(temp).entryList({QStringLiteral("quibb-drop-*")}, QDir::Dirs).size(), batchesBefore);

    // No items is not a failure. The batch still has a folder of its own, and the caller still has
    // to remove it.
    const auto empty = runTask(ConversationFileDrop::load({}));
    EXPECT_TRUE(empty.urls.isEmpty());
    EXPECT_TRUE(QFileInfo(empty.directory).isDir());
    EXPECT_TRUE(empty.remove());
}

// Each URL becomes an item, and a picture offered with a caption becomes two. Plain text is turned
// into an item but does not pass the drop test, whether alone or beside a picture.
TEST(ConversationDropItem, PayloadsSplitIntoItemsAndTheTestsTheHostApplies)
{
    QMimeData files;
    files.setUrls(
        {QUrl::fromLocalFile(QStringLiteral("/tmp/a.pdf")), QUrl::fromLocalFile(QStringLiteral("/tmp/b.txt"))});
    auto items = ConversationDropItem::from(files);
    ASSERT_EQ(items.size(), 2);
    EXPECT_TRUE(items[0].passesDropTest());
    EXPECT_EQ(items[1].fileURL, QUrl::fromLocalFile(QStringLiteral("/tmp/b.txt")));

    QMimeData mixed;
    mixed.setImageData(ImageFixtures::solid(4, 4));
    mixed.setText(QStringLiteral("caption"));
    items = ConversationDropItem::from(mixed);
    ASSERT_EQ(items.size(), 2);
    EXPECT_TRUE(items[0].isImage());
    EXPECT_TRUE(items[0].passesDropTest());
    EXPECT_FALSE(items[1].isImage());
    EXPECT_FALSE(items[1].passesDropTest());
    EXPECT_EQ(items[1].data, QByteArray("caption"));

    QMimeData text;
    text.setText(QStringLiteral("just words"));
    items = ConversationDropItem::from(text);
    ASSERT_EQ(items.size(), 1);
    EXPECT_FALSE(items[0].passesDropTest());

    QMimeData csv;
    csv.setData(QStringLiteral("text/csv"), "a,b");
    items = ConversationDropItem::from(csv);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].types, QStringList{QStringLiteral("text/csv")});
    // Text offered as CSV and as plain text is one item, of the type offered first.
    QMimeData csvFirst, plainFirst;
    csvFirst.setData(QStringLiteral("text/csv"), "a,b");
    csvFirst.setText(QStringLiteral("a\tb"));
    plainFirst.setText(QStringLiteral("a\tb"));
    plainFirst.setData(QStringLiteral("text/csv"), "a,b");
    items = ConversationDropItem::from(csvFirst);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].data, QByteArray("a,b"));
    items = ConversationDropItem::from(plainFirst);
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].types, QStringList{QStringLiteral("text/plain")});

    QMimeData links, other;
    links.setUrls({QUrl(QStringLiteral("https://example.com/x"))});
    other.setData(QStringLiteral("application/x-something"), "x");
    EXPECT_TRUE(ConversationFileDrop::canHandle(files));
    EXPECT_TRUE(ConversationFileDrop::canHandle(mixed));
    EXPECT_TRUE(ConversationFileDrop::canHandle(csv));
    EXPECT_FALSE(ConversationFileDrop::canHandle(links)) << "links to other places are not files";
    EXPECT_FALSE(ConversationFileDrop::canHandle(other));

    // Compared as a list, so the order of the types counts as well as their names.
    EXPECT_EQ(
        ConversationFileDrop::acceptedTypes(),
        (QStringList{QStringLiteral("text/uri-list"), QStringLiteral("image/*"), QStringLiteral("application/pdf"),
                     QStringLiteral("text/plain"), QStringLiteral("text/csv")}));
}

} // namespace
} // namespace tessary::test
