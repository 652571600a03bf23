/*
 * Runs the image preparer on generated pictures and checks the resulting JPEG records, the error
 * kinds and the work counters. Byte-level cases call prepareData, which returns an outcome with
 * either an image or an error next to counts of decodes, renders and encodes. File and list cases
 * go through coroutine tasks that runTask drives to their end, and there a failure arrives as an
 * exception. The counters are what show that a picture is decoded once however often it is encoded
 * again.
 */
#include "Tessary/platform/media/ConversationImagePreparer.h"
#include "TessaryCore/base/UuidText.h"
#include "tests/support/ImageFixtures.h"
#include "tests/support/RunTask.h"

#include <QBuffer>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tessary::test {
namespace {

using Kind = ConversationImagePreparationError::Kind;
using Preparer = ConversationImagePreparer;

QImage decoded(const QByteArray& jpeg)
{
    // Bytes that do not load leave a null image of size 0 x 0, so the size comparison in the
    // caller fails instead of this helper.
    QImage image;
    image.loadFromData(jpeg, "JPEG");
    return image;
}

// Turns the exception of a list task into its kind, so that a caller can compare it in one line.
// An exception of an unrelated type is not caught here and fails the test by itself.
Kind failureOf(QCoro::Task<std::vector<ConversationPreparedImage>>&& task)
{
    try {
        runTask(std::move(task));
    } catch (const ConversationImagePreparationError& error) {
        return error.kind();
    }
    // The failure is recorded before the return, so the kind returned below cannot make a test
    // pass that expects unreadableImage.
    ADD_FAILURE() << "preparation succeeded";
    return Kind::unreadableImage;
}

TEST(ConversationImagePreparer, PicturesAreScaledDownButNeverUp)
{
    struct Case {
        QSize source;
        QSize expected;
    };
    // The longer side is brought to 1536 and the other follows: 3024 x 1536 / 4032 = 1152. For
    // 6000 x 2 the height works out at 0.512, and the expected 1 shows that a side does not vanish
    // to zero. 100 x 50 is already within the limit and keeps its size.
    const Case cases[] = {
        {{4032, 3024}, {1536, 1152}},
        {{1920, 1080}, {1536, 864}},
        {{100, 50}, {100, 50}},
        {{6000, 2}, {1536, 1}},
    };
    for (const Case& c : cases) {
        const auto outcome = Preparer::prepareData(
            ImageFixtures::encode(ImageFixtures::solid(c.source.width(), c.source.height()), "png"));
        ASSERT_TRUE(outcome.image) << c.source.width();
        EXPECT_EQ(QSize(int(outcome.image->pixelWidth), int(outcome.image->pixelHeight)), c.expected);
        // The recorded size and the pixels in the file are checked separately, since one could be
        // right without the other.
        EXPECT_EQ(decoded(outcome.image->data).size(), c.expected);
        EXPECT_EQ(outcome.work.decodes, 1);
        EXPECT_EQ(outcome.work.encodes, 1) << "a plain picture fits at the first quality";
    }
}

TEST(ConversationImagePreparer, RecordsAreOpaqueJPEGsWithTheirOwnNames)
{
    QImage transparent(64, 64, QImage::Format_ARGB32);
    // Fully transparent pixels have zero in their colour channels too, so dropping the alpha
    // without a white ground would give black.
    transparent.fill(Qt::transparent);
    const auto outcome = Preparer::prepareData(ImageFixtures::encode(transparent, "png"));
    ASSERT_TRUE(outcome.image);
    const ConversationPreparedImage& image = *outcome.image;
    EXPECT_EQ(image.mimeType, QStringLiteral("image/jpeg"));
    EXPECT_TRUE(image.data.startsWith("\xFF\xD8"));
    // JPEG is lossy, so the colour is compared with a threshold just under 255 and not for
    // equality.
    const QColor corner = decoded(image.data).pixelColor(3, 3);
    EXPECT_GT(corner.red(), 245) << "transparency becomes white";
    EXPECT_GT(corner.blue(), 245);

    // The group captures the UUID alone, without prefix and extension, so that it can be parsed
    // and compared with the record's id below.
    const QRegularExpression name(
        QStringLiteral("^image-([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})\\.jpg$"));
    const auto match = name.match(image.filename);
    ASSERT_TRUE(match.hasMatch()) << image.filename.toStdString();
    EXPECT_NE(parseUuid(match.captured(1)), image.id) << "the record's id is not the name's";
    // Equal input bytes still give a new name each time, so a name cannot serve as a key for the
    // content.
    EXPECT_NE(Preparer::prepareData(ImageFixtures::encode(transparent, "png")).image->filename, image.filename);
}

TEST(ConversationImagePreparer, NoiseWalksTheQualityLadderFromOneDecode)
{
    // A 1536-pixel JPEG stays far below 3 MiB even as noise, so a lower cap stands in for it here.
    const QByteArray noise = ImageFixtures::encode(ImageFixtures::noise(1536, 1152), "bmp");
    constexpr qsizetype cap = 1000000;
    const auto outcome = Preparer::prepareData(noise, cap);
    ASSERT_TRUE(outcome.image);
    EXPECT_LE(outcome.image->data.size(), cap);
    EXPECT_EQ(outcome.image->pixelWidth, 1536) << "a lower quality at the full side wins over a smaller side";
    EXPECT_GT(outcome.work.encodes, 1);
    EXPECT_EQ(outcome.work.decodes, 1);
    // One render with several encodes means that the scaled picture is kept while only the quality
    // goes down.
    EXPECT_EQ(outcome.work.renders, 1);

    // Nothing fits: every side from 1536 down to 502 is rendered from the one decode, each with all
    // seven qualities.
    const auto none = Preparer::prepareData(noise, 1000);
    EXPECT_FALSE(none.image);
    EXPECT_EQ(none.error, Kind::couldNotMeetSizeLimit);
    EXPECT_EQ(none.work.decodes, 1);
    EXPECT_EQ(none.work.renders, 6);
    // Six sides with seven qualities each make 6 x 7 = 42 encodes. A change to either ladder
    // changes these counts.
    EXPECT_EQ(none.work.encodes, 42);
}

TEST(ConversationImagePreparer, OrientationIsAppliedToTheFilesPixels)
{
    // The stored pixels are 400 x 200 and the orientation tag turns them, so the prepared picture
    // has to be 200 x 400.
    const QByteArray rotated = ImageFixtures::rotatedJPEG(400, 200);
    const auto fromBytes = Preparer::prepareData(rotated);
    ASSERT_TRUE(fromBytes.image);
    EXPECT_EQ(fromBytes.image->pixelWidth, 200);
    EXPECT_EQ(fromBytes.image->pixelHeight, 400);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("turned.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(rotated);
    // Closing flushes the buffered bytes to disk before the preparer opens the same path.
    file.close();
    const ConversationPreparedImage fromFile = runTask(Preparer::prepareFile(path));
    EXPECT_EQ(QSize(int(fromFile.pixelWidth), int(fromFile.pixelHeight)), QSize(200, 400));

    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture");
    notes.close();
    // failureOf takes only tasks that yield a list, and prepareFile yields a single picture, so
    // the exception is caught by hand.
    try {
        runTask(Preparer::prepareFile(text));
        ADD_FAILURE() << "a text file prepared";
    } catch (const ConversationImagePreparationError& error) {
        EXPECT_EQ(error.kind(), Kind::unreadableImage);
    }
}

TEST(ConversationImagePreparer, ListsAreLimitedAndStopAtTheFirstFailure)
{
    // An empty list is a valid request with an empty result, not an error.
    EXPECT_TRUE(runTask(Preparer::prepare({})).empty());
    const QByteArray good = ImageFixtures::encode(ImageFixtures::solid(20, 20), "png");
    // Five entries fail before anything is decoded, even when one is not a picture at all.
    EXPECT_EQ(failureOf(Preparer::prepare({good, good, good, good, QByteArray("junk")})), Kind::tooManyImages);
    EXPECT_EQ(runTask(Preparer::prepare({good, good, good, good})).size(), 4u);
    // The good pictures around the broken one do not come back as a partial list; the whole call
    // fails.
    EXPECT_EQ(failureOf(Preparer::prepare({good, QByteArray("junk"), good})), Kind::unreadableImage);

    CancellationToken cancel;
    // Cancelling before the task is run makes the outcome independent of timing. It surfaces as an
    // exception type of its own, not as one of the error kinds.
    cancel.cancel();
    EXPECT_THROW(runTask(Preparer::prepare({good}, cancel)), ConversationPreparationCancelled);
}

} // namespace
} // namespace tessary::test
